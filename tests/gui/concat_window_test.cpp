/*
 * Tests the window in which a user ticks datasets, group by group, to join them under new names.
 * The first fixture builds the window directly and runs its periodic check by hand, so the state
 * after a tick is definite; the second goes through the main window, whose call waits until the
 * choice is made. Results are read from concat_list() or from the returned joins, and an end
 * callback counts how often a window finished. A refused choice has to leave the window open and
 * the list empty.
 */
#include "gui/concat_window.hpp"

#include "main_window_fixture.hpp"
#include "settings_window_support.hpp"

namespace zuna::test {
namespace {

using namespace std::chrono_literals;
using gui::ConcatWindow;
using Names = std::vector<std::string>;
using Joins = std::vector<prepare::DataPreparation::Join>;

const Names FOUR = {"giro", "karte", "depot", "bar"};

// Joins compared as "name=a+b".
Names joined(const Joins& joins) {
  Names texts;
  for (const auto& join : joins) {
    std::string text = join.name + "=";
    // The plus goes before every dataset but the first, so giro and karte joined as Beide give
    // "Beide=giro+karte". The order of the datasets counts in the comparison.
    for (std::size_t i = 0; i < join.datasets.size(); ++i) text += (i ? "+" : "") + join.datasets[i];
    texts.push_back(text);
  }
  return texts;
}

class ConcatWindowTest : public ::testing::Test {
 protected:
  // GTK has to start before master is built, and texts is taken from dictionary. In the reverse
  // order of destruction the window goes before its parent and the texts it was given.
  GtkStarted gtk;
  const core::LanguageDictionary dictionary;
  const core::DictSection& texts = core::section(dictionary.lang_deu, "GUI_Windows_vars");
  Gtk::Window master;
  std::unique_ptr<ConcatWindow> window;
  // Counts the runs of the end callback: 0 while a window is open, exactly 1 after it has
  // finished.
  int ended = 0;

  // A second call replaces the window, so a reference from an earlier call must not be used
  // afterwards. By default name_taken is an empty function, and no names beyond the window's own
  // rules are refused.
  ConcatWindow& open(Names offered, runtime::ConcatChoice::NameTaken name_taken = {}) {
    window = std::make_unique<ConcatWindow>(master, std::move(offered), texts, std::move(name_taken), [this] { ++ended; });
    process_events();
    return *window;
  }

  // A tick as the user makes it, followed by the window's periodic check.
  void tick(std::size_t group, std::size_t row, bool active = true) {
    window->check_box(group, row).set_active(active);
    // Called by hand so that the tests need not wait for the window's timer.
    window->check_columns();
  }

  // Entry 0 under a text key is the headline of the message, entry 1 its explanation.
  SeenMessage expected(const char* key) const { return {core::text(texts, key, 0), core::text(texts, key, 1)}; }

  SeenMessage proceed_with_message() {
    return message_after([this] { window->proceed_button().clicked(); });
  }

  std::vector<bool> sensitive_boxes(std::size_t group) {
    std::vector<bool> sensitive;
    for (std::size_t row = 0; row < window->rows(); ++row) sensitive.push_back(window->check_box(group, row).get_sensitive());
    return sensitive;
  }
};

TEST_F(ConcatWindowTest, TwoOfferedDatasetsGiveOneGroupThatIsJoinedUnderItsName) {
  auto& concat = open({"giro", "karte"});
  EXPECT_EQ(concat.get_title(), "Daten-Zusammenführung");
  EXPECT_TRUE(concat.get_modal());
  EXPECT_FALSE(concat.get_resizable());
  EXPECT_EQ(concat.cols(), 1u);
  EXPECT_NE(widget_with_text<Gtk::Label>(concat, "Datei 1:"), nullptr);
  EXPECT_NE(widget_with_text<Gtk::Label>(concat, "Name für Datei 1:"), nullptr);
  EXPECT_EQ(widget_with_text<Gtk::Label>(concat, "Datei 2:"), nullptr);
  EXPECT_EQ(concat.cancel_button().get_label(), "Abbrechen");
  EXPECT_EQ(concat.proceed_button().get_label(), "Weiter");
  EXPECT_EQ(concat.proceed_button().get_name(), "main_btn");
  EXPECT_EQ(concat.name_entry(0).get_max_length(), 20);

  tick(0, 0);
  tick(0, 1);
  concat.name_entry(0).set_text("Alle Konten");
  // A successful choice is also confirmed by a message; after it has been answered the window is
  // hidden and the end callback has run once.
  EXPECT_EQ(proceed_with_message(), (SeenMessage{"Erfolgreiche Verknüpfungsauwahl!", ""}));
  EXPECT_EQ(joined(concat.concat_list()), Names{"Alle Konten=giro+karte"});
  EXPECT_TRUE(concat.proceed());
  EXPECT_FALSE(concat.get_visible());
  EXPECT_EQ(ended, 1);
}

TEST_F(ConcatWindowTest, FourOfferedDatasetsGiveSixGroupsEachUsableOnlyAfterTwoTicksInTheOneBefore) {
  auto& concat = open(FOUR);
  // One group for each possible pair: 4 datasets give 4 * 3 / 2 = 6, and the 2 of the test above
  // give 1.
  EXPECT_EQ(concat.cols(), 6u);
  EXPECT_NE(widget_with_text<Gtk::Label>(concat, "Datei 6:"), nullptr);
  EXPECT_EQ(sensitive_boxes(0), std::vector<bool>(4, true));
  // Indices start at 0 while the labels start at 1, so group 1 here is the one titled "Datei 2:".
  for (std::size_t g = 1; g < 6; ++g) {
    SCOPED_TRACE(g);
    EXPECT_EQ(sensitive_boxes(g), std::vector<bool>(4, false));
    EXPECT_FALSE(concat.name_entry(g).get_sensitive());
  }
  EXPECT_TRUE(concat.name_entry(0).get_sensitive());

  // One tick in group 0 unlocks nothing. The second opens the boxes of group 1, whose name entry
  // stays locked until group 1 has two ticks of its own.
  tick(0, 0);
  EXPECT_EQ(sensitive_boxes(1), std::vector<bool>(4, false));
  tick(0, 2);
  EXPECT_EQ(sensitive_boxes(1), std::vector<bool>(4, true));
  EXPECT_FALSE(concat.name_entry(1).get_sensitive());
  tick(1, 1);
  tick(1, 3);
  EXPECT_TRUE(concat.name_entry(1).get_sensitive());
  EXPECT_EQ(sensitive_boxes(2), std::vector<bool>(4, true));
  concat.name_entry(1).set_text("Rest");

  // Unticking group 1 clears the later groups within a few runs of the check.
  tick(0, 0, false);
  // With the run inside tick() this makes three runs of the check.
  concat.check_columns();
  concat.check_columns();
  EXPECT_EQ(sensitive_boxes(1), std::vector<bool>(4, false));
  // The later group loses its tick and its name as well, not just its sensitivity, so nothing
  // typed earlier can come back unseen.
  EXPECT_FALSE(concat.check_box(1, 1).get_active());
  EXPECT_FALSE(concat.name_entry(1).get_sensitive());
  EXPECT_EQ(concat.name_entry(1).get_text(), "");
  EXPECT_EQ(sensitive_boxes(2), std::vector<bool>(4, false));
}

TEST_F(ConcatWindowTest, TheGroupRulesRunByThemselvesWhileTheWindowIsOpen) {
  auto& concat = open(FOUR);
  // Set without tick(), because here the window's own timer has to run the check, within 2
  // seconds.
  concat.check_box(0, 0).set_active(true);
  concat.check_box(0, 1).set_active(true);
  EXPECT_TRUE(wait_until([&] { return concat.check_box(1, 0).get_sensitive(); }, 2s));
}

TEST_F(ConcatWindowTest, ARefusedChoiceIsExplainedJoinsNothingAndKeepsTheWindowOpen) {
  struct Tick {
    std::size_t group, row;
  };
  struct Case {
    const char* what;
    std::vector<Tick> ticks;
    Names names;
    const char* message_key;
  };
  const Case cases[] = {
      {"nothing chosen", {}, {"Alles"}, "concatwin_errselect"},
      {"one dataset in group 1", {{0, 1}}, {"Alles"}, "concatwin_errselect"},
      {"group 1 without a name, group 2 named", {{0, 0}, {0, 1}, {1, 2}, {1, 3}}, {"", "Rest"}, "concatwin_errnoname"},
      {"the name of an offered dataset", {{0, 0}, {0, 1}}, {"depot"}, "concatwin_errname"},
      {"two groups of one name", {{0, 0}, {0, 1}, {1, 2}, {1, 3}}, {"Alles", "Alles"}, "concatwin_errname"},
      {"the name of a stored dataset that was not offered", {{0, 0}, {0, 1}}, {"Langzeit_Giro"}, "concatwin_errname"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Langzeit_Giro is not among the four offered names, so this function is what gets it refused,
    // whereas depot is refused as an offered name.
    auto& concat = open(FOUR, [](const std::string& name) { return name == "Langzeit_Giro"; });
    for (const auto& t : c.ticks) tick(t.group, t.row);
    for (std::size_t g = 0; g < c.names.size(); ++g) concat.name_entry(g).set_text(c.names[g]);
    EXPECT_EQ(proceed_with_message(), expected(c.message_key));
    EXPECT_TRUE(concat.concat_list().empty());
    EXPECT_TRUE(concat.get_visible());
    EXPECT_EQ(ended, 0);
  }
  // The comparisons above take their expected text from the dictionary; this one fixes the actual
  // wording, so an empty or swapped entry would be noticed.
  EXPECT_EQ(expected("concatwin_errselect"),
            (SeenMessage{"Unvollständige Eingabe", "Bitte wählen Sie mindestens 2 Dateien aus\noder brechen diesen Schritt ab!"}));
}

// Provokes an error first, so that ticks from a failed attempt are there when the user leaves;
// they must not turn up in the result.
TEST_F(ConcatWindowTest, CancellingOrClosingAfterAnErrorGivesAnEmptyResult) {
  const std::pair<const char*, std::function<void(ConcatWindow&)>> ways[] = {
      {"cancel button", [](ConcatWindow& w) { w.cancel_button().clicked(); }},
      {"close control", [](ConcatWindow& w) { press_close_control(w); }},
  };
  for (const auto& [what, leave] : ways) {
    SCOPED_TRACE(what);
    // The pass before has raised the counter to 1.
    ended = 0;
    auto& concat = open({"giro", "karte", "depot"});
    tick(0, 0);
    tick(0, 1);
    EXPECT_EQ(proceed_with_message(), expected("concatwin_errnoname"));
    leave(concat);
    process_events();
    EXPECT_TRUE(concat.concat_list().empty());
    EXPECT_FALSE(concat.proceed());
    EXPECT_FALSE(concat.get_visible());
    EXPECT_EQ(ended, 1);
  }
}

// The main window's opening waits for the window and refuses what the joining step would.
class ConcatFromMainWindowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    add_dataset("giro", "Girokonto", "session", {booking(2026, 1, 5, -10.0, "Brot", "Lebensmittel", "Lebenshaltung")});
    add_dataset("karte", "Girokonto", "session", {booking(2026, 1, 6, -3.0, "Kaffee", "Lebensmittel", "Lebenshaltung")});
    // Stored but not offered to the window below, so its name is refused through the main window's
    // knowledge of stored datasets.
    add_dataset("Langzeit_Girokonto", "Girokonto", "longterm", {});
    open_window();
  }
};

TEST_F(ConcatFromMainWindowTest, OpeningWaitsForTheChoiceAndReturnsIt) {
  std::vector<SeenMessage> seen;
  // open_concatwindow returns only after the window has ended, so the choice is made from an
  // answerer set up beforehand, which runs during that call.
  WindowAnswerer<ConcatWindow> choose([&](ConcatWindow& concat) {
    EXPECT_EQ(concat.get_transient_for(), window.get());
    concat.check_box(0, 0).set_active(true);
    concat.check_box(0, 1).set_active(true);
    // The first two names are refused with the same message, the second although SetUp adds no
    // dataset called that. The window stays open for the third, which is accepted and ends it.
    for (const std::string name : {"Langzeit_Girokonto", "Urlaube", "Beide"}) {
      concat.name_entry(0).set_text(name);
      seen.push_back(message_after([&] { concat.proceed_button().clicked(); }));
    }
  });
  const auto joins = window->open_concatwindow({"giro", "karte"});
  ASSERT_TRUE(choose.answered());
  EXPECT_EQ(joined(joins), Names{"Beide=giro+karte"});
  const SeenMessage taken{"Fehlerhafte Eingabe", "Sie haben einen Namen eingegeben, der bereits vergeben ist!"};
  EXPECT_EQ(seen, (std::vector<SeenMessage>{taken, taken, {"Erfolgreiche Verknüpfungsauwahl!", ""}}));
  EXPECT_TRUE(shown_windows<ConcatWindow>().empty());
}

// The choice is complete and would be accepted by the proceed button, yet cancelling has to return
// no join at all.
TEST_F(ConcatFromMainWindowTest, ACancelledChoiceReturnsNothing) {
  WindowAnswerer<ConcatWindow> cancel([](ConcatWindow& concat) {
    concat.check_box(0, 0).set_active(true);
    concat.check_box(0, 1).set_active(true);
    concat.name_entry(0).set_text("Beide");
    concat.cancel_button().clicked();
  });
  EXPECT_TRUE(window->open_concatwindow({"giro", "karte"}).empty());
  EXPECT_TRUE(cancel.answered());
}

}  // namespace
}  // namespace zuna::test
