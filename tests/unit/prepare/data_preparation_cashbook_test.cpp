/*
 * Checks how cash book payments are merged into the bank datasets without changing their balance.
 * The tests store statements and a cash book in the fixture's database, run cashbook_calculation
 * and read the cleaned rows back. Payments within a dataset's period are added as rows of their
 * own, and for each cash category one balancing row with the opposite sum makes up for them, since
 * the withdrawal already took that money out. The later tests go on with update_longterm, which
 * carries the rows into the saved dataset; it has to run after the calculation so that payments
 * and balancing row arrive together.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "prepare/data_preparation.hpp"
#include "preparation_fixture.hpp"
#include "storage/database.hpp"
#include "storage/storage_error.hpp"

namespace zuna::prepare {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Stands in two places of the results: as the act of payments and balancing rows, and as the main
// category of the balancing row.
constexpr const char* CASH_PAYMENT = "Bargeldzahlung\n(Haushaltsbuch)";
// The tests recognise a balancing row by this text alone. It must equal the text the calculation
// writes, line for line, or balancing_rows finds nothing.
constexpr const char* SUM_TEXT = "Summe der berücksichtigten Haushaltsbuchkosten in der Periode";

// Payments are given as negative values. The account decides which dataset a payment goes to, and
// the cash category which withdrawals it is set against; the category is what the money was spent
// on.
storage::Cashbook_data cash(std::chrono::sys_days day, std::string text, double value, std::string category,
                            std::string account = "Girokonto", std::string cash_category = "Bargeld") {
  storage::Cashbook_data row;
  row.time1 = day;
  row.time2 = day;
  row.month = first_of_month(day);
  row.act = CASH_PAYMENT;
  row.booking_text = std::move(text);
  row.booking_value = value;
  // Copied and not moved, because the next line still compares it.
  row.category = category;
  // Only "Lebensmittel" gets a main category of its own; any other category falls under
  // "Freizeit".
  row.main_category = category == "Lebensmittel" ? "Lebenshaltung" : "Freizeit";
  row.account_to_credit = std::move(account);
  row.cash_category = std::move(cash_category);
  return row;
}

// A Girokonto statement from 1 March to 31 May whose withdrawals carry "Bargeld".
std::vector<storage::Account_data> giro_march_to_may() {
  // The first and last booking set the period, 1 March to 31 May. The balance is 2000 - 100 - 800
  // = 1100, and it has to stay 1100 after each reconciliation.
  return {booking(date(2024, 3, 1), "Gehalt", 2000, "Gehalt", "Einkommen"),
          booking(date(2024, 3, 5), "Geldautomat", -100, "Bargeld", "Bargeld"),
          booking(date(2024, 5, 31), "Miete", -800, "Miete", "Wohnen")};
}

// The cash book of the worked example: food in March, leisure in April, food in June.
std::vector<storage::Cashbook_data> example_cashbook() {
  // Two payments, 30 and 20, lie in the period of giro_march_to_may and give a balancing row of
  // 50. The one of 20 June lies after it and must be left out.
  return {cash(date(2024, 3, 10), "Bäcker", -30, "Lebensmittel"), cash(date(2024, 4, 2), "Kino", -20, "Freizeit"),
          cash(date(2024, 6, 20), "Markt", -15, "Lebensmittel")};
}

double balance_of(const std::vector<storage::Account_data>& rows) {
  double sum = 0;
  // A row without a value counts as zero.
  for (const auto& row : rows) sum += row.booking_value.value_or(0);
  return sum;
}

// Keeps the order of the given rows, so callers that care about age depend on the order in which
// the rows were read.
std::vector<storage::Account_data> balancing_rows(const std::vector<storage::Account_data>& rows) {
  std::vector<storage::Account_data> found;
  for (const auto& row : rows) {
    if (row.booking_text == SUM_TEXT) found.push_back(row);
  }
  return found;
}

class CashbookCalculationTest : public PreparationTest {};

// Both datasets hold the same bookings and differ only in their account. As the cash book names
// only the Girokonto, the second one must come out untouched.
TEST_F(CashbookCalculationTest, AddsThePaymentsOfThePeriodAndOneBalancingRowLeavingOtherAccountsAlone) {
  add_dataset_with("giro.csv", "Girokonto", giro_march_to_may());
  add_dataset_with("karte.csv", "Kreditkarte", giro_march_to_may());
  storage::add_cashbook_data(conn, example_cashbook());

  const auto result = prep.cashbook_calculation(conn, false);

  EXPECT_THAT(result.errors, IsEmpty());
  EXPECT_THAT(result.successes, ElementsAre("giro.csv"));
  const auto giro = storage::get_cleaned_data(conn, "giro.csv");
  EXPECT_THAT(texts_of("giro.csv"), UnorderedElementsAre("Gehalt", "Geldautomat", "Miete", "Bäcker", "Kino", SUM_TEXT));
  // The payments take 50 off and the balancing row puts 50 back, so the total is still 1100.
  EXPECT_DOUBLE_EQ(balance_of(giro), balance_of(giro_march_to_may()));

  const auto sums = balancing_rows(giro);
  ASSERT_EQ(sums.size(), 1u);
  const auto& sum = sums.front();
  // The row is dated to the latest payment it covers, here the Kino of 2 April, and its month is
  // the first of that month.
  EXPECT_EQ(sum.time1, date(2024, 4, 2));
  EXPECT_EQ(sum.time2, date(2024, 4, 2));
  EXPECT_EQ(sum.month, date(2024, 4, 1));
  EXPECT_EQ(sum.act, CASH_PAYMENT);
  EXPECT_EQ(sum.booking_value, 50.0);
  // It carries the category of the withdrawal, so "Bargeld" sums up to -100 + 50 = -50, the cash
  // not yet accounted for.
  EXPECT_EQ(sum.category, "Bargeld");
  EXPECT_EQ(sum.main_category, CASH_PAYMENT);

  for (const auto& row : giro) {
    // The payment keeps its own categories; only the balancing row takes the cash category. That a
    // Kino row exists was checked above, so this loop does test something.
    if (row.booking_text != "Kino") continue;
    EXPECT_EQ(row.category, "Freizeit");
    EXPECT_EQ(row.main_category, "Freizeit");
    EXPECT_EQ(row.act, CASH_PAYMENT);
    EXPECT_EQ(row.booking_value, -20.0);
  }
  // The texts come back with the newest booking first.
  EXPECT_THAT(texts_of("karte.csv"), ElementsAre("Miete", "Geldautomat", "Gehalt"));
}

TEST_F(CashbookCalculationTest, ADatasetWithoutTheCashCategoryIsReportedAndLeftUnchanged) {
  // No booking has the category "Bargeld", so there is no withdrawal to set the payments against.
  // Adding them anyway would count the spending without anything to balance it.
  add_dataset_with("giro.csv", "Girokonto", {booking(date(2024, 3, 1), "Gehalt", 2000, "Gehalt")});
  storage::add_cashbook_data(conn, example_cashbook());

  const auto result = prep.cashbook_calculation(conn, false);

  EXPECT_THAT(result.errors, ElementsAre("giro.csv (Err05)"));
  EXPECT_THAT(result.successes, IsEmpty());
  EXPECT_THAT(texts_of("giro.csv"), ElementsAre("Gehalt"));
}

TEST_F(CashbookCalculationTest, PaymentsOnTheFirstAndLastBookingDateCountThoseOutsideDoNot) {
  add_dataset_with("giro.csv", "Girokonto", giro_march_to_may());
  // The values are powers of two, so the sum tells which payments were counted: 6 can only be 2 +
  // 4, the first and the last day. 2024 is a leap year, which makes 29 February the day before the
  // period.
  storage::add_cashbook_data(conn, {cash(date(2024, 2, 29), "day before", -1, "Lebensmittel"),
                                    cash(date(2024, 3, 1), "first day", -2, "Lebensmittel"),
                                    cash(date(2024, 5, 31), "last day", -4, "Lebensmittel"),
                                    cash(date(2024, 6, 1), "day after", -8, "Lebensmittel")});

  prep.cashbook_calculation(conn, false);

  const auto giro = storage::get_cleaned_data(conn, "giro.csv");
  EXPECT_THAT(texts_of("giro.csv"),
              UnorderedElementsAre("Gehalt", "Geldautomat", "Miete", "first day", "last day", SUM_TEXT));
  const auto sums = balancing_rows(giro);
  ASSERT_EQ(sums.size(), 1u);
  EXPECT_EQ(sums.front().booking_value, 6.0);
  // The last day of the period is also the latest payment, so it dates the balancing row.
  EXPECT_EQ(sums.front().time1, date(2024, 5, 31));
}

TEST_F(CashbookCalculationTest, RunningAgainKeepsOneCopyOfEachPaymentAndReplacesTheBalancingRow) {
  add_dataset_with("giro.csv", "Girokonto", giro_march_to_may());
  storage::add_cashbook_data(conn, example_cashbook());
  prep.cashbook_calculation(conn, false);
  const auto after_first = storage::get_cleaned_data(conn, "giro.csv");

  prep.cashbook_calculation(conn, false);
  // Three bookings, two payments and one balancing row make six rows, and a second run must leave
  // it at six.
  EXPECT_EQ(storage::get_cleaned_data(conn, "giro.csv").size(), after_first.size());

  // The cash book imported again with one more payment in the period.
  auto cashbook = example_cashbook();
  cashbook.push_back(cash(date(2024, 5, 20), "Eis", -5, "Freizeit"));
  storage::add_cashbook_data(conn, cashbook);
  prep.cashbook_calculation(conn, false);

  const auto giro = storage::get_cleaned_data(conn, "giro.csv");
  // One row more and not two: the payment is new, while the balancing row of 50 gives way to one
  // of 55.
  EXPECT_EQ(giro.size(), after_first.size() + 1);
  const auto sums = balancing_rows(giro);
  ASSERT_EQ(sums.size(), 1u);
  EXPECT_EQ(sums.front().booking_value, 55.0);
  EXPECT_EQ(sums.front().time1, date(2024, 5, 20));
  EXPECT_DOUBLE_EQ(balance_of(giro), balance_of(giro_march_to_may()));
}

// Two accounts whose withdrawals share the category name: reconciling the second must not take
// the first one's balancing row away, or the first dataset would count its cash twice.
TEST_F(CashbookCalculationTest, DatasetsSharingACashCategoryEachKeepTheirBalancingRow) {
  add_dataset_with("giro.csv", "Girokonto", giro_march_to_may());
  add_dataset_with("karte.csv", "Kreditkarte", giro_march_to_may());
  // One payment for each account, with different amounts, so a row that ended up in the wrong
  // dataset shows in the sum.
  storage::add_cashbook_data(conn, {cash(date(2024, 3, 10), "Bäcker", -30, "Lebensmittel", "Girokonto"),
                                    cash(date(2024, 4, 12), "Kiosk", -7, "Lebensmittel", "Kreditkarte")});

  const auto result = prep.cashbook_calculation(conn, false);

  EXPECT_THAT(result.successes, ElementsAre("giro.csv", "karte.csv"));
  // The rows of both datasets are read only after the common run, so a balancing row of the first
  // that was removed while the second was handled would be missing here.
  for (const auto& [name, sum] : {std::pair{"giro.csv", 30.0}, std::pair{"karte.csv", 7.0}}) {
    SCOPED_TRACE(name);
    const auto rows = storage::get_cleaned_data(conn, name);
    const auto sums = balancing_rows(rows);
    ASSERT_EQ(sums.size(), 1u);
    EXPECT_EQ(sums.front().booking_value, sum);
    EXPECT_DOUBLE_EQ(balance_of(rows), balance_of(giro_march_to_may()));
  }
}

TEST_F(CashbookCalculationTest, EachMatchingCashCategoryGetsItsOwnBalancingRow) {
  auto giro = giro_march_to_may();
  giro.push_back(booking(date(2024, 4, 1), "Automat Rom", -200, "Bargeld Urlaub", "Urlaub &\nReisen"));
  add_dataset_with("giro.csv", "Girokonto", giro);
  // "Bargeld Urlaub" and "Bargeld Ausland" both begin with "Bargeld", so the categories must be
  // compared in full. No booking carries "Bargeld Ausland"; the Taxi is therefore left out,
  // without making the dataset fail.
  storage::add_cashbook_data(
      conn, {cash(date(2024, 3, 10), "Bäcker", -30, "Lebensmittel"),
             cash(date(2024, 4, 3), "Pizza", -25, "Lebensmittel", "Girokonto", "Bargeld Urlaub"),
             cash(date(2024, 4, 4), "Museum", -12, "Freizeit", "Girokonto", "Bargeld Urlaub"),
             cash(date(2024, 4, 5), "Taxi", -9, "Freizeit", "Girokonto", "Bargeld Ausland")});

  const auto result = prep.cashbook_calculation(conn, false);
  // The second run has to find and replace each category's row separately; the sums below are read
  // after it.
  prep.cashbook_calculation(conn, false);

  EXPECT_THAT(result.successes, ElementsAre("giro.csv"));
  std::vector<std::pair<std::string, double>> sums;
  for (const auto& row : balancing_rows(storage::get_cleaned_data(conn, "giro.csv")))
    sums.emplace_back(row.category.value_or(""), row.booking_value.value_or(0));
  // Pizza and Museum together make 25 + 12 = 37.
  EXPECT_THAT(sums, UnorderedElementsAre(std::pair<std::string, double>{"Bargeld", 30},
                                         std::pair<std::string, double>{"Bargeld Urlaub", 37}));
  EXPECT_THAT(texts_of("giro.csv"), ::testing::Not(::testing::Contains("Taxi")));
}

// Payments added earlier stay in the dataset, so their balancing row must stay as well.
TEST_F(CashbookCalculationTest, ACashCategoryWithoutNewPaymentsKeepsItsEarlierBalancingRow) {
  auto giro = giro_march_to_may();
  giro.push_back(booking(date(2024, 4, 1), "Automat Rom", -200, "Reisekasse", "Urlaub &\nReisen"));
  add_dataset_with("giro.csv", "Girokonto", giro);
  storage::add_cashbook_data(conn, {cash(date(2024, 3, 10), "Bäcker", -30, "Lebensmittel"),
                                    cash(date(2024, 4, 3), "Pizza", -25, "Lebensmittel", "Girokonto", "Reisekasse")});
  prep.cashbook_calculation(conn, false);

  // The Reisekasse payment now lies in August, outside the period, so this category has nothing to
  // add in the second run. Bargeld gets one payment more and goes from 30 to 33.
  storage::add_cashbook_data(conn, {cash(date(2024, 3, 10), "Bäcker", -30, "Lebensmittel"),
                                    cash(date(2024, 3, 11), "Eis", -3, "Freizeit"),
                                    cash(date(2024, 8, 3), "Pizza", -25, "Lebensmittel", "Girokonto", "Reisekasse")});
  prep.cashbook_calculation(conn, false);

  const auto rows = storage::get_cleaned_data(conn, "giro.csv");
  std::vector<std::pair<std::string, double>> sums;
  for (const auto& row : balancing_rows(rows)) sums.emplace_back(row.category.value_or(""), row.booking_value.value_or(0));
  EXPECT_THAT(sums, UnorderedElementsAre(std::pair<std::string, double>{"Bargeld", 33},
                                         std::pair<std::string, double>{"Reisekasse", 25}));
  // The statement's balance is 900. The Pizza of the first run is still in the dataset, so without
  // its balancing row the total would fall to 875.
  EXPECT_DOUBLE_EQ(balance_of(rows), balance_of(giro));
}

// The datasets hold the same bookings for the same account, so only their type decides which of
// them take part.
TEST_F(CashbookCalculationTest, SavedDatasetsTakePartOnlyWhenChosenAndHolidayDatasetsNever) {
  struct Case {
    bool longterm_choice;
    std::vector<std::string> successes;
    // Names of datasets that were looked at but had no payment to add.
    std::vector<std::string> nothing;
  };
  // The saved dataset leaves the session's period to the session: nothing of its own is left.
  const Case cases[] = {{false, {"giro.csv"}, {}}, {true, {"giro.csv"}, {"Langzeit_Girokonto"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.longterm_choice);
    // Each pass starts from an empty database, as the rows added in the first would change what
    // the second finds.
    zuna::test::TempDir other;
    storage::Connection fresh(other.path() / "zuna.db", storage::PassPhrase("0123456789abcdef"));
    storage::create_tables(fresh);
    for (const auto& [name, type] : {std::pair{"Langzeit_Girokonto", "longterm"}, std::pair{"giro.csv", "session"},
                                     std::pair{"Urlaube", "session_holiday"}, std::pair{"Giro-Kopie", "longterm_holiday"}}) {
      const auto id = storage::add_datafile(fresh, {0, name, "Girokonto", std::nullopt, type});
      auto rows = giro_march_to_may();
      // Rows belong to a dataset through this id, which is known only once add_datafile has
      // returned it. The 0 given there is just a placeholder.
      for (auto& row : rows) row.datafile_id = id;
      storage::add_cleaned_data(fresh, rows);
    }
    storage::add_cashbook_data(fresh, example_cashbook());

    const auto result = prep.cashbook_calculation(fresh, c.longterm_choice);

    EXPECT_EQ(result.successes, c.successes);
    EXPECT_EQ(result.nothing, c.nothing);
    EXPECT_THAT(result.errors, IsEmpty());
    // Still the three bookings of the statement: the holiday dataset received neither payments nor
    // a balancing row.
    EXPECT_EQ(storage::get_cleaned_data(fresh, "Urlaube").size(), 3u);
  }
}

TEST_F(CashbookCalculationTest, NoPaymentInThePeriodAddsNothingAndADatasetWithoutBookingsIsSkipped) {
  add_dataset_with("giro.csv", "Girokonto", giro_march_to_may());
  // A dataset without bookings has no first and last date and so no period. It must appear in none
  // of the three lists.
  add_dataset("leer.csv", "Girokonto");
  storage::add_cashbook_data(conn, {cash(date(2024, 7, 1), "Markt", -15, "Lebensmittel")});

  const auto result = prep.cashbook_calculation(conn, false);

  // Reported apart: nothing was reconciled, though nothing failed either.
  EXPECT_THAT(result.successes, IsEmpty());
  EXPECT_THAT(result.nothing, ElementsAre("giro.csv"));
  EXPECT_THAT(result.errors, IsEmpty());
  EXPECT_THAT(texts_of("giro.csv"), ElementsAre("Miete", "Geldautomat", "Gehalt"));
  EXPECT_THAT(texts_of("leer.csv"), IsEmpty());
}

TEST_F(CashbookCalculationTest, AFailedRunKeepsTheEarlierBalancingRow) {
  add_dataset_with("giro.csv", "Girokonto", giro_march_to_may());
  storage::add_cashbook_data(conn, example_cashbook());
  prep.cashbook_calculation(conn, false);
  const auto before = storage::get_cleaned_data(conn, "giro.csv");

  auto cashbook = example_cashbook();
  cashbook.push_back(cash(date(2024, 5, 20), "Eis", -5, "Freizeit"));
  storage::add_cashbook_data(conn, cashbook);
  // Set up only after the first run, which has to insert its rows. From now on every insert into
  // cleaned_data fails, so the run breaks off while it replaces the balancing row.
  conn.execute("CREATE TRIGGER refuse BEFORE INSERT ON cleaned_data BEGIN SELECT RAISE(ABORT, 'refused'); END");

  EXPECT_THROW(prep.cashbook_calculation(conn, false), storage::StorageError);
  const auto after = storage::get_cleaned_data(conn, "giro.csv");
  // Removing the old row and inserting the new ones must succeed or fail together. If the removal
  // stayed, the payments of the first run would be left without their counterpart.
  EXPECT_EQ(after.size(), before.size());
  ASSERT_EQ(balancing_rows(after).size(), 1u);
  EXPECT_EQ(balancing_rows(after).front().booking_value, 50.0);
}

// Covers the way into the saved dataset, where balancing rows must be replaced as well and not
// only added.
class CashbookLongtermTest : public PreparationTest {};

TEST_F(CashbookLongtermTest, ASecondReconciliationReplacesTheBalancingRowInTheSavedData) {
  add_dataset_with("giro.csv", "Girokonto", giro_march_to_may());
  storage::add_cashbook_data(conn, example_cashbook());
  prep.cashbook_calculation(conn, false);
  // Fills the saved dataset of the account, which is read below as "Langzeit_Girokonto", with the
  // balancing row of 50.
  prep.update_longterm(conn);

  auto cashbook = example_cashbook();
  cashbook.push_back(cash(date(2024, 5, 20), "Eis", -5, "Freizeit"));
  storage::add_cashbook_data(conn, cashbook);
  prep.cashbook_calculation(conn, false);
  const auto change = prep.update_longterm(conn);

  EXPECT_EQ(change.front().added, 2u);  // the payment and the new balancing row
  const auto saved = storage::get_cleaned_data(conn, "Langzeit_Girokonto");
  const auto sums = balancing_rows(saved);
  // The row of 50 saved earlier has to be gone. If it stayed beside the new 55, the saved balance
  // would be 50 too high.
  ASSERT_EQ(sums.size(), 1u);
  EXPECT_EQ(sums.front().booking_value, 55.0);
  EXPECT_DOUBLE_EQ(balance_of(saved), balance_of(giro_march_to_may()));
  // With nothing changed in between, another update finds every row already saved.
  EXPECT_EQ(prep.update_longterm(conn).front().added, 0u);
}

// A household over three sessions, a cash book per year: each period keeps its own balancing
// row, and the saved data's balance stays that of the bank statements whether or not the saved
// data take part in the reconciliation. Each session runs its analysis twice.
TEST_F(CashbookLongtermTest, EachPeriodKeepsItsBalancingRowAcrossSessions) {
  struct Session {
    const char* what;
    std::vector<storage::Account_data> statement;
    std::vector<storage::Cashbook_data> cashbook;
    bool longterm_choice;
    std::vector<double> sums;  // the saved balancing rows afterwards, oldest first
  };
  // The third cash book covers all of 2026 and so repeats the payments of February and May. They
  // belong to the row of 25 saved before and must not enter the new one, which holds only the 40
  // of the Zoo, even though the saved data take part in that session.
  const Session sessions[] = {
      {"2025",
       {booking(date(2025, 1, 10), "Automat", -100, "Bargeld"), booking(date(2025, 6, 1), "Gehalt", 2000, "Gehalt"),
        booking(date(2025, 12, 20), "Miete", -800, "Miete")},
       {cash(date(2025, 3, 3), "Markt", -30, "Lebensmittel"), cash(date(2025, 11, 5), "Kino", -20, "Freizeit")},
       false,
       {50}},
      {"first half of 2026",
       {booking(date(2026, 1, 5), "Automat", -50, "Bargeld"), booking(date(2026, 6, 30), "Miete", -800, "Miete")},
       {cash(date(2026, 2, 2), "Markt", -10, "Lebensmittel"), cash(date(2026, 5, 5), "Bäcker", -15, "Lebensmittel")},
       false,
       {50, 25}},
      {"second half of 2026, saved data included",
       {booking(date(2026, 7, 1), "Automat", -60, "Bargeld"), booking(date(2026, 12, 30), "Miete", -800, "Miete")},
       {cash(date(2026, 2, 2), "Markt", -10, "Lebensmittel"), cash(date(2026, 5, 5), "Bäcker", -15, "Lebensmittel"),
        cash(date(2026, 8, 8), "Zoo", -40, "Freizeit")},
       true,
       {50, 25, 40}},
  };
  // Grows by the bank bookings alone: 1100 after the first session, 250 after the second and -610
  // after the third. Cash payments are left out, because their balancing rows cancel them.
  double bank_balance = 0;
  for (const auto& session : sessions) {
    SCOPED_TRACE(session.what);
    bank_balance += balance_of(session.statement);
    add_dataset_with(std::string(session.what) + ".csv", "Girokonto", session.statement);
    add_dataset("Haushaltsbuch.xlsx", std::nullopt, "cashbook");
    storage::add_cashbook_data(conn, session.cashbook);
    // The second pass works on data the first has already reconciled and saved, and it must lead
    // to the same sums.
    for (int analysis = 0; analysis < 2; ++analysis) {
      SCOPED_TRACE(analysis);
      EXPECT_THAT(prep.cashbook_calculation(conn, session.longterm_choice).errors, IsEmpty());
      prep.update_longterm(conn);
      const auto saved = storage::get_cleaned_data(conn, "Langzeit_Girokonto");
      std::vector<double> sums;
      // The rows come newest first, so inserting each at the front turns them into the
      // oldest-first order of the expected sums.
      for (const auto& row : balancing_rows(saved)) sums.insert(sums.begin(), row.booking_value.value_or(0));
      EXPECT_EQ(sums, session.sums);
      EXPECT_NEAR(balance_of(saved), bank_balance, 1e-9);
    }
    // Ends the session. The saved dataset has to survive this, as the next session still expects
    // its earlier balancing rows.
    prep.delete_session_data(conn);
  }
}

}  // namespace
}  // namespace zuna::prepare
