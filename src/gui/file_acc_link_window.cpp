#include "gui/file_acc_link_window.hpp"

#include <glibmm/main.h>

namespace zuna::gui {
namespace {

constexpr int CHECK_INTERVAL_MS = 300;
constexpr int MIN_VIEW_SIZE = 300;
constexpr int MAX_VIEW_WIDTH = 900;
constexpr int MAX_VIEW_HEIGHT = 600;
constexpr int NAME_CHARS = 15;

Gtk::Label& wrapped_label(const std::string& text) {
  auto* label = Gtk::manage(new Gtk::Label(text));  // plain text: a file name may hold & or <
  label->set_max_width_chars(NAME_CHARS);
  label->set_line_wrap(true);
  label->set_xalign(0.0);
  return *label;
}

}  // namespace

FileAccLinkWindow::FileAccLinkWindow(Gtk::Window& master, std::vector<std::string> imported_files,
                                     std::vector<std::string> acc_names, const core::DictSection& texts,
                                     LinkWith link_with)
    : texts_(texts), links_(std::move(imported_files), std::move(acc_names)), link_with_(std::move(link_with)) {
  set_title(text("fileacclinkwin_header", 0));
  set_transient_for(master);
  set_modal(true);
  set_position(Gtk::WIN_POS_CENTER_ON_PARENT);
  set_deletable(false);
  set_border_width(15);
  build_layout();
  proceed_button_.signal_clicked().connect(sigc::mem_fun(*this, &FileAccLinkWindow::proceed));
  // Without a close control the window manager may still ask; the files wait for their accounts.
  signal_delete_event().connect([](GdkEventAny*) { return true; });
  check_loop_ = Glib::signal_timeout().connect(
      [this] {
        check_columns();
        return true;
      },
      CHECK_INTERVAL_MS);
  show_all();
}

FileAccLinkWindow::~FileAccLinkWindow() { check_loop_.disconnect(); }

void FileAccLinkWindow::open(Gtk::Window& master, std::vector<std::string> imported_files,
                             std::vector<std::string> acc_names, const core::DictSection& texts, LinkWith link_with) {
  auto* window =
      new FileAccLinkWindow(master, std::move(imported_files), std::move(acc_names), texts, std::move(link_with));
  // Deleted from the main loop, never inside one of its own signal emissions.
  window->signal_hide().connect([window] { Glib::signal_idle().connect_once([window] { delete window; }); });
}

std::string FileAccLinkWindow::text(const char* key, std::size_t position) const {
  return core::text(texts_, key, position);
}

void FileAccLinkWindow::build_layout() {
  header_.set_text(text("fileacclinkwin_header", 0));
  header_.set_name("header_label");
  header_.set_margin_top(10);
  header_.set_margin_bottom(10);
  header_.set_margin_start(10);
  header_.set_margin_end(10);

  build_grid();
  scroll_.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
  scroll_.set_min_content_width(MIN_VIEW_SIZE);
  scroll_.set_min_content_height(MIN_VIEW_SIZE);
  // As large as the grid needs, up to a size that fits a small screen; beyond it scrolls.
  scroll_.set_propagate_natural_width(true);
  scroll_.set_propagate_natural_height(true);
  scroll_.set_max_content_width(MAX_VIEW_WIDTH);
  scroll_.set_max_content_height(MAX_VIEW_HEIGHT);
  scroll_.add(grid_);

  proceed_button_.set_label(text("fileacclinkwin_proceed", 0));
  proceed_button_.set_name("main_btn");

  content_.set_spacing(10);
  content_.set_margin_top(10);
  content_.pack_start(header_, Gtk::PACK_SHRINK);
  content_.pack_start(scroll_, Gtk::PACK_EXPAND_WIDGET);
  content_.pack_start(proceed_button_, Gtk::PACK_SHRINK);
  add(content_);
}

void FileAccLinkWindow::build_grid() {
  grid_.set_column_spacing(20);
  grid_.set_row_spacing(15);
  const auto& files = links_.imported_files();
  const auto& accounts = links_.acc_names();
  const int account_count = static_cast<int>(accounts.size());

  auto* accounts_title = Gtk::manage(new Gtk::Label(text("fileacclinkwin_collabels", 0)));
  accounts_title->set_name("listed_label");
  grid_.attach(*accounts_title, 1, 0, std::max(account_count, 1), 1);
  auto& files_title = wrapped_label(text("fileacclinkwin_collabels", 1));
  files_title.set_name("listed_label");
  grid_.attach(files_title, 0, 0, 1, 2);
  for (int a = 0; a < account_count; ++a)
    grid_.attach(*Gtk::manage(new Gtk::Label(accounts[static_cast<std::size_t>(a)])), a + 1, 1);

  for (std::size_t f = 0; f < files.size(); ++f) {
    const int row = static_cast<int>(f) + 2;
    grid_.attach(wrapped_label(files[f] + ":"), 0, row);
    auto& boxes = boxes_.emplace_back();
    for (int a = 0; a < account_count; ++a) {
      auto* box = Gtk::manage(new Gtk::CheckButton);
      box->set_halign(Gtk::ALIGN_CENTER);
      // Said with the account and the file, so that a screen reader tells the boxes apart.
      box->get_accessible()->set_name(accounts[static_cast<std::size_t>(a)] + ": " + files[f]);
      grid_.attach(*box, a + 1, row);
      boxes.push_back(box);
    }
  }
}

void FileAccLinkWindow::check_columns() {
  runtime::FileAccountLinks::Ticks ticks;
  for (const auto& row : boxes_) {
    auto& ticked = ticks.emplace_back();
    for (const auto* box : row) ticked.push_back(box->get_active());
  }
  for (const auto& box : links_.check_columns(ticks)) boxes_[box.file][box.account]->set_active(false);
}

void FileAccLinkWindow::proceed() {
  if (proceeded_) return;
  proceeded_ = true;
  check_loop_.disconnect();
  // Ticks made since the last run count too, the latest winning.
  check_columns();
  // Copies: once hidden, the window may be deleted while a message of the caller is shown.
  const auto links = links_;
  const auto link_with = link_with_;
  hide();
  if (link_with) link_with(links);
}

}  // namespace zuna::gui
