/*
 * Follows bookings through the stages of a session: main categories are relinked by rule, datasets
 * are joined, accounts are saved into long-term datasets, and the session is cleared. The tests
 * store rules and datasets, call the DataPreparation step and compare the returned changes with
 * what the database then holds. The process type and account of a dataset decide whether it takes
 * part in a step, and its name decides whether a join may create it. The order of steps matters,
 * since only what was saved before the cleanup outlives it; the last test runs the whole chain.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/raw_table.hpp"
#include "prepare/preparation_error.hpp"
#include "preparation_fixture.hpp"
#include "storage/statement.hpp"

namespace zuna::prepare {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// The default language is that of the fixture's German preparation, so a rule has to name another
// language to be ignored by it.
storage::Categories rule(std::string category, std::string main_category, std::string language = "deu") {
  return {0, std::nullopt, std::move(category), std::move(main_category), false, std::move(language)};
}

// A missing main category becomes "<null>", which keeps it distinct from an empty one in
// comparisons.
std::vector<std::string> main_categories_of(const std::vector<storage::Account_data>& rows) {
  std::vector<std::string> mains;
  for (const auto& row : rows) mains.push_back(row.main_category.value_or("<null>"));
  return mains;
}

class ReassignMaincatsTest : public PreparationTest {};

TEST_F(ReassignMaincatsTest, RelinksToTheLastRuleOfEachCategoryLeavingBalancingRowsAlone) {
  // Two rules name "Supermarkt" and the later one, "Sonstiges", has to win. The rule for "Kino" is
  // English and must not touch German data.
  storage::add_categories(conn, {rule("Supermarkt", "Lebenshaltung"), rule("Supermarkt", "Sonstiges"),
                                 rule("Bargeld", "Bargeldabhebung"), rule("Kino", "Freizeit", "eng")});
  auto without_main = booking(date(2024, 2, 28), "Lidl", -5, "Supermarkt");
  // A booking without any main category has to be filled in by the rule as well.
  without_main.main_category.reset();
  add_dataset_with("giro.csv", "Girokonto",
                   {without_main, booking(date(2024, 3, 1), "Edeka", -20, "Supermarkt", "Vorgeschlagene\nKategorien"),
                    booking(date(2024, 3, 2), "Summe", 50, "Bargeld", "Bargeldzahlung\n(Haushaltsbuch)"),
                    booking(date(2024, 3, 3), "Automat", -50, "Bargeld", "Vorgeschlagene\nKategorien"),
                    booking(date(2024, 3, 4), "Kino", -9, "Kino", "Vorgeschlagene\nKategorien"),
                    booking(date(2024, 3, 5), "Unbekannt", -1, "Ohne Regel", "Sonstiges")});
  storage::Cashbook_data entry;
  entry.time1 = date(2024, 3, 6);
  entry.booking_text = "Markt";
  entry.category = "Supermarkt";
  entry.main_category = "Vorgeschlagene\nKategorien";
  storage::add_cashbook_data(conn, {entry});

  // The result is not a count of rows: four rows change here, namely Lidl, Edeka, Automat and the
  // cash book entry.
  EXPECT_EQ(prep.reassign_maincats(conn), 2u);

  // Newest first: "Unbekannt" has no rule and "Kino" only an English one, so both keep their
  // value. "Automat" follows the rule for "Bargeld", while "Summe" has the same category but keeps
  // its main category for cash payments. Edeka and Lidl come last, both relinked to "Sonstiges".
  EXPECT_THAT(main_categories_of(storage::get_cleaned_data(conn, "giro.csv")),
              ElementsAre("Sonstiges", "Vorgeschlagene\nKategorien", "Bargeldabhebung",
                          "Bargeldzahlung\n(Haushaltsbuch)", "Sonstiges", "Sonstiges"));
  EXPECT_EQ(storage::get_cashbook_data(conn).front().main_category, "Sonstiges");
}

class ConcatterTest : public PreparationTest {};

TEST_F(ConcatterTest, TheJoinedDatasetTakesTheCommonAccountOrTheNotAssignedLabel) {
  add_dataset_with("giro1.csv", "Girokonto", {booking(date(2024, 1, 5), "Miete", -800)});
  add_dataset_with("giro2.csv", "Girokonto", {booking(date(2024, 2, 5), "Miete", -800)});
  add_dataset_with("karte.csv", "Kreditkarte", {booking(date(2024, 1, 9), "Tanken", -60)});
  add_dataset_with("Urlaube", "Urlaube", {booking(date(2024, 7, 1), "Hotel", -300)}, "session_holiday");
  add_dataset_with("Langzeit_Urlaube", "Urlaube", {booking(date(2023, 7, 1), "Zelt", -90)}, "longterm_holiday");
  // These two have no account at all, which is a different start from two accounts that disagree,
  // but leads to the same label.
  add_dataset("ohne.csv", std::nullopt);
  add_dataset("auch_ohne.csv", std::nullopt);
  struct Case {
    DataPreparation::Join join;
    std::string account;
    std::string process_type;
  };
  // Sources that agree on an account pass it on, and sources that differ or have none give the
  // not-assigned label. Two holiday datasets, one of the session and one saved, give a holiday
  // dataset of the session.
  const Case cases[] = {
      {{"Alles", {"giro1.csv", "karte.csv"}}, "Nicht zugeordnet", "session"},
      {{"Giro gesamt", {"giro1.csv", "giro2.csv"}}, "Girokonto", "session"},
      {{"Alle Urlaube", {"Urlaube", "Langzeit_Urlaube"}}, "Urlaube", "session_holiday"},
      {{"Ohne Konto", {"ohne.csv", "auch_ohne.csv"}}, "Nicht zugeordnet", "session"},
  };
  std::vector<DataPreparation::Join> joins;
  for (const auto& c : cases) joins.push_back(c.join);

  const auto changes = prep.concatter(conn, joins);

  ASSERT_EQ(changes.size(), std::size(cases));
  // Changes come back in the order of the joins, so one index serves both lists.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.join.name);
    EXPECT_EQ(changes[i].name, c.join.name);
    EXPECT_TRUE(changes[i].created);
    const auto record = storage::get_datafile(conn, c.join.name);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->account_name, c.account);
    EXPECT_EQ(record->process_type, c.process_type);
    EXPECT_EQ(record->rawdata_table, std::nullopt);
  }
  // The two rents are of different months and therefore two bookings, although text and amount are
  // equal.
  EXPECT_THAT(texts_of("Giro gesamt"), ElementsAre("Miete", "Miete"));
  EXPECT_THAT(texts_of("Alle Urlaube"), ElementsAre("Hotel", "Zelt"));
}

TEST_F(ConcatterTest, BookingsIdenticalInSeveralDatasetsAreStoredOnceNewestFirst) {
  const auto shared = booking(date(2024, 1, 15), "Strom", -70);
  add_dataset_with("a.csv", "Girokonto", {booking(date(2024, 1, 1), "Alt", -1), shared});
  add_dataset_with("b.csv", "Girokonto", {shared, booking(date(2024, 2, 1), "Neu", -2)});

  const auto changes = prep.concatter(conn, {{"Beide", {"a.csv", "b.csv"}}});

  // Four rows are stored in the sources, and the one they share is taken once.
  EXPECT_EQ(changes.front().added, 3u);
  EXPECT_THAT(texts_of("Beide"), ElementsAre("Neu", "Strom", "Alt"));
  // Joining copies: the source keeps its own row of the shared booking.
  EXPECT_THAT(texts_of("a.csv"), ElementsAre("Strom", "Alt"));
}

TEST_F(ConcatterTest, APurchaseMadeTwiceStaysTwiceWhereOneDatasetHoldsItTwice) {
  const auto coffee = booking(date(2024, 1, 15), "Bäckerei", -8.88);
  // The coffee is held twice here and once in b.csv. The result takes the larger count, 2, rather
  // than the sum, 3, or a single copy; with one rent that makes 3 rows.
  add_dataset_with("a.csv", "Girokonto", {coffee, coffee, booking(date(2024, 1, 20), "Miete", -800)});
  add_dataset_with("b.csv", "Girokonto", {coffee, booking(date(2024, 1, 20), "Miete", -800)});

  // The reversed join shows that the larger count wins whichever dataset is read first.
  const auto changes = prep.concatter(conn, {{"Beide", {"a.csv", "b.csv"}}, {"Umgekehrt", {"b.csv", "a.csv"}}});

  EXPECT_EQ(changes.front().added, 3u);
  EXPECT_THAT(texts_of("Beide"), ElementsAre("Miete", "Bäckerei", "Bäckerei"));
  EXPECT_THAT(texts_of("Umgekehrt"), ElementsAre("Miete", "Bäckerei", "Bäckerei"));
}

TEST_F(ConcatterTest, RefusesJoinsThatWouldMixIntoOtherDatasetsAndStoresNoneOfTheList) {
  add_dataset_with("giro.csv", "Girokonto", {booking(date(2024, 1, 5), "Miete", -800)});
  add_dataset_with("karte.csv", "Kreditkarte", {booking(date(2024, 1, 9), "Tanken", -60)});
  add_dataset_with("Langzeit_Girokonto", "Girokonto", {booking(date(2023, 1, 5), "Miete", -790)}, "longterm");
  add_dataset("Haushaltsbuch.xlsx", std::nullopt, "cashbook");
  // Goes first in each list, so a join stored before the faulty one was noticed would show up as
  // an extra dataset name.
  const DataPreparation::Join valid{"Neu", {"giro.csv", "karte.csv"}};
  struct Case {
    const char* what;
    DataPreparation::Join join;
  };
  // "Urlaube" and "Sparcents" are refused although no such dataset is stored yet, because those
  // names belong to derived datasets. "Neu" clashes only with the valid join in the same list.
  // Naming giro.csv twice counts as one source, which is too few for a join.
  const Case cases[] = {
      {"empty name", {"", {"giro.csv", "karte.csv"}}},
      {"name of a stored dataset", {"giro.csv", {"giro.csv", "karte.csv"}}},
      {"name of a saved dataset", {"Langzeit_Girokonto", {"giro.csv", "karte.csv"}}},
      {"long-term prefix", {"Langzeit_Kreditkarte", {"giro.csv", "karte.csv"}}},
      {"holiday dataset name", {"Urlaube", {"giro.csv", "karte.csv"}}},
      {"roundies dataset name", {"Sparcents", {"giro.csv", "karte.csv"}}},
      {"name given twice", {"Neu", {"giro.csv", "Langzeit_Girokonto"}}},
      {"one dataset", {"Solo", {"giro.csv", "giro.csv"}}},
      {"unknown dataset", {"Fehlt", {"giro.csv", "weg.csv"}}},
      {"cash book", {"Bar", {"giro.csv", "Haushaltsbuch.xlsx"}}},
  };
  const auto names_before = dataset_names();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The check alone has to refuse the same lists as the join itself, without storing anything.
    EXPECT_THROW(prep.check_joins(conn, {valid, c.join}), PreparationError);
    EXPECT_THROW(prep.concatter(conn, {valid, c.join}), PreparationError);
    EXPECT_EQ(dataset_names(), names_before);
  }
  // The valid join passes on its own, so the refusals above are due to the second entry.
  EXPECT_NO_THROW(prep.check_joins(conn, {valid}));
}

class UpdateLongtermTest : public PreparationTest {};

TEST_F(UpdateLongtermTest, OverlappingSessionDatasetsGiveOneLongtermDatasetWithEachBookingOnce) {
  add_dataset_with("jan_feb.csv", "Girokonto",
                   {booking(date(2024, 1, 10), "Januar", -10), booking(date(2024, 2, 10), "Februar", -20)});
  // Another category and another value date still leave this the same booking for the long-term
  // data, unlike in bundle_holiday, where the value date separates bookings. Four session rows
  // therefore give three saved ones.
  auto recategorised = booking(date(2024, 2, 10), "Februar", -20, "Haushalt");
  recategorised.time2 = date(2024, 2, 12);
  add_dataset_with("feb_mar.csv", "Girokonto", {recategorised, booking(date(2024, 3, 10), "März", -30)});

  const auto changes = prep.update_longterm(conn);

  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes.front().name, "Langzeit_Girokonto");
  EXPECT_TRUE(changes.front().created);
  EXPECT_EQ(changes.front().added, 3u);
  const auto record = storage::get_datafile(conn, "Langzeit_Girokonto");
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->account_name, "Girokonto");
  EXPECT_EQ(record->process_type, "longterm");
  EXPECT_EQ(record->rawdata_table, std::nullopt);
  // Index 1 is the February booking, which the two session datasets hold in different versions.
  const auto rows = storage::get_cleaned_data(conn, "Langzeit_Girokonto");
  EXPECT_THAT(texts_of("Langzeit_Girokonto"), ElementsAre("März", "Februar", "Januar"));
  EXPECT_EQ(rows[1].category, "Haushalt");  // the last in collection order stays
  EXPECT_EQ(rows[1].time2, date(2024, 2, 12));
}

TEST_F(UpdateLongtermTest, OnlyAssignedAccountDatasetsTakePartEachInItsOwnLongtermDataset) {
  add_dataset_with("giro.csv", "Girokonto", {booking(date(2024, 1, 10), "Giro", -10)});
  // The not-assigned label is treated like a missing account, so this dataset is skipped just as
  // ohne.csv is.
  add_dataset_with("fremd.csv", "Nicht zugeordnet", {booking(date(2024, 1, 11), "Fremd", -10)});
  add_dataset_with("Urlaube", "Urlaube", {booking(date(2024, 1, 12), "Hotel", -10)}, "session_holiday");
  add_dataset_with("Sparcents", "Sparcents", {booking(date(2024, 1, 13), "Rund", -10)}, "roundies");
  // Has a proper account and is skipped all the same, because of its process type.
  add_dataset_with("Haushaltsbuch.xlsx", "Girokonto", {booking(date(2024, 1, 14), "Bar", -10)}, "cashbook");
  add_dataset_with("ohne.csv", std::nullopt, {booking(date(2024, 1, 15), "Ohne", -10)});

  const auto changes = prep.update_longterm(conn);

  // Only the account dataset and the holiday dataset remain of the six, and the latter keeps its
  // kind as "longterm_holiday".
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(storage::get_datafile(conn, "Langzeit_Urlaube")->process_type, "longterm_holiday");
  EXPECT_THAT(texts_of("Langzeit_Girokonto"), ElementsAre("Giro"));
  EXPECT_THAT(texts_of("Langzeit_Urlaube"), ElementsAre("Hotel"));
  EXPECT_EQ(storage::get_datafile(conn, "Langzeit_Nicht zugeordnet"), std::nullopt);
}

// Each case is an account of its own: its saved rows, then its session datasets.
TEST_F(UpdateLongtermTest, EachBookingIsSavedAsOftenAsTheDatasetHoldingMostOfItHoldsIt) {
  // Every coffee has the same day, text and amount; the cases vary only the category and the value
  // date.
  const auto coffee = [](std::string category = "Lebensmittel") {
    return booking(date(2024, 1, 15), "Bäckerei", -8.88, std::move(category));
  };
  const auto rent = booking(date(2024, 1, 1), "Miete", -800);
  auto coffee_valued_later = coffee();
  coffee_valued_later.time2 = date(2024, 1, 16);
  // The account text also describes the case: it forms the dataset names and labels the trace.
  struct Case {
    std::string account;
    std::vector<storage::Account_data> saved;
    std::vector<std::vector<storage::Account_data>> sessions;
    std::size_t added;
    std::vector<std::string> expected;  // text/category/day of the value date of each saved row
  };
  const std::string coffee_15 = "Bäckerei/Lebensmittel/15";
  const std::string rent_1 = "Miete/Lebensmittel/1";
  // For each booking the target is the highest count in any single dataset, saved or session, and
  // only the shortfall is added. With one coffee in the first statement and two in the second, two
  // are saved, which with the rent makes 3. In the last case one coffee is saved and the session
  // holds two; the exact match is paired with the saved row, so the one valued on the 16th is
  // added, even though it is listed first.
  const Case cases[] = {
      {"twice in one statement", {}, {{coffee(), coffee(), rent}}, 3, {coffee_15, coffee_15, rent_1}},
      {"overlapping statements", {}, {{coffee(), rent}, {coffee()}}, 2, {coffee_15, rent_1}},
      {"twice in the second statement", {}, {{coffee(), rent}, {coffee(), coffee()}}, 3, {coffee_15, coffee_15, rent_1}},
      {"saved once, now twice", {coffee()}, {{coffee(), coffee()}}, 1, {coffee_15, coffee_15}},
      {"saved twice, now once", {coffee(), coffee()}, {{coffee()}}, 0, {coffee_15, coffee_15}},
      {"saved, now recategorised", {coffee()}, {{coffee("Café")}}, 0, {coffee_15}},
      {"the missing one is added", {coffee()}, {{coffee_valued_later, coffee()}}, 1,
       {coffee_15, "Bäckerei/Lebensmittel/16"}},
  };
  for (const auto& c : cases) {
    // Without saved rows no long-term dataset is prepared, which leaves its creation to
    // update_longterm.
    if (!c.saved.empty()) add_dataset_with("Langzeit_" + c.account, c.account, c.saved, "longterm");
    for (std::size_t i = 0; i < c.sessions.size(); ++i)
      add_dataset_with(c.account + std::to_string(i) + ".csv", c.account, c.sessions[i]);
  }

  const auto changes = prep.update_longterm(conn);
  // Runs on unchanged sessions, so nothing may be added: rows saved by the first run have to be
  // recognised, repeated ones included.
  const auto again = prep.update_longterm(conn);

  ASSERT_EQ(changes.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.account);
    EXPECT_EQ(changes[i].name, "Langzeit_" + c.account);
    EXPECT_EQ(changes[i].added, c.added);
    // An account with nothing new still has its entry in the result, at the same position.
    EXPECT_EQ(again[i].added, 0u);
    std::vector<std::string> saved;
    for (const auto& row : storage::get_cleaned_data(conn, "Langzeit_" + c.account)) {
      // All value dates in the cases are in January 2024, so the day alone identifies them.
      saved.push_back(row.booking_text.value_or("") + "/" + row.category.value_or("") + "/" +
                      std::to_string(static_cast<unsigned>(std::chrono::year_month_day(*row.time2).day())));
    }
    // Both lists are sorted because the order of rows from the same day is not what is tested;
    // repeated entries still have to match in number.
    std::sort(saved.begin(), saved.end());
    auto expected = c.expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(saved, expected);
  }
}

TEST_F(UpdateLongtermTest, ALaterSessionExtendsTheSavedDatasetWithoutChangingItsRows) {
  add_dataset_with("Langzeit_Girokonto", "Girokonto",
                   {booking(date(2023, 12, 10), "Dezember", -10), booking(date(2024, 1, 10), "Januar", -10)},
                   "longterm");
  // January is saved already and comes back under another category, so February is the only row to
  // add.
  add_dataset_with("jan_feb.csv", "Girokonto",
                   {booking(date(2024, 1, 10), "Januar", -10, "Neu"), booking(date(2024, 2, 10), "Februar", -20)});

  const auto changes = prep.update_longterm(conn);
  const auto again = prep.update_longterm(conn);

  EXPECT_FALSE(changes.front().created);
  EXPECT_EQ(again.front().added, 0u);
  std::vector<std::string> categories;
  for (const auto& row : storage::get_cleaned_data(conn, "Langzeit_Girokonto"))
    categories.push_back(row.booking_text.value_or("") + "/" + row.category.value_or(""));
  // The saved row of January keeps its category; the changed one is no further booking.
  EXPECT_THAT(categories, UnorderedElementsAre("Februar/Lebensmittel", "Januar/Lebensmittel", "Dezember/Lebensmittel"));
}

TEST_F(UpdateLongtermTest, EnglishUsesItsPrefix) {
  const DataPreparation english("eng", dictionary.lang_eng);
  add_dataset_with("current.csv", "Current", {booking(date(2024, 1, 10), "Rent", -10)});
  // The not-assigned label depends on the language too; were it not recognised in English, there
  // would be two changes.
  add_dataset_with("other.csv", "Not assigned", {booking(date(2024, 1, 10), "Other", -10)});
  EXPECT_EQ(english.update_longterm(conn).size(), 1u);
  EXPECT_THAT(texts_of("Long-term_Current"), ElementsAre("Rent"));
}

class SessionCleanupTest : public PreparationTest {
 protected:
  // Meant for queries that yield a row, such as a count: it steps once and reads the first column
  // without looking at what step returned.
  std::int64_t scalar(const std::string& sql) {
    storage::Statement st(conn, sql);
    st.step();
    return st.column_int(0);
  }
  // The type filter keeps a view of the same name from counting as a table.
  bool table_exists(const std::string& name) {
    return scalar("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = '" + name + "'") == 1;
  }
};

TEST_F(SessionCleanupTest, LeavesOnlyTheSavedDatasetsWithAllTheirBookings) {
  core::RawTable raw;
  raw.columns = {"Buchungstag", "Betrag"};
  raw.rows = {{std::string("01.03.2024"), -12.5}};
  storage::store_rawdata(conn, "giro_raw", raw);
  storage::add_categories(conn, {rule("Supermarkt", "Lebenshaltung")});
  storage::write_csv_training_data_to_db(conn, {{0, "Lastschrift Edeka", "Supermarkt", "deu"}});
  add_dataset_with("Langzeit_Girokonto", "Girokonto", {booking(date(2024, 1, 1), "Saved", -1)}, "longterm");
  add_dataset_with("Langzeit_Urlaube", "Urlaube", {booking(date(2024, 1, 2), "Trip", -1)}, "longterm_holiday");
  // Looks saved by its prefix and process type, but its account is the not-assigned label, so the
  // cleanup has to remove it.
  add_dataset_with("Langzeit_Altkonto", "Nicht zugeordnet", {booking(date(2024, 1, 3), "Old", -1)}, "longterm");
  // Refers to the raw table stored above, which has to be dropped together with this dataset.
  const auto giro = add_dataset("giro.csv", "Girokonto", "session", "giro_raw");
  storage::Account_data giro_row = booking(date(2024, 3, 1), "Session", -1);
  // Set by hand because add_dataset_with takes no raw table and so could not be used for this
  // dataset.
  giro_row.datafile_id = giro;
  storage::add_cleaned_data(conn, {giro_row});
  add_dataset_with("Urlaube", "Urlaube", {booking(date(2024, 3, 2), "Hotel", -1)}, "session_holiday");
  // The rows of the cash book and of the roundies are stored apart from the cleaned bookings, so
  // the cleanup has to clear them separately.
  add_dataset("Haushaltsbuch.xlsx", std::nullopt, "cashbook");
  storage::Cashbook_data entry;
  entry.booking_text = "Markt";
  storage::add_cashbook_data(conn, {entry});
  add_dataset("Sparcents", "Sparcents", "roundies");
  storage::Roundies_data roundie;
  roundie.booking_text = "Bäcker";
  storage::add_roundies_data(conn, {roundie});

  const auto removed = prep.delete_session_data(conn);

  // Names come in the order the datasets were stored, which puts "Langzeit_Altkonto" ahead of the
  // session files.
  EXPECT_THAT(removed, ElementsAre("Langzeit_Altkonto", "giro.csv", "Urlaube", "Haushaltsbuch.xlsx", "Sparcents"));
  EXPECT_THAT(dataset_names(), ElementsAre("Langzeit_Girokonto", "Langzeit_Urlaube"));
  EXPECT_THAT(texts_of("Langzeit_Girokonto"), ElementsAre("Saved"));
  EXPECT_THAT(texts_of("Langzeit_Urlaube"), ElementsAre("Trip"));
  // Counts the whole table, so rows left behind by a removed dataset would be noticed even though
  // no name leads to them any more.
  EXPECT_EQ(scalar("SELECT count(*) FROM cleaned_data"), 2);
  EXPECT_FALSE(table_exists("giro_raw"));
  EXPECT_THAT(storage::get_cashbook_data(conn), IsEmpty());
  EXPECT_THAT(storage::get_roundies_data(conn), IsEmpty());
  // Rules and training data are no session data and have to survive the cleanup.
  EXPECT_EQ(storage::get_categories(conn, "deu").size(), 1u);
  EXPECT_EQ(storage::get_training_data(conn, "deu").size(), 1u);
}

TEST_F(SessionCleanupTest, ARawTableThatCannotBeDroppedDoesNotStopTheCleanup) {
  conn.execute("CREATE VIEW stuck_raw AS SELECT 1");  // DROP TABLE refuses a view
  // Stored before giro.csv, so the failed drop comes first and the removal of giro.csv shows that
  // the cleanup went on.
  add_dataset("broken.csv", "Girokonto", "session", "stuck_raw");
  add_dataset_with("giro.csv", "Girokonto", {booking(date(2024, 3, 1), "Session", -1)});

  EXPECT_THAT(prep.delete_session_data(conn), ElementsAre("broken.csv", "giro.csv"));
  EXPECT_THAT(dataset_names(), IsEmpty());
  EXPECT_EQ(scalar("SELECT count(*) FROM cleaned_data"), 0);
}

// A whole session: import, analysis, close; the next session starts with the saved data alone.
TEST_F(SessionCleanupTest, ASessionLeavesItsAccountsInTheSavedDataForTheNext) {
  add_dataset_with("giro.csv", "Girokonto",
                   {booking(date(2024, 3, 1), "Gehalt", 2000, "Gehalt"), booking(date(2024, 3, 5), "Automat", -100, "Bargeld"),
                    booking(date(2024, 3, 9), "Hotel", -300, "Urlaub in\nRom", "Urlaub &\nReisen")});
  storage::Cashbook_data entry;
  entry.time1 = date(2024, 3, 6);
  entry.time2 = date(2024, 3, 6);
  entry.month = date(2024, 3, 1);
  entry.booking_text = "Bäcker";
  entry.booking_value = -30;
  entry.category = "Lebensmittel";
  entry.main_category = "Lebenshaltung";
  // Account and cash category match the withdrawal of 5 March in giro.csv, the booking that this
  // cash expense belongs to.
  entry.account_to_credit = "Girokonto";
  entry.cash_category = "Bargeld";
  storage::add_cashbook_data(conn, {entry});
  add_dataset("Haushaltsbuch.xlsx", std::nullopt, "cashbook");

  // The cash book and holiday steps have to run before update_longterm, because it saves only what
  // the session datasets hold by then. The deletion comes last, as it removes those datasets.
  prep.reassign_maincats(conn);
  prep.cashbook_calculation(conn, false);
  prep.bundle_holiday(conn, false);
  prep.roundies_calculation(conn, false);
  prep.update_longterm(conn);
  prep.delete_session_data(conn);

  EXPECT_THAT(dataset_names(), ElementsAre("Langzeit_Girokonto", "Langzeit_Urlaube"));
  // Besides the three imported bookings, the cash expense and its balancing sum have reached the
  // saved account.
  EXPECT_THAT(texts_of("Langzeit_Girokonto"),
              ElementsAre("Hotel", "Bäcker", "Summe der berücksichtigten Haushaltsbuchkosten in der Periode",
                          "Automat", "Gehalt"));
  // Bundling copies, so the hotel is saved under its account and under the holidays.
  EXPECT_THAT(texts_of("Langzeit_Urlaube"), ElementsAre("Hotel"));
}

}  // namespace
}  // namespace zuna::prepare
