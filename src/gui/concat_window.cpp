/*
 * Shows a grid of tick boxes, datasets down and groups across, with a name entry for each group,
 * and leaves the judging of the ticks to ConcatChoice. A timer passes it all ticks five times a
 * second and opens or locks the later groups by its answer, so the boxes need no handlers of their
 * own. Proceed asks it for the joins, and a refusal keeps the window open. Cancel, the close
 * control and success all end in close_window.
 */
#include "gui/concat_window.hpp"

#include <glibmm/main.h>
#include <gtkmm/label.h>

#include "gui/user_message_dialog.hpp"

namespace zuna::gui {
namespace {

constexpr int CHECK_INTERVAL_MS = 200;
constexpr int MIN_VIEW_SIZE = 300;
constexpr int MAX_VIEW_HEIGHT = 600;
constexpr int NAME_CHARS = 15;
constexpr int GROUP_NAME_LENGTH = 20;

Gtk::Label& grid_label(const std::string& text) {
  auto* label = Gtk::manage(new Gtk::Label(text));  // plain text: a dataset name may hold & or <
  label->set_name("listed_label");
  label->set_xalign(0.0);
  return *label;
}

}  // namespace

ConcatWindow::ConcatWindow(Gtk::Window& master, std::vector<std::string> input_list, const core::DictSection& texts,
                           runtime::ConcatChoice::NameTaken name_taken, std::function<void()> on_end)
    : texts_(texts), choice_(std::move(input_list), std::move(name_taken)), on_end_(std::move(on_end)) {
  set_title(text("concatwin_header", 0));
  set_transient_for(master);
  set_modal(true);
  set_position(Gtk::WIN_POS_CENTER_ON_PARENT);
  set_resizable(false);
  set_border_width(15);
  build_layout();
  cancel_button_.signal_clicked().connect(sigc::mem_fun(*this, &ConcatWindow::close_window));
  proceed_button_.signal_clicked().connect(sigc::mem_fun(*this, &ConcatWindow::proceed_analysis));
  signal_delete_event().connect([this](GdkEventAny*) {
    close_window();
    return true;
  });
  // The first check comes after 200 ms. Until then the state from build_grid holds: group 1 open,
  // the others locked.
  check_loop_ = Glib::signal_timeout().connect(
      [this] {
        check_columns();
        return true;
      },
      CHECK_INTERVAL_MS);
  show_all();
}

// The timer's function holds `this` and must not run once the window is gone, even if close_window
// was never called.
ConcatWindow::~ConcatWindow() { check_loop_.disconnect(); }

std::string ConcatWindow::text(const char* key, std::size_t position) const {
  return core::text(texts_, key, position);
}

void ConcatWindow::build_layout() {
  build_grid();
  scroll_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroll_.set_min_content_width(MIN_VIEW_SIZE);
  scroll_.set_min_content_height(MIN_VIEW_SIZE);
  // As tall as the choice needs, up to a height that fits a small screen; beyond it scrolls.
  scroll_.set_propagate_natural_height(true);
  scroll_.set_max_content_height(MAX_VIEW_HEIGHT);
  scroll_.add(grid_);

  cancel_button_.set_label(text("concatwin_btn1", 0));
  proceed_button_.set_label(text("concatwin_btn2", 0));
  for (auto* button : {&cancel_button_, &proceed_button_}) {
    button->set_name("main_btn");
    button->set_margin_top(20);
    button->set_margin_bottom(20);
    button->set_margin_start(20);
    button->set_margin_end(20);
    button_row_.pack_start(*button, Gtk::PACK_EXPAND_WIDGET);
  }
  button_row_.set_homogeneous(true);
  // With the box's spacing, 35 px between the choice and the buttons.
  button_row_.set_margin_top(25);

  content_.set_spacing(10);
  content_.set_margin_top(10);
  content_.pack_start(scroll_, Gtk::PACK_EXPAND_WIDGET);
  content_.pack_start(button_row_, Gtk::PACK_SHRINK);
  add(content_);
}

// Row 0 and column 0 hold labels, so groups and datasets count from 1 in the grid but from 0 in
// boxes_ and entries_. With 3 datasets and 2 groups, the boxes fill rows 1 to 3, row 4 stays empty
// and the name entries take rows 5 and 6.
void ConcatWindow::build_grid() {
  grid_.set_column_spacing(20);
  grid_.set_row_spacing(15);
  grid_.set_margin_end(20);
  const int rows = static_cast<int>(choice_.rows());
  const int cols = static_cast<int>(choice_.cols());
  boxes_.assign(choice_.cols(), {});
  for (int g = 1; g <= cols; ++g) {
    const std::string heading = text("concatwin_choicename", 0) + " " + std::to_string(g) + ":";
    grid_.attach(grid_label(heading), g, 0);
    for (int row = 1; row <= rows; ++row) {
      auto* box = Gtk::manage(new Gtk::CheckButton);
      box->set_halign(Gtk::ALIGN_CENTER);
      // Said with the group and the dataset, so that a screen reader tells the boxes apart.
      box->get_accessible()->set_name(heading + " " + choice_.input_list()[static_cast<std::size_t>(row - 1)]);
      box->set_sensitive(g == 1);
      grid_.attach(*box, g, row);
      boxes_[static_cast<std::size_t>(g - 1)].push_back(box);
    }
  }
  for (int row = 1; row <= rows; ++row) {
    auto& name = grid_label(choice_.input_list()[static_cast<std::size_t>(row - 1)]);
    name.set_max_width_chars(NAME_CHARS);
    name.set_line_wrap(true);
    name.set_line_wrap_mode(Pango::WRAP_CHAR);
    grid_.attach(name, 0, row);
  }
  for (int g = 1; g <= cols; ++g) {
    const int row = rows + 1 + g;  // after one empty row
    const std::string label = text("concatwin_entryname", 0) + " " + std::to_string(g) + ":";
    grid_.attach(grid_label(label), 0, row);
    auto* entry = Gtk::manage(new Gtk::Entry);
    entry->set_max_length(GROUP_NAME_LENGTH);
    entry->get_accessible()->set_name(label);
    entry->set_sensitive(g == 1);
    // Spans all group columns, so that the entry's width does not stretch the first one.
    grid_.attach(*entry, 1, row, cols, 1);
    entries_.push_back(entry);
  }
  // A grid drops rows without children: the empty row between boxes and names needs one.
  grid_.attach(*Gtk::manage(new Gtk::Label), 0, rows + 1);
}

// Has the shape of boxes_: one list per group, holding one value per dataset in input order.
runtime::ConcatChoice::Ticks ConcatWindow::ticks() const {
  runtime::ConcatChoice::Ticks ticks;
  for (const auto& group : boxes_) {
    auto& ticked = ticks.emplace_back();
    for (const auto* box : group) ticked.push_back(box->get_active());
  }
  return ticks;
}

void ConcatWindow::check_columns() {
  const auto access = choice_.check_columns(ticks());
  // Starts at the second group, as the first is never locked.
  for (std::size_t g = 1; g < access.size(); ++g) {
    auto& entry = *entries_[g];
    entry.set_sensitive(access[g].name_enabled);
    if (!access[g].name_enabled) entry.set_text("");
    for (auto* box : boxes_[g]) {
      // Unticked as well as locked, so that a closed group adds nothing to the next ticks(). Its
      // name is emptied above for the same reason.
      if (!access[g].boxes_enabled) box->set_active(false);
      box->set_sensitive(access[g].boxes_enabled);
    }
  }
}

void ConcatWindow::proceed_analysis() {
  std::vector<std::string> names;
  for (const auto* entry : entries_) names.push_back(entry->get_text().raw());
  // Reads the ticks afresh, since the timer's last pass may be up to 200 ms old.
  auto verdict = choice_.proceed_analysis(ticks(), names);
  if (verdict.refusal) {
    concat_list_.clear();
    const std::string key(runtime::ConcatChoice::message_key(*verdict.refusal));
    MESSENGER.error(this, text(key.c_str(), 0), text(key.c_str(), 1));
    return;
  }
  concat_list_ = std::move(verdict.joins);
  MESSENGER.info(this, text("concatwin_succ", 0), text("concatwin_succ", 1));
  // Must be set before close_window, which empties concat_list_ otherwise.
  proceed_ = true;
  close_window();
}

void ConcatWindow::close_window() {
  // A second call returns here, so on_end_ runs at most once.
  if (ended_) return;
  ended_ = true;
  if (!proceed_) concat_list_.clear();
  check_loop_.disconnect();
  hide();
  // Called when the joins are final and the timer has stopped; an empty function is allowed.
  if (on_end_) on_end_();
}

}  // namespace zuna::gui
