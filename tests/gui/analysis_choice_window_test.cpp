/*
 * Tests the options window of an analysis and what proceeding from it sets off, along with the
 * donation question, the information windows and the report of a browser that does not start. The
 * fixture opens the options through the main window's action and reads the other ends of the
 * message channels in place of the export worker and the dashboard. Message dialogs are answered
 * by a timer while a click is still being handled, so a test creates DialogAnswers before the
 * click that brings them up. Datasets go into the database before the main window opens.
 */
#include "gui/analysis_choice_window.hpp"

#include <set>

#include "core/dictionary_json.hpp"
#include "gui/about_dialog.hpp"
#include "gui/browser_launch.hpp"
#include "gui/chglog_window.hpp"
#include "gui/concat_window.hpp"
#include "gui/donate_window.hpp"
#include "main_window_fixture.hpp"

namespace zuna::test {
namespace {

using Names = std::vector<std::string>;

// Answers every message dialog as it appears and keeps its texts, as a user reads and closes
// them: OK, and for a question the answer given.
class DialogAnswers {
 public:
  explicit DialogAnswers(bool question_answer = false) {
    // The timer fires whenever a main loop runs, including the nested loop of a dialog that blocks
    // its caller. That is how a click that waits for an answer can return without the test's help.
    connection_ = Glib::signal_timeout().connect(
        [this, question_answer] {
          for (auto* dialog : shown_windows<Gtk::MessageDialog>()) {
            const bool question = dialog->property_message_type() == Gtk::MESSAGE_QUESTION;
            shown.push_back({dialog->property_text().get_value().raw(),
                             dialog->property_secondary_text().get_value().raw(), question});
            // Cancel goes only to a question whose answer was to be no; other dialogs, and
            // questions with a yes, get OK.
            dialog->response(question && !question_answer ? Gtk::RESPONSE_CANCEL : Gtk::RESPONSE_OK);
            // Without hiding it, the next tick 10 ms later could find the same dialog again and
            // record it twice.
            dialog->hide();
          }
          // True keeps the timer running, so a second dialog in the same click is answered too.
          return true;
        },
        10);
  }
  // The callback holds this object's address, so it must not fire after the object is gone.
  ~DialogAnswers() { connection_.disconnect(); }
  // The timer's callback writes to the object it was made in. A copy would gather no dialogs, yet
  // its destructor would stop the original's timer.
  DialogAnswers(const DialogAnswers&) = delete;
  DialogAnswers& operator=(const DialogAnswers&) = delete;

  // The texts are copied out at the moment of the answer, so they can be checked after the dialog
  // has gone.
  struct Shown {
    std::string title;
    std::string text;
    bool question;
  };
  std::vector<Shown> shown;

  Names titles() const {
    Names list;
    for (const auto& dialog : shown) list.push_back(dialog.title);
    return list;
  }

 private:
  sigc::connection connection_;
};

// Adds cash books, the options window and the worker's view of the channels to the main window
// fixture. The helpers that add data are public because the data functions of the option cases
// call them from outside the class.
class AnalysisWindowTest : public MainWindowTest {
 public:
  // For the cases' data.
  using MainWindowTest::add_dataset;

  // Stores a cash book without an account and without bookings. The name matters: the option cases
  // expect the exact name Haushaltsbuch to unlock the cash book option and a longer one not to.
  void add_cashbook(const std::string& name) {
    auto conn = connect();
    storage::add_datafile(conn, storage::Datafile{0, name, std::nullopt, std::nullopt, "cashbook"});
  }

 protected:
  std::string gui_text(const char* key, std::size_t position) const { return core::text(gui_texts(), key, position); }

  // The window belongs to the main window. A test that needs the options a second time calls this
  // again, and they open afresh with their initial states.
  gui::AnalysisChoiceWindow& open_options() {
    window->get_action_group("win")->activate_action("strtanls");
    process_events();
    return *window->startanalysis_win;
  }

  // The next message of that name on the worker's end of a channel; others before it are passed.
  std::optional<core::Message> next_named(core::MessageChannel& channel, const std::string& key,
                                          std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    // Waits in slices of up to 200 ms and looks at the deadline between them. Messages passed over
    // are consumed, so a later call cannot find them; tests must ask for messages of one channel
    // in the order they were sent. To show that a message does not come, a test passes a short
    // limit and expects an empty result.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      auto message = receive_while_running(channel, std::chrono::milliseconds(200));
      if (message && message->key == key) return message;
    }
    return std::nullopt;
  }

  // An export check, as a click on the tree's check box does.
  void check_for_export(const std::string& path) {
    // The check box is drawn by a cell renderer and is no widget of its own, so there is nothing
    // to click; the renderer's signal is emitted with the row's path instead. A failed assertion
    // leaves just this helper, and the calling test goes on.
    auto* check = dynamic_cast<Gtk::CellRendererToggle*>(files_view().get_column(1)->get_first_cell());
    ASSERT_NE(check, nullptr);
    g_signal_emit_by_name(check->gobj(), "toggled", path.c_str());
  }
};

// One starting situation with the states expected of option 1 (cash book) and option 2 (long-term
// data). The other options open unchecked in each case, so they have no field here.
struct OptionsCase {
  const char* what;
  std::function<void(AnalysisWindowTest&)> data;
  const char* exported;  // tree path checked for export before opening, or nullptr
  bool cashbook_sensitive;
  bool longterm_active;
  bool longterm_sensitive;
};

// gtest finds this overload by its name and prints the description in a failure instead of the
// struct's raw bytes.
void PrintTo(const OptionsCase& c, std::ostream* out) { *out << c.what; }

class InitialOptionsTest : public AnalysisWindowTest, public ::testing::WithParamInterface<OptionsCase> {};

void one_dataset(AnalysisWindowTest& t) {
  t.add_dataset("giro", "Girokonto", "session", {booking(2026, 1, 5, -10.0, "a", "Lebensmittel", "Essen")});
}

void longterm_data(AnalysisWindowTest& t) {
  t.add_dataset("giro", "Girokonto", "session", {});
  t.add_dataset("Langzeit_Girokonto", "Girokonto", "longterm", {});
}

// In a tree path the first number is the group and the second the row in it, both from 0, so 1:0
// is the first long-term dataset. Once that is checked for export, the long-term option stays
// active but can no longer be changed.
INSTANTIATE_TEST_SUITE_P(
    Cases, InitialOptionsTest,
    ::testing::Values(
        OptionsCase{"nothing imported", [](AnalysisWindowTest&) {}, nullptr, false, false, false},
        OptionsCase{"one dataset", one_dataset, nullptr, false, false, false},
        OptionsCase{"long-term data", longterm_data, nullptr, false, true, true},
        OptionsCase{"long-term dataset checked for export", longterm_data, "1:0", false, true, false},
        OptionsCase{"cash book of the cash book's name", [](AnalysisWindowTest& t) { t.add_cashbook("Haushaltsbuch"); },
                    nullptr, true, false, false},
        OptionsCase{"cash book of another name",
                    [](AnalysisWindowTest& t) { t.add_cashbook("Haushaltsbuch 2021"); }, nullptr, false, false,
                    false}));

TEST_P(InitialOptionsTest, TheOptionsOpenWithTheirInitialStatesAndANewStartCount) {
  const auto& c = GetParam();
  c.data(*this);
  open_window();
  if (c.exported) check_for_export(c.exported);
  // Zero lies outside the range from 2 to 1000 checked below, so the test passes only if opening
  // the options sets a new count.
  state->prefs.startcount = 0;
  auto& options = open_options();
  EXPECT_TRUE(options.get_visible());
  EXPECT_TRUE(options.get_modal());
  EXPECT_EQ(options.get_title(), "Datenauswertung");
  EXPECT_GE(state->prefs.startcount, 2);
  EXPECT_LE(state->prefs.startcount, 1000);
  for (const std::size_t i : {0u, 1u, 3u, 4u}) EXPECT_FALSE(options.option(i).get_active()) << i;
  EXPECT_EQ(options.option(1).get_sensitive(), c.cashbook_sensitive);
  EXPECT_EQ(options.option(2).get_active(), c.longterm_active);
  EXPECT_EQ(options.option(2).get_sensitive(), c.longterm_sensitive);
}

TEST_F(AnalysisWindowTest, ProceedWithNothingToAnalyseIsRefusedAndClosesTheWindow) {
  open_window();
  auto& options = open_options();
  // Created after the options are open, so it sees just the dialogs that proceeding brings up.
  const DialogAnswers answers;
  options.proceed_button().clicked();
  ASSERT_EQ(answers.shown.size(), 1u);
  EXPECT_EQ(answers.shown[0].title, gui_text("mainwin_analysis_starterr1", 0));
  EXPECT_EQ(answers.shown[0].text, gui_text("mainwin_analysis_starterr1", 1));
  EXPECT_FALSE(options.get_visible());
  EXPECT_EQ(window->mfunc->counter_analysis, 0);
}

// Joining needs two datasets. Session data alone offer one here, giro; with the long-term dataset
// included there are two.
TEST_F(AnalysisWindowTest, JoiningOneDatasetIsRefusedWithoutLongTermDataAndStartsWithThem) {
  add_dataset("giro", "Girokonto", "session", {});
  add_dataset("Langzeit_Girokonto", "Girokonto", "longterm", {});
  open_window();
  auto& options = open_options();
  options.option(0).set_active(true);
  // The option opens active because long-term data exist, so it has to be switched off for the
  // refusal.
  options.option(2).set_active(false);
  {
    const DialogAnswers answers;
    options.proceed_button().clicked();
    EXPECT_EQ(answers.titles(), Names{gui_text("mainwin_analysis_starterr2", 0)});
  }
  EXPECT_FALSE(options.get_visible());
  EXPECT_EQ(window->mfunc->counter_analysis, 0);

  auto& again = open_options();
  // The long-term option is left as it opens, active, which supplies the second dataset to join.
  again.option(0).set_active(true);
  {
    const DialogAnswers answers;
    // The user joins both datasets under a new name.
    const WindowAnswerer<gui::ConcatWindow> join([](gui::ConcatWindow& concat) {
      concat.check_box(0, 0).set_active(true);
      concat.check_box(0, 1).set_active(true);
      // Called after both boxes are set, so that the window takes in the new selection before the
      // name is entered and the click on proceed.
      concat.check_columns();
      concat.name_entry(0).set_text("beide");
      concat.proceed_button().clicked();
    });
    again.proceed_button().clicked();
    EXPECT_TRUE(join.answered());
    // More messages may follow the start message, so the count is left open and the first one
    // checked.
    ASSERT_FALSE(answers.shown.empty());
    EXPECT_EQ(answers.shown[0].title, gui_text("mainwin_analysis_startinfo", 0));
  }
  EXPECT_TRUE(next_named(data_ends.second, "start_export"));
  EXPECT_EQ(window->mfunc->counter_analysis, 1);
  // The joined dataset has to be in the database under the name typed in the window.
  auto conn = connect();
  EXPECT_TRUE(storage::get_datafile(conn, "beide").has_value());
}

TEST_F(AnalysisWindowTest, TheInfoButtonExplainsEveryOption) {
  open_window();
  auto& options = open_options();
  EXPECT_EQ(options.info_button().get_tooltip_text(), "Info");
  const DialogAnswers answers;
  options.info_button().clicked();
  ASSERT_EQ(answers.shown.size(), 1u);
  EXPECT_EQ(answers.shown[0].title, gui_text("mainwin_analysis_choiceinfo", 0));
  // The introduction ends in two line breaks and each option starts with two, so four stand
  // between the introduction and the first option. An option is its title, a colon, a line break
  // and its explanation.
  std::string expected = gui_text("mainwin_analysis_choiceinfo", 1) + "\n\n";
  for (const auto* key : {"mainwin_analysis_choice1", "mainwin_analysis_choice2", "mainwin_analysis_choice3",
                          "mainwin_analysis_choice4", "mainwin_analysis_choice5"})
    expected += "\n\n" + gui_text(key, 0) + ":\n" + gui_text(key, 1);
  EXPECT_EQ(answers.shown[0].text, expected);
  EXPECT_TRUE(options.get_visible());
}

TEST_F(AnalysisWindowTest, AnAnalysisExportsTheRoundiesStartsTheDashboardOnceAndCanBeRepeatedAfterAFailedExport) {
  add_dataset("giro", "Girokonto", "session", {booking(2026, 1, 5, -10.3, "Markt", "Lebensmittel", "Essen")});
  auto& main = open_window();
  // No result folder yet: the analysis writes where the last import came from.
  const auto result_folder = (dir.path() / "statements").string();
  // With the result folder cleared, the folder of the last import is the one left to use; it must
  // appear in the export message and then as the new result folder.
  main.mfunc->raw_dir = result_folder;
  main.mfunc->dir_result.clear();

  auto& options = open_options();
  // Option 3 adds the roundies, which are exported as the dataset Sparcents. giro is missing from
  // the message because it has not been checked for export.
  options.option(3).set_active(true);
  {
    const DialogAnswers answers;
    options.proceed_button().clicked();
    EXPECT_EQ(answers.titles(), Names{gui_text("mainwin_analysis_startinfo", 0)});
  }
  EXPECT_FALSE(options.get_visible());
  const auto started = next_named(data_ends.second, "start_export");
  ASSERT_TRUE(started);
  // The payload is read by position: result folder, names of the datasets to export, plot
  // selection.
  EXPECT_EQ(started->payload, nlohmann::json::array({result_folder, Names{"Sparcents"}, state->prefs.plot_selection}));
  EXPECT_EQ(main.mfunc->dir_result.string(), result_folder);
  const auto dashboard = next_named(dash_ends.second, "dashboard_start");
  ASSERT_TRUE(dashboard);
  EXPECT_EQ(dashboard->payload.at(0), paths.suppldata.string());
  EXPECT_EQ(dashboard->payload.at(1), state->locale_set);
  EXPECT_EQ(core::section_from_json(dashboard->payload.at(2)),
            core::section(dictionary.lang_deu, "Zunadash_vars"));
  EXPECT_TRUE(main.progresswin->get_visible());

  {
    const DialogAnswers answers;
    worker_reply("export_error", {"prgrsswin_dataxprt_err7", ""});
    // Waits for both effects of the failure, the message and the hidden progress window, so the
    // next analysis does not start between them.
    ASSERT_TRUE(wait_until([&] { return !answers.shown.empty() && !main.progresswin->get_visible(); }));
    EXPECT_EQ(answers.titles(), Names{gui_text("prgrsswin_dataxprt_err7", 0)});
  }

  // At once the next analysis: the dataset checked for export, no second dashboard start.
  check_for_export("0:0");
  auto& again = open_options();
  {
    const DialogAnswers answers;
    again.proceed_button().clicked();
  }
  const auto second = next_named(data_ends.second, "start_export");
  ASSERT_TRUE(second);
  // Sparcents is gone from the list: the reopened options start with option 3 off, and the names
  // of the first analysis are not carried over.
  EXPECT_EQ(second->payload.at(1), Names{"giro"});
  EXPECT_FALSE(next_named(dash_ends.second, "dashboard_start", std::chrono::milliseconds(500)));
  // The first analysis counts although its export failed, since the export had already been handed
  // to the worker.
  EXPECT_EQ(main.mfunc->counter_analysis, 2);
}

TEST_F(AnalysisWindowTest, AFailingPreparationIsReportedHidesTheProgressAndExportsNothing) {
  add_dataset("giro", "Girokonto", "session", {});
  const auto depot = add_dataset("depot", "Depot", "session", {});
  auto& main = open_window();
  // The second session dataset, depot. The main window has already listed it, so it stays chosen
  // when its database row is removed below.
  check_for_export("0:1");
  {
    // Gone from the database behind the window's back.
    auto conn = connect();
    storage::remove_datafile(conn, depot);
  }
  auto& options = open_options();
  const DialogAnswers answers;
  options.proceed_button().clicked();
  // The start message comes first; the second reports the abort and names the dataset that could
  // not be found.
  ASSERT_EQ(answers.shown.size(), 2u);
  EXPECT_EQ(answers.shown[1].title, "Datenauswertung abgebrochen");
  EXPECT_NE(answers.shown[1].text.find("depot"), std::string::npos);
  EXPECT_FALSE(main.progresswin->get_visible());
  EXPECT_FALSE(next_named(data_ends.second, "start_export", std::chrono::milliseconds(500)));
  // Unlike a failure reported by the worker, one during preparation leaves the counter alone,
  // because no export was started.
  EXPECT_EQ(main.mfunc->counter_analysis, 0);
}

TEST_F(AnalysisWindowTest, TheCashBookReportTellsWhatTheReconciliationFound) {
  add_cashbook("Haushaltsbuch");
  add_dataset("giro", "Girokonto", "session", {booking(2026, 1, 5, -10.0, "a", "Lebensmittel", "Essen")});
  open_window();
  auto& options = open_options();
  ASSERT_TRUE(options.option(1).get_sensitive());
  // The option opens inactive even when it can be used, so it has to be set.
  options.option(1).set_active(true);
  const DialogAnswers answers;
  options.proceed_button().clicked();
  const auto& texts = core::section(dictionary.lang_deu, "Main_Func_vars");
  // The cash book was stored without bookings, hence the message about missing data. It comes
  // after the start message and does not hold up the export, which is checked next.
  EXPECT_EQ(answers.titles(),
            (Names{gui_text("mainwin_analysis_startinfo", 0), core::text(texts, "cashbookinfo_nodata", 0)}));
  EXPECT_TRUE(next_named(data_ends.second, "start_export"));
}

TEST_F(AnalysisWindowTest, TheDonationQuestionComesForACountDivisibleBySevenOrFive) {
  struct Case {
    int count;
    bool donpopup;
    bool asked;
  };
  // 35 is divisible by both numbers, 10 by five and 14 by seven. 36 leaves a remainder of 1 for
  // each, so no question comes. The last case repeats 35 with the popup switched off in the
  // settings.
  const Case cases[] = {{35, true, true}, {10, true, true}, {14, true, true}, {36, true, false}, {35, false, false}};
  auto& main = open_window();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + (c.donpopup ? "" : " without donpopup"));
    state->prefs.startcount = c.count;
    state->prefs.donpopup = c.donpopup;
    {
      // Answers yes, so the donation window has to follow wherever the question was asked.
      const DialogAnswers answers(true);
      main.donate_popup();
      ASSERT_EQ(answers.shown.size(), c.asked ? 1u : 0u);
      if (c.asked) {
        EXPECT_EQ(answers.shown[0].title, gui_text("mainwin_donatinfo", 0));
      }
    }
    process_events();
    const auto donate = shown_windows<gui::DonateWindow>();
    EXPECT_EQ(donate.size(), c.asked ? 1u : 0u);
    // Hidden so that the next case counts its own donation window alone.
    for (auto* window : donate) window->hide();
    process_events();
  }
}

TEST_F(AnalysisWindowTest, TheInformationWindowsOpenFromTheMenu) {
  auto& main = open_window();
  auto actions = main.get_action_group("win");

  actions->activate_action("chglog");
  process_events();
  const auto changelogs = shown_windows<gui::ChglogWindow>();
  ASSERT_EQ(changelogs.size(), 1u);
  const auto labels = changelogs[0]->entry_labels();
  // Headings and texts alternate, so 56 labels make 28 versions. Headings have even indexes, and
  // 54 is the last of them.
  ASSERT_EQ(labels.size(), 56u);
  EXPECT_EQ(labels[0]->get_text(), "\nVersion 5.02.0:");
  EXPECT_EQ(labels[54]->get_text(), "\nVersion 1.01.0:");
  // rfind from position 0 can match at the very start alone, which makes this a test for the
  // prefix.
  for (std::size_t i = 0; i < labels.size(); i += 2) EXPECT_EQ(labels[i]->get_text().raw().rfind("\nVersion ", 0), 0u);
  changelogs[0]->hide();

  actions->activate_action("about");
  process_events();
  const auto about = shown_windows<gui::AboutDialog>();
  ASSERT_EQ(about.size(), 1u);
  EXPECT_EQ(about[0]->get_version(), "5.02.0 - Build 1");
  EXPECT_EQ(about[0]->get_title(), "Über ZUNA");
  EXPECT_EQ(about[0]->get_program_name(), "ZUNA\nLedger Glance Application");
  EXPECT_EQ(about[0]->get_website_label(), "ZUNA Webseite");
  // This response stands for the dialog's close control, and the check below shows that it takes
  // the dialog off the screen.
  about[0]->response(Gtk::RESPONSE_DELETE_EVENT);
  process_events();
  EXPECT_TRUE(shown_windows<gui::AboutDialog>().empty());

  actions->activate_action("donate");
  process_events();
  const auto donate = shown_windows<gui::DonateWindow>();
  ASSERT_EQ(donate.size(), 1u);
  EXPECT_EQ(donate[0]->get_title(), "Unterstützen");
  EXPECT_EQ(donate[0]->donate_link().get_label(), "Spenden über Liberapay");
  EXPECT_TRUE(donate[0]->get_modal());
  donate[0]->hide();
  process_events();
  EXPECT_EQ(main.app_version, "5.02.0 - Build 1");
}

TEST_F(AnalysisWindowTest, ABrowserThatCannotBeStartedIsReportedWithTheAddress) {
  auto& main = open_window();
  const DialogAnswers answers;
  // No program handles this made-up scheme, so the start fails and the function returns false. The
  // language is passed in, so the title is English here although the main window's own texts are
  // German.
  EXPECT_FALSE(gui::open_in_browser(main, "zuna-no-such-scheme:page", "eng"));
  ASSERT_EQ(answers.shown.size(), 1u);
  EXPECT_EQ(answers.shown[0].title, "The web browser could not be opened");
  EXPECT_NE(answers.shown[0].text.find("zuna-no-such-scheme:page"), std::string::npos);
}

}  // namespace
}  // namespace zuna::test
