/*
 * Offers two radio groups, locale and chart output, and hands the selection to a callback when the
 * window closes. The order of construction matters: build_layout gives the buttons their values,
 * connect_choices stores defaults and attaches the handlers, and set_initial_choice then activates
 * the given settings, which runs those handlers. The counter they share tells the initial
 * selections from the user's and so decides which message Save shows. Save and the close control
 * meet in close_with, where applied_ lets the callback run a single time.
 */
#include "gui/basic_settings_window.hpp"

#include <glibmm/main.h>

#include "gui/user_message_dialog.hpp"

namespace zuna::gui {
namespace {

// Both messages are read at construction, so the window keeps no reference to the dictionary
// section.
std::pair<std::string, std::string> both_texts(const core::DictSection& texts, const char* key) {
  return {core::text(texts, key, 0), core::text(texts, key, 1)};
}

// Every later button joins the group of the first, which leaves the first one active and the
// others off. `choices` must hold at least N elements.
template <std::size_t N>
void fill_group(Gtk::Box& group, auto& choices, const std::array<std::pair<std::string, std::string>, N>& labels) {
  for (std::size_t i = 0; i < N; ++i) {
    choices[i].button.set_label(labels[i].first);
    choices[i].value = labels[i].second;
    if (i > 0) choices[i].button.join_group(choices[0].button);
    group.pack_start(choices[i].button, Gtk::PACK_SHRINK);
  }
}

}  // namespace

BasicSettingsWindow::BasicSettingsWindow(Gtk::Window& master, std::pair<std::string, std::string> user_settings,
                                         const core::DictSection& gui_texts, ApplySettings apply_basesettings)
    : apply_basesettings_(std::move(apply_basesettings)),
      nochoice_texts_(both_texts(gui_texts, "basicsettingswin_nochoice")),
      newchoice_texts_(both_texts(gui_texts, "basicsettingswin_newchoice")) {
  set_title(core::text(gui_texts, "basicsettingswin_header", 0));
  set_transient_for(master);
  set_modal(true);
  set_position(Gtk::WIN_POS_CENTER);
  set_resizable(false);
  set_default_size(700, 50);
  set_size_request(700, 50);
  set_border_width(10);

  build_layout(gui_texts);
  connect_choices();
  set_initial_choice(user_settings);
  save_button_.signal_clicked().connect(sigc::mem_fun(*this, &BasicSettingsWindow::on_save_clicked));
  signal_delete_event().connect(sigc::mem_fun(*this, &BasicSettingsWindow::on_close_control));
  show_all();
}

void BasicSettingsWindow::open(Gtk::Window& master, std::pair<std::string, std::string> user_settings,
                               const core::DictSection& gui_texts, ApplySettings apply_basesettings) {
  // No owner keeps this pointer: the hide handler below is what frees the window, so nothing may
  // show it again or delete it elsewhere.
  auto* window = new BasicSettingsWindow(master, std::move(user_settings), gui_texts, std::move(apply_basesettings));
  // Deleted from the main loop, never inside one of its own signal emissions.
  window->signal_hide().connect([window] { Glib::signal_idle().connect_once([window] { delete window; }); });
}

void BasicSettingsWindow::build_layout(const core::DictSection& gui_texts) {
  header_.set_text(core::text(gui_texts, "basicsettingswin_title", 0));
  header_.set_name("header_label");
  header_.set_margin_start(10);
  header_.set_margin_end(10);
  header_.set_margin_top(15);
  header_.set_margin_bottom(15);

  locale_title_.set_text(core::text(gui_texts, "basicsettingswin_localelabel", 0));
  locale_title_.set_name("title_label");
  plot_title_.set_text(core::text(gui_texts, "basicsettingswin_plotting1", 0));
  plot_title_.set_name("title_label");

  // The first string of a pair is the label, the second the value that reaches the callback.
  // Language names read the same in every locale, so they are not taken from the dictionary.
  fill_group<3>(locale_group_, locale_choices_,
                {{{"Deutsch", "de_DE"}, {"English (USA)", "en_US"}, {"English (GB)", "en_GB"}}});
  fill_group<2>(plot_group_, plot_choices_,
                {{{core::text(gui_texts, "basicsettingswin_plotting2", 0), "all_plots"},
                  {core::text(gui_texts, "basicsettingswin_plotting2", 1), "no_cat_vio"}}});

  save_button_.set_label(core::text(gui_texts, "basicsettingswin_btn", 0));
  save_button_.set_name("main_btn");
  save_button_.set_size_request(-1, 40);
  save_button_.set_margin_top(15);
  save_button_.set_margin_bottom(10);

  // Assistive tools name each group after the title above it.
  locale_group_.get_accessible()->set_name(locale_title_.get_text());
  plot_group_.get_accessible()->set_name(plot_title_.get_text());

  grid_.set_halign(Gtk::ALIGN_CENTER);
  grid_.set_row_spacing(20);
  grid_.set_column_spacing(50);
  grid_.attach(locale_title_, 0, 0);
  grid_.attach(plot_title_, 2, 0);
  grid_.attach(locale_group_, 0, 1);
  grid_.attach(plot_group_, 2, 1);
  grid_.attach(save_button_, 0, 2, 3, 1);

  content_.pack_start(header_, Gtk::PACK_SHRINK);
  content_.pack_start(grid_, Gtk::PACK_SHRINK);
  add(content_);
}

void BasicSettingsWindow::connect_choices() {
  // Needed when a given setting is the first of its group or unknown: no button toggles then, and
  // these values stand as the selection.
  locale_short_ = locale_choices_.front().value;
  plot_selection_ = plot_choices_.front().value;
  // Capturing the choice by reference works because the array is a member and lives as long as its
  // buttons.
  for (Choice& choice : locale_choices_)
    choice.button.signal_toggled().connect([this, &choice] { on_choice_toggled(choice, locale_short_); });
  for (Choice& choice : plot_choices_)
    choice.button.signal_toggled().connect([this, &choice] { on_choice_toggled(choice, plot_selection_); });
}

// A given value that is already on (the group's first) counts as a selection too, so that after
// this the counter is 2 and only a user's selection takes it further.
void BasicSettingsWindow::set_initial_choice(const std::pair<std::string, std::string>& user_settings) {
  // The search starts at 1 because the first button is already on and activating it would emit
  // nothing. With "en_GB" and "all_plots", the en_GB button toggles and its handler counts 1;
  // "all_plots" matches nothing from index 1 on, so the line after the loop counts 2.
  auto select = [this](auto& choices, const std::string& value) {
    for (std::size_t i = 1; i < choices.size(); ++i) {
      if (choices[i].value == value) {
        choices[i].button.set_active(true);
        return;
      }
    }
    ++change_count_;
  };
  select(locale_choices_, user_settings.first);
  select(plot_choices_, user_settings.second);
}

void BasicSettingsWindow::on_choice_toggled(const Choice& choice, std::string& selected) {
  // One click toggles two buttons, the one going off and the one coming on; counting just the
  // latter makes each selection worth one.
  if (!choice.button.get_active()) return;
  selected = choice.value;
  ++change_count_;
}

void BasicSettingsWindow::on_save_clicked() {
  bool close_proc = false;
  // Setup leaves the counter at 2. One click makes it 3 and a click back makes it 4, so both cases
  // ask; the answer becomes close_proc.
  if (change_count_ > 2)
    close_proc = MESSENGER.question(this, newchoice_texts_.first, newchoice_texts_.second);
  else
    MESSENGER.info(this, nochoice_texts_.first, nochoice_texts_.second);
  close_with(close_proc);
}

bool BasicSettingsWindow::on_close_control(GdkEventAny*) {
  // The current selection is applied here too, but without a question and with close_proc false.
  close_with(false);
  return true;
}

void BasicSettingsWindow::close_with(bool close_proc) {
  if (applied_) return;
  // Set before the callback, so that a second close arriving while it runs returns at once. hide
  // comes last because, for a window made by open, it schedules the deletion.
  applied_ = true;
  apply_basesettings_(locale_short_, plot_selection_, close_proc);
  hide();
}

}  // namespace zuna::gui
