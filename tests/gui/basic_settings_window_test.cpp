/*
 * Drives the basic settings window through real GTK widgets and checks what it shows and what it
 * hands to its callback. A test opens the window on a pair of locale and plot selection, clicks
 * radio buttons by their labels, and leaves through Save or the close control. The callback
 * appends to applied_, which the assertions then compare as a complete list, so a surplus call
 * fails as much as a wrong one. Save is expected to bring a message dialog, so the code that
 * answers it is set up before the click, and pending GTK events are run before results are read.
 */
#include "gui/basic_settings_window.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/gtk_test_support.hpp"

namespace zuna::gui {
namespace {

using test::WindowAnswerer;

// One call of the apply callback, kept as a value so that a sequence of calls can be compared in a
// single assertion.
struct Applied {
  std::string locale_short;
  std::string plot_selection;
  bool close_proc;
  bool operator==(const Applied&) const = default;
};

// GoogleTest finds this operator through argument-dependent lookup and prints a failed comparison
// as, for example, (de_DE, all_plots, stay) instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Applied& a) {
  return out << "(" << a.locale_short << ", " << a.plot_selection << ", " << (a.close_proc ? "close" : "stay") << ")";
}

// What the user saw of the message dialog that Save brought.
struct SeenMessage {
  // No test expects MESSAGE_OTHER, so a dialog that never came cannot pass for an information or a
  // question.
  Gtk::MessageType type = Gtk::MESSAGE_OTHER;
  std::string primary;
  std::string secondary;
  // Borrowed from the dialog and compared by address, not dereferenced.
  Gtk::Window* transient_for = nullptr;
};

// The label that goes with the selection all_plots; the next one goes with no_cat_vio.
const std::string NO_RESTRICTION = "No restrictions";
// The line break belongs to the label, which the layout test compares character for character.
const std::string RESTRICTED = "Without cost categories\n& violin plot";

class BasicSettingsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The parent is shown and its events run first, so that the settings window opens over a
    // parent that is already up.
    master_.show();
    test::process_events();
  }

  // The callback captures the fixture, so the returned window must not outlive it. The caller owns
  // the window and gets it with its opening events already handled.
  std::unique_ptr<BasicSettingsWindow> open(const std::string& locale, const std::string& plot) {
    auto window = std::make_unique<BasicSettingsWindow>(
        master_, std::pair{locale, plot}, texts_,
        [this](const std::string& l, const std::string& p, bool close) { applied_.push_back({l, p, close}); });
    test::process_events();
    return window;
  }

  // Throws rather than returning null, so a missing label ends the test with its text in the
  // message instead of a null dereference.
  static Gtk::RadioButton& choice(Gtk::Window& window, const std::string& text) {
    auto* button = test::widget_with_text<Gtk::RadioButton>(window, text);
    if (button == nullptr) throw std::runtime_error("no choice shows " + text);
    return *button;
  }

  // Presses Save; `answer` closes the message dialog that follows, which the test then sees.
  SeenMessage save(Gtk::Window& window, std::function<void(Gtk::MessageDialog&)> answer) {
    SeenMessage seen;
    // Has to exist before the click: if the dialog runs a main loop of its own inside clicked(),
    // control comes back only after someone has answered it.
    WindowAnswerer<Gtk::MessageDialog> answerer([&](Gtk::MessageDialog& dialog) {
      // Copied out before the answer is given, because the answer closes the dialog.
      seen = {dialog.property_message_type().get_value(), dialog.property_text().get_value(),
              dialog.property_secondary_text().get_value(), dialog.get_transient_for()};
      answer(dialog);
    });
    auto* save_button = test::widget_with_text<Gtk::Button>(window, "Save settings");
    if (save_button == nullptr) throw std::runtime_error("no Save button");
    save_button->clicked();
    test::process_events();
    // If Save brought no dialog, this records the failure and the function still returns, with
    // seen holding its defaults.
    EXPECT_TRUE(answerer.answered());
    return seen;
  }

  // Members are built in the order of declaration and destroyed in reverse. GTK has to be started
  // before master_ is created, and texts_ is initialised from dictionary_, so it has to come after
  // it.
  test::GtkStarted gtk_;
  core::LanguageDictionary dictionary_;
  const core::DictSection& texts_ = core::section(dictionary_.language("eng"), "GUI_Windows_vars");
  Gtk::Window master_;
  // Grows for the whole length of a test; loops over several cases clear it before they open the
  // next window.
  std::vector<Applied> applied_;
};

// Clicks the dialog's own button instead of emitting the response, so a dialog without that button
// is caught. ASSERT_NE leaves just this function, so the test itself goes on after such a failure.
void respond(Gtk::MessageDialog& dialog, Gtk::ResponseType response) {
  auto* button = dynamic_cast<Gtk::Button*>(dialog.get_widget_for_response(response));
  ASSERT_NE(button, nullptr);
  button->clicked();
}

// Looks at the window straight after opening, without any input, which lets the last check demand
// that opening alone applies nothing.
TEST_F(BasicSettingsWindowTest, LaysOutTitlesGroupsAndSaveButtonWithTheStyleNames) {
  auto window = open("de_DE", "all_plots");
  EXPECT_EQ(window->get_title(), "Basic Settings");
  EXPECT_EQ(window->get_transient_for(), &master_);
  EXPECT_TRUE(window->get_modal());
  EXPECT_FALSE(window->get_resizable());
  EXPECT_EQ(window->property_window_position().get_value(), Gtk::WIN_POS_CENTER);
  EXPECT_EQ(window->get_border_width(), 10u);
  EXPECT_TRUE(window->get_visible());

  auto* header = test::widget_with_text<Gtk::Label>(*window, "Set basic preferences for ZUNA");
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->get_name(), "header_label");

  auto grids = test::widgets_of<Gtk::Grid>(*window);
  ASSERT_EQ(grids.size(), 1u);
  Gtk::Grid& grid = *grids.front();
  // The grid keeps its two groups in columns 0 and 2 with column 1 empty between them: titles in
  // row 0, choices in row 1, the Save button in row 2.
  auto* locale_title = dynamic_cast<Gtk::Label*>(grid.get_child_at(0, 0));
  auto* plot_title = dynamic_cast<Gtk::Label*>(grid.get_child_at(2, 0));
  ASSERT_NE(locale_title, nullptr);
  ASSERT_NE(plot_title, nullptr);
  EXPECT_EQ(locale_title->get_text(), "UI language");
  EXPECT_EQ(plot_title->get_text(), "Chart output");
  EXPECT_EQ(locale_title->get_name(), "title_label");
  EXPECT_EQ(plot_title->get_name(), "title_label");
  EXPECT_EQ(grid.get_child_at(1, 0), nullptr);
  EXPECT_EQ(grid.get_child_at(1, 1), nullptr);

  // Each group one under the other in its column, in the order a user reads them.
  struct GroupCase {
    int column;
    std::vector<std::string> labels;
  };
  const GroupCase groups[] = {{0, {"Deutsch", "English (USA)", "English (GB)"}}, {2, {NO_RESTRICTION, RESTRICTED}}};
  for (const auto& g : groups) {
    SCOPED_TRACE(g.column);
    // Searching inside the cell's widget instead of the whole window keeps the radio buttons of
    // the two groups apart.
    Gtk::Widget* column = grid.get_child_at(g.column, 1);
    ASSERT_NE(column, nullptr);
    std::vector<std::string> labels;
    for (auto* button : test::widgets_of<Gtk::RadioButton>(*column)) labels.push_back(button->get_label());
    EXPECT_EQ(labels, g.labels);
  }

  auto* save_button = dynamic_cast<Gtk::Button*>(grid.get_child_at(0, 2));
  ASSERT_NE(save_button, nullptr);
  EXPECT_EQ(save_button->get_label(), "Save settings");
  EXPECT_EQ(save_button->get_name(), "main_btn");
  // Finding the same widget at column 0 and at column 2 shows that the button spans the full width
  // of the grid.
  EXPECT_EQ(grid.get_child_at(2, 2), save_button);
  EXPECT_TRUE(applied_.empty());
}

// Opening has to preselect the given pair, and Save without a click has to hand that pair back
// with false. For en_US and no_cat_vio, "English (USA)" and the restricted label are on, and
// applied_ ends up as the single entry (en_US, no_cat_vio, stay).
TEST_F(BasicSettingsWindowTest, SaveWithoutChangeInformsAndAppliesTheGivenSettings) {
  struct GivenCase {
    const char* locale;
    const char* plot;
    const char* locale_on;
    std::string plot_on;
  };
  const GivenCase cases[] = {
      {"de_DE", "all_plots", "Deutsch", NO_RESTRICTION},
      {"en_US", "no_cat_vio", "English (USA)", RESTRICTED},
      {"en_GB", "all_plots", "English (GB)", NO_RESTRICTION},
      {"en_GB", "no_cat_vio", "English (GB)", RESTRICTED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + c.plot);
    // The comparison below is with a list of exactly one call, so calls from the case before have
    // to go.
    applied_.clear();
    auto window = open(c.locale, c.plot);
    EXPECT_TRUE(choice(*window, c.locale_on).get_active());
    EXPECT_TRUE(choice(*window, c.plot_on).get_active());

    const SeenMessage seen = save(*window, [](Gtk::MessageDialog& d) { respond(d, Gtk::RESPONSE_OK); });
    EXPECT_EQ(seen.type, Gtk::MESSAGE_INFO);
    EXPECT_EQ(seen.primary, "No changes made");
    EXPECT_EQ(seen.secondary,
              "You can start the data analysis with the preselected preferences without restarting the program.");
    EXPECT_EQ(seen.transient_for, window.get());
    EXPECT_EQ(applied_, (std::vector<Applied>{{c.locale, c.plot, false}}));
    // Save hides the window, but the unique_ptr keeps the object until the end of the iteration,
    // so it can still be asked.
    EXPECT_FALSE(window->get_visible());
  }
}

// What counts is that a selection was made, not where it ended: going from Deutsch to English
// (USA) and back still brings the question. OK gives true for closing the program; Cancel, Escape
// and the close control apply the same choice with false.
TEST_F(BasicSettingsWindowTest, ASelectionEvenUndoneAsksTheRestartQuestionWhoseOkEndsTheProgram) {
  using Answer = std::function<void(Gtk::MessageDialog&)>;
  const Answer ok = [](Gtk::MessageDialog& d) { respond(d, Gtk::RESPONSE_OK); };
  const Answer cancel = [](Gtk::MessageDialog& d) { respond(d, Gtk::RESPONSE_CANCEL); };
  const Answer escape = [](Gtk::MessageDialog& d) { test::press_key(d, GDK_KEY_Escape); };
  const Answer close_control = [](Gtk::MessageDialog& d) { test::press_close_control(d); };
  struct ChangeCase {
    const char* name;
    std::pair<std::string, std::string> given;
    std::vector<std::string> clicks;
    Answer answer;
    Applied expected;
  };
  // Dismissing the question refuses the closing of the program, not the choice. In the Escape case
  // the window starts at en_GB, "English (USA)" is clicked, and en_US is applied together with
  // false.
  const ChangeCase cases[] = {
      {"there and back, OK", {"de_DE", "all_plots"}, {"English (USA)", "Deutsch"}, ok, {"de_DE", "all_plots", true}},
      {"there and back, Cancel", {"de_DE", "all_plots"}, {"English (USA)", "Deutsch"}, cancel,
       {"de_DE", "all_plots", false}},
      {"locale, Escape", {"en_GB", "all_plots"}, {"English (USA)"}, escape, {"en_US", "all_plots", false}},
      {"locale, close control", {"en_US", "no_cat_vio"}, {"Deutsch"}, close_control, {"de_DE", "no_cat_vio", false}},
      {"chart output only, OK", {"en_GB", "all_plots"}, {RESTRICTED}, ok, {"en_GB", "no_cat_vio", true}},
      {"chart output back to no restriction", {"de_DE", "no_cat_vio"}, {NO_RESTRICTION}, cancel,
       {"de_DE", "all_plots", false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    applied_.clear();
    auto window = open(c.given.first, c.given.second);
    for (const auto& label : c.clicks) choice(*window, label).clicked();

    const SeenMessage seen = save(*window, c.answer);
    EXPECT_EQ(seen.type, Gtk::MESSAGE_QUESTION);
    EXPECT_EQ(seen.primary, "Please note:");
    EXPECT_EQ(seen.secondary,
              "Your selection (except those for charts) will only become effective after a program restart. "
              "Press \"OK\" to close the program now.");
    EXPECT_EQ(applied_, std::vector<Applied>{c.expected});
    EXPECT_FALSE(window->get_visible());
  }
}

// Clicking a radio button that is already active leaves it active and sends no toggled signal. The
// two clicks therefore must not count as a selection, and Save informs instead of asking about a
// restart.
TEST_F(BasicSettingsWindowTest, ClickingTheChoiceAlreadyOnIsNoChange) {
  auto window = open("en_GB", "no_cat_vio");
  choice(*window, "English (GB)").clicked();
  choice(*window, RESTRICTED).clicked();
  const SeenMessage seen = save(*window, [](Gtk::MessageDialog& d) { respond(d, Gtk::RESPONSE_OK); });
  EXPECT_EQ(seen.type, Gtk::MESSAGE_INFO);
  EXPECT_EQ(applied_, (std::vector<Applied>{{"en_GB", "no_cat_vio", false}}));
}

// Closing takes the path without a message dialog: the clicked choices go straight to the
// callback, with false for ending the program.
TEST_F(BasicSettingsWindowTest, CloseControlAppliesTheCurrentChoiceOnceWithoutEndingTheProgram) {
  auto window = open("en_US", "all_plots");
  choice(*window, "Deutsch").clicked();
  choice(*window, RESTRICTED).clicked();
  // Stands ready so that an unwanted dialog would be answered and noticed instead of leaving the
  // test waiting for a response.
  WindowAnswerer<Gtk::MessageDialog> no_dialog([](Gtk::MessageDialog& d) { respond(d, Gtk::RESPONSE_OK); });

  test::press_close_control(*window);
  test::process_events();
  EXPECT_FALSE(window->get_visible());
  // The window is already hidden at this point; closing it again must not add a second entry to
  // applied_.
  test::press_close_control(*window);
  test::process_events();

  EXPECT_FALSE(no_dialog.answered());
  EXPECT_EQ(applied_, (std::vector<Applied>{{"de_DE", "no_cat_vio", false}}));
}

TEST_F(BasicSettingsWindowTest, AnOpeningByItselfIsDeletedAfterItClosed) {
  // The test receives no owner for this window and has to look it up among the shown ones.
  BasicSettingsWindow::open(master_, {"en_GB", "all_plots"}, texts_,
                            [this](const std::string& l, const std::string& p, bool close) {
                              applied_.push_back({l, p, close});
                            });
  test::process_events();
  auto opened = test::shown_windows<BasicSettingsWindow>();
  ASSERT_EQ(opened.size(), 1u);

  test::press_close_control(*opened.front());
  // Once these events have run, the pointers in opened must not be used any more, since the window
  // is expected to be deleted.
  test::process_events();

  EXPECT_EQ(applied_, (std::vector<Applied>{{"en_GB", "all_plots", false}}));
  bool left = false;
  // GTK lists hidden toplevels too, so a window that was merely hidden and not deleted would still
  // be found.
  for (Gtk::Window* window : Gtk::Window::list_toplevels())
    left = left || dynamic_cast<BasicSettingsWindow*>(window) != nullptr;
  EXPECT_FALSE(left);
}

}  // namespace
}  // namespace zuna::gui
