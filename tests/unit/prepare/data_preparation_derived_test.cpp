/*
 * Checks the two datasets that DataPreparation derives from stored bookings: the holiday bundle
 * and the amounts that round payments up to whole units. The tests fill a database through the
 * PreparationTest fixture, run bundle_holiday or roundies_calculation, and read the outcome back
 * from storage as well as from the returned change. The boolean argument decides whether saved
 * long-term datasets count as sources, and an empty optional means there was nothing to derive.
 * The order in which a test adds its datasets matters, because of several copies of a booking the
 * one stored first wins.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "preparation_fixture.hpp"
#include "storage/storage_error.hpp"

namespace zuna::prepare {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The line break is part of the stored main category, so the same words joined by a plain space
// would be a different value.
constexpr const char* HOLIDAY = "Urlaub &\nReisen";

storage::Account_data holiday(std::chrono::sys_days day, std::string text, double value,
                              std::string category = "Urlaub in\nRom") {
  return booking(day, std::move(text), value, std::move(category), HOLIDAY);
}

class HolidayBundlingTest : public PreparationTest {};

TEST_F(HolidayBundlingTest, GathersHolidayBookingsOnceTheFirstStayingNewestFirst) {
  // Six bookings go in and four come out: the supermarket row is no holiday, and the second hotel
  // row differs from the first in its category alone, which does not make it another booking.
  auto same_hotel = holiday(date(2024, 5, 2), "Hotel", -300, "Urlaub in\nRom");
  add_dataset_with("giro.csv", "Girokonto",
                   {holiday(date(2024, 4, 1), "Flug", -150), same_hotel, booking(date(2024, 5, 3), "Supermarkt", -40)});
  auto recategorised = same_hotel;
  recategorised.category = "Urlaub in\nItalien";
  // A different value date does make another booking here, so both flights stay.
  auto other_value_date = holiday(date(2024, 4, 1), "Flug", -150);
  other_value_date.time2 = date(2024, 4, 3);
  add_dataset_with("karte.csv", "Kreditkarte", {recategorised, other_value_date, holiday(date(2024, 6, 9), "Fähre", -80)});

  const auto change = prep.bundle_holiday(conn, false);

  ASSERT_TRUE(change.has_value());
  EXPECT_EQ(change->name, "Urlaube");
  EXPECT_TRUE(change->created);
  EXPECT_EQ(change->added, 4u);
  const auto record = storage::get_datafile(conn, "Urlaube");
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->account_name, "Urlaube");
  EXPECT_EQ(record->rawdata_table, std::nullopt);
  EXPECT_EQ(record->process_type, "session_holiday");
  const auto rows = storage::get_cleaned_data(conn, "Urlaube");
  EXPECT_THAT(texts_of("Urlaube"), ElementsAre("Fähre", "Hotel", "Flug", "Flug"));
  // Newest first puts the hotel at index 1; it keeps the category from giro.csv, the dataset
  // stored before karte.csv.
  EXPECT_EQ(rows[1].category, "Urlaub in\nRom");
}

TEST_F(HolidayBundlingTest, WithoutHolidayBookingsNoDatasetIsCreated) {
  add_dataset_with("giro.csv", "Girokonto", {booking(date(2024, 5, 3), "Supermarkt", -40)});
  EXPECT_EQ(prep.bundle_holiday(conn, true), std::nullopt);
  EXPECT_THAT(dataset_names(), ElementsAre("giro.csv"));
}

TEST_F(HolidayBundlingTest, ASecondRunAddsNothing) {
  add_dataset_with("giro.csv", "Girokonto", {holiday(date(2024, 4, 1), "Flug", -150)});
  prep.bundle_holiday(conn, false);

  const auto again = prep.bundle_holiday(conn, false);

  ASSERT_TRUE(again.has_value());
  EXPECT_FALSE(again->created);
  EXPECT_EQ(again->added, 0u);
  EXPECT_THAT(dataset_names(), ElementsAre("giro.csv", "Urlaube"));
  EXPECT_THAT(texts_of("Urlaube"), ElementsAre("Flug"));
}

TEST_F(HolidayBundlingTest, SavedBookingsCountOnlyWhenChosen) {
  add_dataset_with("Langzeit_Girokonto", "Girokonto", {holiday(date(2023, 8, 1), "Zelt", -90)}, "longterm");
  // The saved holiday dataset is no source under either choice, so "Alt" appears in neither result
  // below.
  add_dataset_with("Langzeit_Urlaube", "Urlaube", {holiday(date(2022, 8, 1), "Alt", -10)}, "longterm_holiday");
  add_dataset_with("giro.csv", "Girokonto", {holiday(date(2024, 4, 1), "Flug", -150)});

  prep.bundle_holiday(conn, false);
  EXPECT_THAT(texts_of("Urlaube"), ElementsAre("Flug"));
  // The flight is already in the bundle from the first run; this run can only add the tent from
  // the saved account dataset.
  prep.bundle_holiday(conn, true);
  EXPECT_THAT(texts_of("Urlaube"), ElementsAre("Flug", "Zelt"));
}

TEST_F(HolidayBundlingTest, EnglishNamesTheDatasetVacations) {
  // The language sets both the dataset name and the main category looked for, so the hotel booked
  // under the German category is left out.
  const DataPreparation english("eng", dictionary.lang_eng);
  add_dataset_with("giro.csv", "Current",
                   {booking(date(2024, 4, 1), "Flight", -150, "Trip", "Vacations &\nTravel"),
                    booking(date(2024, 4, 2), "Hotel", -150, "Trip", HOLIDAY)});

  const auto change = english.bundle_holiday(conn, false);

  ASSERT_TRUE(change.has_value());
  EXPECT_EQ(change->name, "Vacations");
  EXPECT_EQ(storage::get_datafile(conn, "Vacations")->account_name, "Vacations");
  EXPECT_THAT(texts_of("Vacations"), ElementsAre("Flight"));
}

TEST_F(HolidayBundlingTest, AFailedStoreLeavesNoHolidayDataset) {
  add_dataset_with("giro.csv", "Girokonto", {holiday(date(2024, 4, 1), "Flug", -150)});
  // Has to follow the setup, which inserts into the same table. Only inserts of bookings are
  // refused, so a dataset record written before them and not rolled back would show up in the
  // names checked below.
  conn.execute("CREATE TRIGGER refuse BEFORE INSERT ON cleaned_data BEGIN SELECT RAISE(ABORT, 'refused'); END");

  EXPECT_THROW(prep.bundle_holiday(conn, false), storage::StorageError);
  EXPECT_THAT(dataset_names(), ElementsAre("giro.csv"));
}

class RoundiesTest : public PreparationTest {};

TEST_F(RoundiesTest, RoundsEachPaymentUpToTheNextWholeUnit) {
  struct Case {
    double amount;
    double roundies;
  };
  // The expected value is the distance to the next whole unit: 12.30 goes up to 13 and leaves
  // 0.70, while 5.00 is already whole and leaves 0, not 1.
  const Case cases[] = {{-12.30, 0.70}, {-5.00, 0.0}, {-0.01, 0.99}, {-3.5, 0.5}};
  std::vector<storage::Account_data> rows;
  // One day per case gives the rows a known order when they are read back.
  for (std::size_t i = 0; i < std::size(cases); ++i)
    rows.push_back(booking(date(2024, 3, 1 + static_cast<unsigned>(i)), "Zahlung " + std::to_string(i), cases[i].amount));
  // Money coming in is no payment, so this row must not raise the count above the number of cases.
  rows.push_back(booking(date(2024, 3, 20), "Erstattung", 20.00));
  add_dataset_with("giro.csv", "Girokonto", rows);

  const auto change = prep.roundies_calculation(conn, false);

  ASSERT_TRUE(change.has_value());
  EXPECT_EQ(change->added, std::size(cases));
  const auto stored = storage::get_roundies_data(conn);
  ASSERT_EQ(stored.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.amount);
    // Newest first: the last case is the newest booking.
    const auto& row = stored[std::size(cases) - 1 - i];
    EXPECT_EQ(row.booking_value, c.amount);
    ASSERT_TRUE(row.roundies.has_value());
    // 13 - 12.30 is not exactly 0.70 in binary floating point, hence the tolerance against the
    // literal.
    EXPECT_NEAR(*row.roundies, c.roundies, 1e-9);
    EXPECT_EQ(*row.roundies, std::ceil(-c.amount) + c.amount);  // no rounding of its own
    EXPECT_EQ(row.acc_origin, "Girokonto");
  }
}

TEST_F(RoundiesTest, APaymentInTwoDatasetsCountsOnceForTheFirstStoredAccount) {
  const auto payment = booking(date(2024, 3, 4), "Bäcker", -2.40);
  // Stored first, so the payment found in both datasets is credited to this account.
  add_dataset_with("karte.csv", "Kreditkarte", {payment});
  auto later_value_date = payment;
  later_value_date.time2 = date(2024, 3, 6);
  add_dataset_with("giro.csv", "Girokonto", {payment, later_value_date});

  prep.roundies_calculation(conn, false);

  const auto stored = storage::get_roundies_data(conn);
  ASSERT_EQ(stored.size(), 2u);
  for (const auto& row : stored) {
    SCOPED_TRACE(row.id);
    // The value date tells the two rows apart: the one of 4 March is in both datasets, the one of
    // 6 March only in giro.csv.
    EXPECT_EQ(row.acc_origin, row.time2 == date(2024, 3, 4) ? "Kreditkarte" : "Girokonto");
  }
}

TEST_F(RoundiesTest, CreatesTheRoundiesDatasetOnceAndReplacesItsRows) {
  add_dataset_with("giro.csv", "Girokonto", {booking(date(2024, 3, 4), "Bäcker", -2.40)});
  prep.roundies_calculation(conn, false);
  add_dataset_with("karte.csv", "Kreditkarte", {booking(date(2024, 3, 5), "Kiosk", -1.20)});

  const auto change = prep.roundies_calculation(conn, false);

  ASSERT_TRUE(change.has_value());
  EXPECT_EQ(change->name, "Sparcents");
  EXPECT_FALSE(change->created);
  const auto record = storage::get_datafile(conn, "Sparcents");
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->account_name, "Sparcents");
  EXPECT_EQ(record->rawdata_table, std::nullopt);
  EXPECT_EQ(record->process_type, "roundies");
  // The record sits between the two files, where the first run created it; the second run reused
  // it.
  EXPECT_THAT(dataset_names(), ElementsAre("giro.csv", "Sparcents", "karte.csv"));
  std::vector<std::string> texts;
  for (const auto& row : storage::get_roundies_data(conn)) texts.push_back(row.booking_text.value_or(""));
  // Had the second run appended instead of replacing, "Bäcker" would be listed twice.
  EXPECT_THAT(texts, ElementsAre("Kiosk", "Bäcker"));
}

TEST_F(RoundiesTest, WithoutPaymentsNothingIsCreatedAndTheRoundiesStayAsTheyWere) {
  add_dataset_with("Langzeit_Girokonto", "Girokonto", {booking(date(2023, 3, 4), "Alt", -1.50)}, "longterm");
  // The session holds income only; the single payment is in the saved dataset, which does not
  // count while the argument is false.
  add_dataset_with("giro.csv", "Girokonto", {booking(date(2024, 3, 1), "Gehalt", 2000)});

  EXPECT_EQ(prep.roundies_calculation(conn, false), std::nullopt);
  EXPECT_EQ(storage::get_datafile(conn, "Sparcents"), std::nullopt);

  // Fills the roundies from the saved payment, so that the next run, which finds no payment, has
  // something it could wrongly clear.
  prep.roundies_calculation(conn, true);
  EXPECT_EQ(prep.roundies_calculation(conn, false), std::nullopt);
  const auto kept = storage::get_roundies_data(conn);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept.front().booking_text, "Alt");
}

TEST_F(RoundiesTest, SavedPaymentsCountOnlyWhenChosen) {
  add_dataset_with("Langzeit_Girokonto", "Girokonto", {booking(date(2023, 3, 4), "Alt", -1.50)}, "longterm");
  // Holiday datasets hold copies of account bookings, so the hotel must not be counted under
  // either choice.
  add_dataset_with("Urlaube", "Urlaube", {holiday(date(2024, 3, 2), "Hotel", -99.10)}, "session_holiday");
  add_dataset_with("giro.csv", "Girokonto", {booking(date(2024, 3, 4), "Bäcker", -2.40)});

  // Both runs share one database; the second list holds "Bäcker" once because a run replaces the
  // rows of the one before.
  for (const bool longterm_choice : {false, true}) {
    SCOPED_TRACE(longterm_choice);
    prep.roundies_calculation(conn, longterm_choice);
    std::vector<std::string> texts;
    for (const auto& row : storage::get_roundies_data(conn)) texts.push_back(row.booking_text.value_or(""));
    const std::vector<std::string> expected =
        longterm_choice ? std::vector<std::string>{"Bäcker", "Alt"} : std::vector<std::string>{"Bäcker"};
    EXPECT_EQ(texts, expected);
  }
}

}  // namespace
}  // namespace zuna::prepare
