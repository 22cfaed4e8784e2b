/*
 * Builds the option window of an analysis and turns its check boxes into the choice that starts
 * the run. The constructor lays out the widgets first, then sets the two boxes whose state depends
 * on the data at hand, and connects the handlers after that. Proceed reads the boxes into one
 * choice and asks it for a refusal key: a key leads to an error message, none leads to the
 * progress window and the data preparation. Both paths end in close_window.
 */
#include "gui/analysis_choice_window.hpp"

#include <atkmm/object.h>

#include "gui/main_app.hpp"
#include "gui/main_functions.hpp"
#include "gui/progress_bar_window.hpp"
#include "gui/user_message_dialog.hpp"

namespace zuna::gui {
namespace {

// Listed in the order of options_, since build_layout pairs the two by position; a new option
// needs an entry here, in options_ and in read_choice.
constexpr const char* OPTION_KEYS[] = {"mainwin_analysis_choice1", "mainwin_analysis_choice2",
                                       "mainwin_analysis_choice3", "mainwin_analysis_choice4",
                                       "mainwin_analysis_choice5"};
// Zero-based positions in options_, so 1 is the box labelled from mainwin_analysis_choice2.
constexpr std::size_t CASHBOOK = 1;
constexpr std::size_t LONGTERM = 2;
constexpr int LABEL_CHARS = 35;
// Row 0 holds the header and the info button and row 1 gets nothing, so the five options take rows
// 2 to 6.
constexpr int FIRST_OPTION_ROW = 2;

// An insensitive box keeps its tick, and read_choice reads it like the others, so both halves of
// the state matter.
void apply(Gtk::CheckButton& check, runtime::AnalysisChoice::OptionState state) {
  check.set_active(state.active);
  check.set_sensitive(state.sensitive);
}

}  // namespace

AnalysisChoiceWindow::AnalysisChoiceWindow(MainApp& master)
    : master_(master), texts_(master.langdict_class) {
  set_title(text("mainwin_analysis_choiceheader", 0));
  set_resizable(false);
  set_position(Gtk::WIN_POS_CENTER);
  set_border_width(25);
  set_transient_for(master);
  set_modal(true);
  build_layout();
  set_initial_states();
  info_.signal_clicked().connect(sigc::mem_fun(*this, &AnalysisChoiceWindow::info_dialog));
  proceed_.signal_clicked().connect(sigc::mem_fun(*this, &AnalysisChoiceWindow::proceed_analysis));
  // Returning true ends the event here, so the toolkit's own answer to the close control does not
  // run after the window is hidden.
  signal_delete_event().connect([this](GdkEventAny*) {
    close_window();
    return true;
  });
  show_all();
}

std::string AnalysisChoiceWindow::text(const char* key, std::size_t position) const {
  return core::text(texts_, key, position);
}

void AnalysisChoiceWindow::build_layout() {
  grid_.set_row_spacing(15);
  grid_.set_column_spacing(20);
  header_.set_text(text("mainwin_analysis_choiceheader", 1));
  header_.set_name("header_label");
  grid_.attach(header_, 0, 0);
  info_icon_.set_from_icon_name("dialog-information-symbolic", Gtk::ICON_SIZE_MENU);
  info_.set_image(info_icon_);
  info_.set_tooltip_text("Info");
  info_.set_name("info_analysis_btn");
  info_.set_halign(Gtk::ALIGN_CENTER);
  info_.set_valign(Gtk::ALIGN_CENTER);
  grid_.attach(info_, 1, 0);
  for (std::size_t i = 0; i < options_.size(); ++i) {
    auto& option = options_[i];
    option.label.set_text(text(OPTION_KEYS[i], 0));
    // Not shown in the grid; info_dialog lists it under the option's label.
    option.explanation = text(OPTION_KEYS[i], 1);
    option.label.set_name("title_label");
    option.label.set_xalign(0.0);
    option.label.set_line_wrap(true);
    option.label.set_max_width_chars(LABEL_CHARS);
    option.check.set_halign(Gtk::ALIGN_CENTER);
    // The box bears its label's name for assistive technology, as a box with its own label would.
    option.label.set_mnemonic_widget(option.check);
    option.check.get_accessible()->set_name(option.label.get_text());
    const int row = FIRST_OPTION_ROW + static_cast<int>(i);
    grid_.attach(option.label, 0, row);
    grid_.attach(option.check, 1, row);
  }
  proceed_.set_label(text("mainwin_strtbtn", 1));
  proceed_.set_name("main_btn");
  proceed_.set_border_width(20);
  content_.set_spacing(6);
  content_.pack_start(grid_, Gtk::PACK_SHRINK);
  content_.pack_start(proceed_, Gtk::PACK_SHRINK);
  add(content_);
}

void AnalysisChoiceWindow::set_initial_states() {
  // Just these two options depend on existing data; the other three keep the state of a new check
  // button, off and sensitive.
  apply(option(CASHBOOK), runtime::AnalysisChoice::cashbook_option(master_.session_datanames(),
                                                                   text("mainwin_view_filenamecond2", 0)));
  apply(option(LONGTERM),
        runtime::AnalysisChoice::longterm_option(master_.longterm_data_exists(), master_.export_filelist(),
                                                 text("mainwin_view_filenamecond1", 0)));
}

void AnalysisChoiceWindow::info_dialog() {
  std::string message = text("mainwin_analysis_choiceinfo", 1) + "\n\n";
  for (const auto& option : options_) message += "\n\n" + option.label.get_text() + ":\n" + option.explanation;
  MESSENGER.info(this, text("mainwin_analysis_choiceinfo", 0), message);
}

runtime::AnalysisChoice AnalysisChoiceWindow::read_choice() const {
  // Passed by position as five bools, so the compiler would not notice two swapped boxes.
  return {options_[0].check.get_active(), options_[1].check.get_active(), options_[2].check.get_active(),
          options_[3].check.get_active(), options_[4].check.get_active()};
}

void AnalysisChoiceWindow::proceed_analysis() {
  const auto choice = read_choice();
  // The key names a dictionary entry with the title at position 0 and the message at position 1.
  if (const auto refusal = choice.refusal_key(master_.session_datanames().size())) {
    MESSENGER.error(this, text(refusal->c_str(), 0), text(refusal->c_str(), 1));
    return close_window();
  }
  MESSENGER.info(this, text("mainwin_analysis_startinfo", 0), text("mainwin_analysis_startinfo", 1));
  auto& progresswin = *master_.progresswin;
  // Mode and header are set before show, so the progress window appears with them in place.
  progresswin.activity_mode = true;
  progresswin.set_header("prgrsswin_header_data");
  progresswin.show();
  master_.mfunc->data_preparation(choice);
  close_window();
}

// Hiding keeps the object alive, which the callers need: they run inside handlers of this window's
// own signals.
void AnalysisChoiceWindow::close_window() { hide(); }

}  // namespace zuna::gui
