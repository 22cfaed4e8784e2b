/*
 * Exercises the storage functions against a real database file: datasets, bookings, cashbook,
 * roundies, categories, training texts and raw tables. Each test gets a new folder and a
 * connection with the tables created, fills them through the public functions and reads back
 * through them, or with plain SQL where the stored form matters. Much of it concerns adding
 * bookings: which incoming rows count as already stored, and that a failed add leaves nothing
 * behind. Bookings and cashbook entries are read back newest first, so expected lists run against
 * the calendar. Failures are provoked by a trigger that refuses inserts.
 */
#include "storage/database.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "storage/date_encoding.hpp"
#include "storage/statement.hpp"
#include "storage/storage_error.hpp"
#include "storage/transaction.hpp"
#include "support/temp_dir.hpp"

namespace zuna::storage {
namespace {

using namespace std::chrono;
using ::testing::ElementsAre;

// Fills in what a test seldom cares about: the second date equals the first, the kind is
// "Lastschrift", and month is the first day of the booking's month, so 3 May 2024 gives 1 May
// 2024. Tests change single fields afterwards.
Account_data booking(sys_days day, std::string text, double value, std::int64_t datafile_id,
                     std::string category = "Lebensmittel", std::string main_category = "Lebenshaltung") {
  Account_data row;
  row.time1 = day;
  row.time2 = day;
  row.month = sys_days(year_month_day(day).year() / year_month_day(day).month() / 1);
  row.act = "Lastschrift";
  row.booking_text = std::move(text);
  row.booking_value = value;
  row.category = std::move(category);
  row.main_category = std::move(main_category);
  row.datafile_id = datafile_id;
  return row;
}

// Like booking, but without a dataset id, because the cashbook has a table of its own.
Cashbook_data cash_entry(sys_days day, std::string text, double value, std::string category,
                         std::string main_category) {
  Cashbook_data row;
  row.time1 = day;
  row.time2 = day;
  row.month = sys_days(year_month_day(day).year() / year_month_day(day).month() / 1);
  row.act = "Bargeldzahlung\n(Haushaltsbuch)";
  row.booking_text = std::move(text);
  row.booking_value = value;
  row.category = std::move(category);
  row.main_category = std::move(main_category);
  row.account_to_credit = "Giro";
  row.cash_category = "Bar";
  return row;
}

class DatabaseTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  // Stands after dir, which supplies its path and, being destroyed later, outlives the connection.
  Connection conn{dir.path() / "zuna.db", PassPhrase("0123456789abcdef")};

  void SetUp() override { create_tables(conn); }

  // Takes the first column of the first row, so it suits queries that return a single number.
  std::int64_t scalar(const std::string& sql) {
    Statement st(conn, sql);
    st.step();
    return st.column_int(0);
  }

  std::int64_t add_session(const std::string& name, const std::string& account = "Giro") {
    // The 0 is a placeholder; the id that counts is the one add_datafile returns.
    return add_datafile(conn, Datafile{0, name, account, std::nullopt, "session"});
  }

  // Keeps the order of get_cleaned_data and shows a missing text as "<null>", so that a row
  // without text is still visible in a list.
  std::vector<std::string> texts_of(const std::string& filename) {
    std::vector<std::string> texts;
    for (const auto& row : get_cleaned_data(conn, filename)) texts.push_back(row.booking_text.value_or("<null>"));
    return texts;
  }

  void refuse_inserts_into(const std::string& table) {
    // RAISE(ABORT) fails the insert and with it the storage call, which lets a test reach the
    // middle of an operation. The trigger stays in place for the rest of the test.
    conn.execute("CREATE TRIGGER refuse BEFORE INSERT ON " + table + " BEGIN SELECT RAISE(ABORT, 'refused'); END");
  }
};

TEST_F(DatabaseTest, CreatesTheSevenTablesInOrderAndIsHarmlessTwice) {
  // The second call, after the one in SetUp; it must neither fail nor create further tables.
  create_tables(conn);
  std::vector<std::string> tables;
  // Ordering by rowid lists the tables in the order they were created.
  Statement st(conn, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid");
  while (st.step()) tables.push_back(st.column_text(0));
  EXPECT_THAT(tables, ElementsAre("datafiles", "cleaned_data", "cleaned_data_temp", "roundies_data", "cashbook_data",
                                  "categories", "machine_trainingdata"));
}

TEST_F(DatabaseTest, DatafilesAreFoundByNameAndListedById) {
  // An unknown name gives an empty result, not an error.
  EXPECT_EQ(get_datafile(conn, "umsatz.csv"), std::nullopt);
  const auto first = add_session("umsatz.csv");
  const auto second = add_datafile(conn, Datafile{0, "Haushaltsbuch", std::nullopt, std::nullopt, "cashbook"});
  EXPECT_GT(second, first);

  const auto found = get_datafile(conn, "umsatz.csv");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->id, first);
  EXPECT_EQ(found->account_name, "Giro");
  EXPECT_EQ(found->rawdata_table, std::nullopt);

  const auto all = get_all_datafiles(conn);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].id, first);
  // The account was stored as a missing value and must not come back as an empty string.
  EXPECT_EQ(all[1].account_name, std::nullopt);
  EXPECT_EQ(all[1].process_type, "cashbook");
}

TEST_F(DatabaseTest, AddingTheSameBookingsTwiceStoresThemOnlyTheFirstTime) {
  const auto id = add_session("umsatz.csv");
  // Two of the three rows are equal. All three are stored at first, since a statement may hold a
  // booking twice; the second time each is accounted for and nothing is added.
  const std::vector<Account_data> rows = {booking(sys_days(2024y / May / 3), "REWE", -23.5, id),
                                          booking(sys_days(2024y / May / 1), "Miete", -800, id),
                                          booking(sys_days(2024y / May / 3), "REWE", -23.5, id)};
  EXPECT_EQ(add_cleaned_data(conn, rows), 3u);
  EXPECT_EQ(add_cleaned_data(conn, rows), 0u);

  EXPECT_EQ(scalar("SELECT count(*) FROM cleaned_data"), 3);
  // The scratch table has to be empty again after an add.
  EXPECT_EQ(scalar("SELECT count(*) FROM cleaned_data_temp"), 0);
  // New rows get their ids in the order of the nine columns, time1 first.
  EXPECT_THAT(texts_of("umsatz.csv"), ElementsAre("REWE", "REWE", "Miete"));
  // Miete is second in the input but dated 1 May, before both REWE rows, so it gets the smallest
  // id.
  EXPECT_EQ(scalar("SELECT min(id) FROM cleaned_data WHERE booking_text = 'Miete'"),
            scalar("SELECT min(id) FROM cleaned_data"));
}

// A booking is known by its dates, kind, text, amount and dataset; its categories do not count,
// and each booking counts as often as a statement holds it.
TEST_F(DatabaseTest, NewBookingsAreThoseTheStoredOnesDoNotAccountFor) {
  const auto day = sys_days(2024y / May / 3);
  const auto coffee = [&](std::int64_t id) { return booking(day, "Bäckerei 8,88", -8.88, id); };
  // Works on a copy, so each case varies one booking without touching the others.
  const auto with = [](Account_data row, auto change) {
    change(row);
    return row;
  };
  // Indexes into the ids array in the loop below, not database ids; in_datasets swaps them for
  // real ones.
  constexpr std::int64_t THIS = 0;
  constexpr std::int64_t OTHER = 1;
  struct Case {
    const char* what;
    std::vector<Account_data> stored;
    std::vector<Account_data> incoming;
    std::size_t added;
  };
  // Added is the incoming count of a booking less its stored count, but at least zero. For "a
  // third one" that is 3 - 2 = 1, for "fewer than stored" 1 - 2 gives 0. The last case has one
  // stored and two incoming rows with the same gaps, so 1 is added; as NULL = NULL is not true in
  // SQL, a plain comparison of columns would add both.
  const Case cases[] = {
      {"the same statement again", {coffee(THIS), booking(day, "Miete", -800, THIS)},
       {booking(day, "Miete", -800, THIS), coffee(THIS)}, 0},
      {"a purchase made twice", {}, {coffee(THIS), coffee(THIS)}, 2},
      {"a statement holding it twice, again", {coffee(THIS), coffee(THIS)}, {coffee(THIS), coffee(THIS)}, 0},
      {"a third one", {coffee(THIS), coffee(THIS)}, {coffee(THIS), coffee(THIS), coffee(THIS)}, 1},
      {"fewer than stored", {coffee(THIS), coffee(THIS)}, {coffee(THIS)}, 0},
      {"an overlapping statement", {coffee(THIS), booking(day, "Miete", -800, THIS)},
       {booking(day, "Miete", -800, THIS), booking(day, "Strom", -70, THIS)}, 1},
      {"another category", {coffee(THIS)}, {with(coffee(THIS), [](auto& r) { r.category = "Café"; })}, 0},
      {"another main category", {coffee(THIS)}, {with(coffee(THIS), [](auto& r) { r.main_category.reset(); })}, 0},
      {"another value date", {coffee(THIS)}, {with(coffee(THIS), [](auto& r) { r.time2 = *r.time2 + days(1); })}, 1},
      {"another kind", {coffee(THIS)}, {with(coffee(THIS), [](auto& r) { r.act = "Kartenzahlung"; })}, 1},
      {"another month", {coffee(THIS)}, {with(coffee(THIS), [](auto& r) { r.month.reset(); })}, 1},
      {"another amount", {coffee(THIS)}, {with(coffee(THIS), [](auto& r) { r.booking_value = -8.89; })}, 1},
      {"another text", {coffee(THIS)}, {with(coffee(THIS), [](auto& r) { r.booking_text = "Bäckerei"; })}, 1},
      {"another dataset", {coffee(OTHER)}, {coffee(THIS)}, 1},
      {"missing values equal missing values",
       {with(coffee(THIS), [](auto& r) { r.time2.reset(); r.act.reset(); r.booking_value.reset(); })},
       {with(coffee(THIS), [](auto& r) { r.time2.reset(); r.act.reset(); r.booking_value.reset(); }),
        with(coffee(THIS), [](auto& r) { r.time2.reset(); r.act.reset(); r.booking_value.reset(); })}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case gets two datasets of its own, so rows left by earlier cases in the shared
    // database cannot match.
    const std::int64_t ids[] = {add_session(std::string(c.what) + ".csv"),
                                add_session(std::string(c.what) + "-2.csv")};
    // Takes the rows by value, so the table of cases keeps its 0 and 1, which the count of stored
    // rows below relies on.
    auto in_datasets = [&](std::vector<Account_data> rows) {
      for (auto& row : rows) row.datafile_id = ids[*row.datafile_id];
      return rows;
    };
    add_cleaned_data(conn, in_datasets(c.stored));
    EXPECT_EQ(add_cleaned_data(conn, in_datasets(c.incoming)), c.added);
    const auto stored_here =
        std::count_if(c.stored.begin(), c.stored.end(), [&](const auto& r) { return r.datafile_id == THIS; });
    // For "another dataset" no stored row belongs to this file, so 0 + 1 = 1 is expected; for "a
    // third one" it is 2 + 1 = 3.
    EXPECT_EQ(get_cleaned_data(conn, std::string(c.what) + ".csv").size(), stored_here + c.added);
  }
}

// Of a key with rows to add, the stored rows take those that equal them in the categories too.
TEST_F(DatabaseTest, TheRowsAddedForAKeyAreThoseNoStoredRowMatches) {
  const auto id = add_session("umsatz.csv");
  const auto day = sys_days(2024y / May / 3);
  add_cleaned_data(conn, {booking(day, "REWE", -23.5, id, "Lebensmittel")});
  // Both rows share one key and one is stored already, so one is added. The stored Lebensmittel
  // row accounts for its equal, and Drogerie goes in although it comes first in the input.
  EXPECT_EQ(add_cleaned_data(conn, {booking(day, "REWE", -23.5, id, "Drogerie"),
                                    booking(day, "REWE", -23.5, id, "Lebensmittel")}),
            1u);
  std::vector<std::string> categories;
  for (const auto& row : get_cleaned_data(conn, "umsatz.csv")) categories.push_back(row.category.value_or("<null>"));
  // Equal dates keep their stored order, so the older row stays in front.
  EXPECT_THAT(categories, ElementsAre("Lebensmittel", "Drogerie"));
}

TEST_F(DatabaseTest, ABookingWhoseCategoryChangedIsNotStoredAgainOnReimport) {
  const auto id = add_session("umsatz.csv");
  const auto row = booking(sys_days(2024y / May / 3), "REWE", -23.5, id);
  add_cleaned_data(conn, {row});
  const auto stored = get_cleaned_data(conn, "umsatz.csv").at(0);
  // Stands for a user's correction, made on the row with this id. The category is not part of what
  // identifies a booking, so the reimport finds it stored and the correction survives.
  change_cats_data(conn, "session", "Restaurant", "Freizeit", stored.id);
  EXPECT_EQ(add_cleaned_data(conn, {row}), 0u);
  EXPECT_EQ(scalar("SELECT count(*) FROM cleaned_data"), 1);
  EXPECT_EQ(get_cleaned_data(conn, "umsatz.csv").at(0).category, "Restaurant");
}

TEST_F(DatabaseTest, EqualBookingsOfDifferentDatasetsAreBothKept) {
  const auto a = add_session("a.csv");
  const auto b = add_session("b.csv");
  // The two rows differ in nothing but the dataset, which is part of what identifies a booking.
  add_cleaned_data(conn, {booking(sys_days(2024y / May / 3), "REWE", -23.5, a)});
  add_cleaned_data(conn, {booking(sys_days(2024y / May / 3), "REWE", -23.5, b)});
  EXPECT_EQ(scalar("SELECT count(*) FROM cleaned_data"), 2);
}

TEST_F(DatabaseTest, AFailedAddLeavesBookingsAndScratchTableAsTheyWere) {
  const auto id = add_session("umsatz.csv");
  add_cleaned_data(conn, {booking(sys_days(2024y / May / 1), "Miete", -800, id)});
  // The trigger guards cleaned_data alone, so rows can still enter the scratch table before the
  // add fails; its count of 0 below shows that they were taken out again.
  refuse_inserts_into("cleaned_data");
  EXPECT_THROW(add_cleaned_data(conn, {booking(sys_days(2024y / May / 3), "REWE", -23.5, id)}), StorageError);
  EXPECT_EQ(scalar("SELECT count(*) FROM cleaned_data"), 1);
  EXPECT_EQ(scalar("SELECT count(*) FROM cleaned_data_temp"), 0);
}

TEST_F(DatabaseTest, OperationsInsideATransactionAreUndoneWithIt) {
  {
    // Goes out of scope without a commit, which undoes the booking and also the dataset created in
    // the argument list.
    Transaction outer(conn);
    add_cleaned_data(conn, {booking(sys_days(2024y / May / 1), "Miete", -800, add_session("umsatz.csv"))});
  }
  EXPECT_EQ(scalar("SELECT count(*) FROM cleaned_data"), 0);
  EXPECT_EQ(scalar("SELECT count(*) FROM datafiles"), 0);

  Transaction outer(conn);
  const auto id = add_session("umsatz.csv");
  refuse_inserts_into("cleaned_data");
  // The failed add must undo just its own work and leave the outer transaction usable; the commit
  // that follows still stores the dataset.
  EXPECT_THROW(add_cleaned_data(conn, {booking(sys_days(2024y / May / 3), "REWE", -23.5, id)}), StorageError);
  outer.commit();
  EXPECT_EQ(scalar("SELECT count(*) FROM datafiles"), 1);
}

TEST_F(DatabaseTest, BookingsAreReadNewestFirst) {
  const auto id = add_session("umsatz.csv");
  add_session("other.csv");
  // Stored oldest first; read back, the rows move in one cycle of four, a day's two in stored order.
  add_cleaned_data(conn, {booking(sys_days(2024y / March / 1), "March b", -1, id),
                          booking(sys_days(2024y / May / 1), "May", -1, id),
                          booking(sys_days(2024y / March / 1), "March a", -1, id),
                          booking(sys_days(2024y / April / 1), "April", -1, id)});
  // Ids were given by date and then by the later columns, so the stored order is March a, March b,
  // April, May. Reading reverses the days but not the two rows within 1 March.
  EXPECT_THAT(texts_of("umsatz.csv"), ElementsAre("May", "April", "March a", "March b"));
  EXPECT_TRUE(get_cleaned_data(conn, "other.csv").empty());
  // A name without a dataset gives an empty list, the same as a dataset without bookings.
  EXPECT_TRUE(get_cleaned_data(conn, "unknown.csv").empty());
}

TEST_F(DatabaseTest, DatesAreStoredAsNanosecondsAndAMissingDateAsTheSmallestInteger) {
  const auto id = add_session("umsatz.csv");
  // One day after the epoch: 86,400 seconds times 1,000,000,000 gives the number expected for
  // time1. The month is 1 January 1970 and is stored as 0, so zero is a real date and cannot mark
  // a missing one.
  auto row = booking(sys_days(1970y / January / 2), "Erste Buchung", 1, id);
  row.time2.reset();
  add_cleaned_data(conn, {row});
  EXPECT_EQ(scalar("SELECT time1 FROM cleaned_data"), 86'400'000'000'000);
  EXPECT_EQ(scalar("SELECT month FROM cleaned_data"), 0);
  EXPECT_EQ(scalar("SELECT time2 FROM cleaned_data"), MISSING_DATE);
  const auto read = get_cleaned_data(conn, "umsatz.csv").at(0);
  EXPECT_EQ(read.time1, sys_days(1970y / January / 2));
  EXPECT_EQ(read.time2, std::nullopt);
}

TEST_F(DatabaseTest, RemovingADatasetTakesItsBookingsButNotItsRawTable) {
  const auto gone = add_datafile(conn, Datafile{0, "umsatz.csv", "Giro", "umsatzcsv", "session"});
  const auto kept = add_session("other.csv");
  add_cleaned_data(conn, {booking(sys_days(2024y / May / 1), "Miete", -800, gone),
                          booking(sys_days(2024y / May / 1), "Miete", -800, kept)});
  // A raw table is a table of its own, tied to the dataset by the name in rawdata_table.
  store_rawdata(conn, "umsatzcsv", core::RawTable{{"Betrag"}, {{core::Cell{std::int64_t{1}}}}});

  // The same booking exists in the kept dataset, which shows that the removal goes by dataset and
  // not by content.
  remove_datafile(conn, gone);
  EXPECT_EQ(get_datafile(conn, "umsatz.csv"), std::nullopt);
  EXPECT_EQ(scalar("SELECT count(*) FROM cleaned_data"), 1);
  EXPECT_EQ(scalar("SELECT count(*) FROM cleaned_data WHERE datafile_id = " + std::to_string(kept)), 1);
  EXPECT_EQ(get_rawdata(conn, "umsatzcsv").rows.size(), 1u);

  delete_rawdata(conn, "umsatzcsv");
  EXPECT_EQ(scalar("SELECT count(*) FROM sqlite_master WHERE name = 'umsatzcsv'"), 0);
  // Deleting a raw table that is already gone must not throw.
  delete_rawdata(conn, "umsatzcsv");
}

TEST_F(DatabaseTest, AccountNamesChangeForOneFileOrForEveryFileOfTheAccount) {
  add_session("a.csv", "Giro");
  add_session("b.csv", "Giro");
  add_session("c.csv", "Giro");
  add_session("d.csv", "Kreditkarte");

  // The last argument depends on the mode: a file name for "single_file", the present account name
  // for "all_files".
  change_account_names(conn, "single_file", "Tagesgeld", "b.csv");
  EXPECT_EQ(get_datafile(conn, "b.csv")->account_name, "Tagesgeld");
  EXPECT_EQ(get_datafile(conn, "a.csv")->account_name, "Giro");

  change_account_names(conn, "single_file", "Tagesgeld", "a.csv");
  // By now a.csv and b.csv are both on Tagesgeld, so these two change, while c.csv stays on Giro.
  change_account_names(conn, "all_files", "Gemeinschaftskonto", "Tagesgeld");
  std::vector<std::string> accounts;
  for (const auto& d : get_all_datafiles(conn)) accounts.push_back(*d.account_name);
  EXPECT_THAT(accounts, ElementsAre("Gemeinschaftskonto", "Gemeinschaftskonto", "Giro", "Kreditkarte"));
}

TEST_F(DatabaseTest, CashbookIsReplacedAsAWholeAndEditedByRow) {
  add_cashbook_data(conn, {cash_entry(sys_days(2024y / May / 1), "Bäcker", -3.2, "Essen", "Bargeldzahlung")});
  // Replaces the Bäcker entry written just before, so two rows are left and not three.
  add_cashbook_data(conn, {cash_entry(sys_days(2024y / May / 2), "Markt", -12, "Essen", "Bargeldzahlung"),
                           cash_entry(sys_days(2024y / May / 9), "Kiosk", -2, "Zeitung", "Bargeldzahlung")});
  auto rows = get_cashbook_data(conn);
  ASSERT_EQ(rows.size(), 2u);
  // The newest entry comes first, so rows[1] is the Markt entry that is edited below by its id.
  EXPECT_EQ(rows[0].booking_text, "Kiosk");
  EXPECT_EQ(rows[1].cash_category, "Bar");

  change_acctocredit_cashbook(conn, "Kreditkarte", rows[1].id);
  change_cats_data(conn, "cashbook", "Obst", "Lebenshaltung", rows[1].id);
  rows = get_cashbook_data(conn);
  EXPECT_EQ(rows[1].account_to_credit, "Kreditkarte");
  EXPECT_EQ(rows[1].category, "Obst");
  // The other entry must not be touched by either edit.
  EXPECT_EQ(rows[0].category, "Zeitung");

  remove_cashbook_data(conn);
  EXPECT_TRUE(get_cashbook_data(conn).empty());
}

TEST_F(DatabaseTest, AFailedCashbookInsertLeavesTheTableEmpty) {
  add_cashbook_data(conn, {cash_entry(sys_days(2024y / May / 1), "Bäcker", -3.2, "Essen", "Bargeldzahlung")});
  refuse_inserts_into("cashbook_data");
  EXPECT_THROW(add_cashbook_data(conn, {cash_entry(sys_days(2024y / May / 2), "Markt", -12, "Essen", "Bar")}),
               StorageError);
  // Unlike a failed add of bookings, this does not bring the earlier entry back: the old content
  // is gone and the new one did not get in.
  EXPECT_TRUE(get_cashbook_data(conn).empty());
}

TEST_F(DatabaseTest, RoundiesAreReplacedAsAWhole) {
  Roundies_data r;
  r.time1 = sys_days(2024y / May / 1);
  r.booking_text = "REWE";
  r.booking_value = -23.4;
  r.roundies = 0.6;
  r.acc_origin = "Giro";
  // Equal rows are all kept here; the next call replaces both with its single row.
  add_roundies_data(conn, {r, r});
  r.time1 = sys_days(2024y / May / 5);
  r.roundies = 0.1;
  add_roundies_data(conn, {r});
  const auto rows = get_roundies_data(conn);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].roundies, 0.1);
  EXPECT_EQ(rows[0].time2, std::nullopt);
  remove_roundies_data(conn);
  EXPECT_TRUE(get_roundies_data(conn).empty());
}

TEST_F(DatabaseTest, CashbookSumRowsAreDeletedByPattern) {
  const auto id = add_session("umsatz.csv");
  add_cleaned_data(conn, {booking(sys_days(2024y / May / 1), "Summe der berücksichtigten Haushaltsbuchkosten", 40, id,
                                  "Bargeld", "Bargeldzahlung"),
                          booking(sys_days(2024y / May / 2), "Geldautomat", -40, id, "Bargeld", "Bargeldzahlung")});
  // The caller supplies the wildcards. Both rows match the category pattern, so it is the text
  // pattern that spares the Geldautomat row.
  delete_cashbooksums_cleaned_data(conn, "%Bargeld%", "%Summe der berücksichtigten%");
  EXPECT_THAT(texts_of("umsatz.csv"), ElementsAre("Geldautomat"));
}

TEST_F(DatabaseTest, DatasetCashbookSumsAreFoundByLiteralPartsWithinTheOneDatasetAndDates) {
  const auto giro = add_session("giro.csv");
  const auto karte = add_session("karte.csv", "Kreditkarte");
  for (const auto id : {giro, karte}) {
    // Four of the five rows each miss one condition: a date before the range, "100x" where "100%"
    // is asked for, "BarxGiro" where "bar_giro" is, and a date after the range. Were % and _ taken
    // as wildcards, the second and third of these would go as well.
    add_cleaned_data(conn, {booking(sys_days(2024y / April / 30), "Summe 100% bar April", 40, id, "Bar_Giro", "x"),
                            booking(sys_days(2024y / May / 1), "Summe 100% bar", 40, id, "Bar_Giro", "x"),
                            booking(sys_days(2024y / May / 2), "Summe 100x bar", 40, id, "Bar_Giro", "x"),
                            booking(sys_days(2024y / May / 3), "summe 100% BAR", 40, id, "BarxGiro", "x"),
                            booking(sys_days(2024y / May / 4), "Summe 100% bar Mai", 40, id, "Bar_Giro", "x")});
  }
  // Removes the row of 1 May alone, so the first date belongs to the range, and "bar_giro" finds
  // "Bar_Giro" whatever the case of the letters.
  delete_dataset_cashbooksums(conn, giro, "bar_giro", "Summe 100%", sys_days(2024y / May / 1), sys_days(2024y / May / 3));
  EXPECT_THAT(texts_of("giro.csv"),
              ElementsAre("Summe 100% bar Mai", "summe 100% BAR", "Summe 100x bar", "Summe 100% bar April"));
  // The second dataset holds the same rows and must keep all five.
  EXPECT_EQ(texts_of("karte.csv").size(), 5u);
}

TEST_F(DatabaseTest, BookingsAreRemovedByTheirIds) {
  const auto id = add_session("giro.csv");
  add_cleaned_data(conn, {booking(sys_days(2024y / May / 1), "a", -1, id), booking(sys_days(2024y / May / 2), "b", -1, id),
                          booking(sys_days(2024y / May / 3), "c", -1, id)});
  const auto rows = get_cleaned_data(conn, "giro.csv");
  // The rows come newest first as c, b, a, so the ids at 0 and 2 are those of c and a.
  remove_bookings(conn, {rows[0].id, rows[2].id});
  EXPECT_THAT(texts_of("giro.csv"), ElementsAre("b"));
}

TEST_F(DatabaseTest, CategoryRenamesReachBookingsAndCashbookButNotRoundies) {
  const auto id = add_session("umsatz.csv");
  add_cleaned_data(conn, {booking(sys_days(2024y / May / 1), "REWE", -1, id, "Essen", "Alltag")});
  add_cashbook_data(conn, {cash_entry(sys_days(2024y / May / 1), "Markt", -1, "Essen", "Alltag")});
  Roundies_data r;
  r.category = "Essen";
  r.main_category = "Alltag";
  add_roundies_data(conn, {r});

  // Each pair gives the new name first and the old one second.
  alter_category_names(conn, "change_maincat", {{"Lebenshaltung", "Alltag"}});
  alter_category_names(conn, "change_cat", {{"Lebensmittel", "Essen"}});
  // An unknown kind of change is ignored; if it had any effect, the Lebensmittel checked below
  // would read "x".
  alter_category_names(conn, "rename_everything", {{"x", "Lebensmittel"}});

  EXPECT_EQ(get_cleaned_data(conn, "umsatz.csv")[0].category, "Lebensmittel");
  EXPECT_EQ(get_cleaned_data(conn, "umsatz.csv")[0].main_category, "Lebenshaltung");
  EXPECT_EQ(get_cashbook_data(conn)[0].category, "Lebensmittel");
  EXPECT_EQ(get_cashbook_data(conn)[0].main_category, "Lebenshaltung");
  // Roundies keep the category they were stored with.
  EXPECT_EQ(get_roundies_data(conn)[0].category, "Essen");
}

TEST_F(DatabaseTest, RelinkSkipsTheExcludedButNotTheMissingMainCategory) {
  const auto id = add_session("umsatz.csv");
  auto without_main = booking(sys_days(2024y / May / 1), "ohne", -1, id, "Essen", "");
  // A missing main category, not an empty one. In SQL a NULL compared with the excluded name is
  // not true, so such a row would drop out of a plain "not equal" condition.
  without_main.main_category.reset();
  add_cleaned_data(conn, {booking(sys_days(2024y / May / 2), "alt", -1, id, "Essen", "Alltag"),
                          booking(sys_days(2024y / May / 3), "urlaub", -1, id, "Essen", "Urlaub &\nReisen"),
                          without_main,
                          booking(sys_days(2024y / May / 4), "anders", -1, id, "Miete", "Wohnen")});

  const auto mains = [&] {
    std::vector<std::string> found;
    for (const auto& row : get_cleaned_data(conn, "umsatz.csv")) found.push_back(row.main_category.value_or("<null>"));
    return found;
  };
  // The three parts are the new main category, the category whose rows move, and the main category
  // to leave alone.
  alter_category_names(conn, "relink_maincat", {{"Lebenshaltung", "Essen", "Urlaub &\nReisen"}});
  // Newest first: Wohnen has another category, Urlaub is excluded, and the rows of 2 May and 1 May
  // both move, the latter from a missing value.
  EXPECT_THAT(mains(), ElementsAre("Wohnen", "Urlaub &\nReisen", "Lebenshaltung", "Lebenshaltung"));

  // An empty exclusion spares nothing, so this time the Urlaub row moves too.
  alter_category_names(conn, "relink_maincat", {{"Neu", "Essen", ""}});
  EXPECT_THAT(mains(), ElementsAre("Wohnen", "Neu", "Neu", "Neu"));
}

TEST_F(DatabaseTest, RawTablesKeepTheirCellsAndColumnNames) {
  const auto when = sys_days(2024y / June / 28) + hours(13) + minutes(5);
  // The cells cover a time with hours and minutes, a decimal, an integer, text and a missing
  // value, and two columns share the name Text.
  core::RawTable raw{{"Buchungstag", "Betrag (€)", "Anzahl", "Text", "Text"},
                     {{core::Cell{when}, core::Cell{-12.5}, core::Cell{std::int64_t{3}}, core::Cell{std::string("REWE")},
                       core::Cell{core::Missing{}}},
                      {core::Cell{core::Missing{}}, core::Cell{7.0}, core::Cell{std::int64_t{-1}},
                       core::Cell{std::string("a|b")}, core::Cell{std::string("x")}}}};
  // The quote and the SQL in the name would do harm if it were not quoted as an identifier; a
  // later line checks that datafiles still exists.
  const std::string name = "odd \"name\"; DROP TABLE datafiles";
  store_rawdata(conn, name, core::RawTable{{"old"}, {}});
  // Storing under the same name replaces the earlier table together with its columns.
  store_rawdata(conn, name, raw);

  const auto back = get_rawdata(conn, name);
  // A table cannot have two columns of one name, so the second Text becomes Text.1. The added
  // col_names column keeps the original header, joined with "|".
  EXPECT_THAT(back.columns, ElementsAre("Buchungstag", "Betrag (€)", "Anzahl", "Text", "Text.1", "col_names"));
  ASSERT_EQ(back.rows.size(), 2u);
  EXPECT_EQ(back.rows[0][0], core::Cell{when});
  EXPECT_EQ(back.rows[0][1], core::Cell{-12.5});
  EXPECT_EQ(back.rows[0][2], core::Cell{std::int64_t{3}});
  EXPECT_EQ(back.rows[0][4], core::Cell{core::Missing{}});
  EXPECT_EQ(back.rows[1][0], core::Cell{core::Missing{}});
  // The separator used for the header has no meaning inside a cell.
  EXPECT_EQ(back.rows[1][3], core::Cell{std::string("a|b")});
  EXPECT_EQ(back.rows[1][5], core::Cell{std::string("Buchungstag|Betrag (€)|Anzahl|Text|Text")});
  EXPECT_EQ(scalar("SELECT count(*) FROM sqlite_master WHERE name = 'datafiles'"), 1);
  EXPECT_THROW(get_rawdata(conn, "no such table"), StorageError);
}

TEST_F(DatabaseTest, TrainingTextsGrowFromBookingsWhateverTheirLanguage) {
  write_csv_training_data_to_db(conn, {{0, "Lastschrift REWE", "Lebensmittel", "deu"},
                                       {0, "Gutschrift Lohn", "Gehalt", "deu"}});
  const auto id = add_session("umsatz.csv");
  auto no_act = booking(sys_days(2024y / May / 5), "Bargeld", -1, id, "Bar", "Bar");
  // Without a kind no text can be joined, which leads to the missing scan_text expected below.
  no_act.act.reset();
  add_cleaned_data(conn, {booking(sys_days(2024y / May / 1), "REWE", -1, id, "Lebensmittel", "Alltag"),
                          booking(sys_days(2024y / May / 2), "REWE", -2, id, "Lebensmittel", "Alltag"),
                          booking(sys_days(2024y / May / 3), "Kino", -9, id, "Freizeit", "Freizeit"), no_act});

  autoupdate_training_data(conn, "eng");
  // The second call must add nothing, not even for the booking whose text is missing.
  autoupdate_training_data(conn, "eng");

  const auto eng = get_training_data(conn, "eng");
  // Kind and text are joined with a space. "Lastschrift REWE" is already known in German and is
  // not added again for English, so the two REWE bookings bring nothing; Kino and the one without
  // a kind remain.
  ASSERT_EQ(eng.size(), 2u);
  EXPECT_EQ(eng[0].scan_text, std::nullopt);
  EXPECT_EQ(eng[0].category, "Bar");
  EXPECT_EQ(eng[1].scan_text, "Lastschrift Kino");
  const auto deu = get_training_data(conn, "deu");
  ASSERT_EQ(deu.size(), 2u);
  EXPECT_EQ(deu[0].scan_text, "Lastschrift REWE");
  EXPECT_EQ(deu[1].category, "Gehalt");
}

TEST_F(DatabaseTest, SavingOneLanguagesRulesKeepsTheOther) {
  add_categories(conn, {{0, "rewe", "Lebensmittel", "Lebenshaltung", false, "deu"},
                        {0, "tesco", "Groceries", "Living", false, "eng"},
                        {0, "lohn", "Gehalt", "Einkommen", true, "deu"}});
  // Replaces the English rules, so tesco disappears, and must leave both German ones as they are.
  save_category_adaptions(conn, "eng", {{0, "salary", "Salary", "Income", true, "eng"},
                                        {0, "", "Rent", "Living", false, "eng"}});

  const auto deu = get_categories(conn, "deu");
  ASSERT_EQ(deu.size(), 2u);
  EXPECT_EQ(deu[0].search_string, "rewe");
  EXPECT_FALSE(deu[0].income_cattype);
  EXPECT_TRUE(deu[1].income_cattype);
  const auto eng = get_categories(conn, "eng");
  ASSERT_EQ(eng.size(), 2u);
  EXPECT_EQ(eng[0].category, "Salary");
  // An empty search text stays empty here and does not turn into a missing value.
  EXPECT_EQ(eng[1].search_string, "");
  // Ids follow the order in which the rules were handed over.
  EXPECT_LT(eng[0].id, eng[1].id);
}

TEST_F(DatabaseTest, SummariesCountEachDatasetsBookings) {
  const auto a = add_session("a.csv");
  add_datafile(conn, Datafile{0, "Haushaltsbuch", std::nullopt, std::nullopt, "cashbook"});
  add_cleaned_data(conn, {booking(sys_days(2024y / May / 1), "x", -1, a), booking(sys_days(2024y / May / 2), "y", -1, a)});
  add_cashbook_data(conn, {cash_entry(sys_days(2024y / May / 1), "Markt", -1, "Essen", "Bar")});
  const auto summaries = get_dataset_summaries(conn);
  ASSERT_EQ(summaries.size(), 2u);
  EXPECT_EQ(summaries[0].bookings, 2);
  // The cashbook entry carries no dataset id, so the count for a dataset of type "cashbook" has to
  // come from the cashbook table.
  EXPECT_EQ(summaries[1].bookings, 1);
}

}  // namespace
}  // namespace zuna::storage
