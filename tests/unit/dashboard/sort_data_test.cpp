/*
 * Checks how bookings are summed into months, an income list and a cost list. Each test passes a
 * small table with the newest booking first, the shared category rules and a level that chooses
 * between category and main category. A name lands in the income list when its rule marks it as
 * income and its sum is not negative; otherwise it is a cost. Both lists run from the smallest
 * amount to the largest, costs by the size of the spending.
 */
#include "dashboard/sort_data.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dashboard_test_data.hpp"

namespace zuna::dashboard {
namespace {

using namespace std::chrono;
using test_data::booking;

// Keeps the order of the list, so names and sums can be compared index by index.
std::vector<std::string> names_of(const std::vector<NamedSum>& list) {
  std::vector<std::string> names;
  for (const auto& entry : list) names.push_back(entry.name);
  return names;
}

std::vector<double> sums_of(const std::vector<NamedSum>& list) {
  std::vector<double> sums;
  for (const auto& entry : list) sums.push_back(entry.sum);
  return sums;
}

class SortDataTest : public ::testing::Test {
 protected:
  core::LocaleFormat locale{"de_DE.UTF-8"};
  // Built from locale, which therefore has to be declared before it: members are initialised in
  // the order of their declaration.
  MonthHoverFormat hover{locale, "Monatssaldo", "Saldo:"};
  // Each rule holds a category, its main category and an income flag. Level::Category looks the
  // flag up by the second text, Level::MainCategory by the third.
  CategoryTable categories{
      {"gehalt", "Gehalt", "Einkommen", true},
      {"zins", "Zinsen", "Einkommen", true},
      {"erstattung", "Erstattung", "Rückzahlungen", true},
      {"rewe", "Lebensmittel", "Lebenshaltung", false},
      {"miete", "Miete", "Wohnen", false},
      {"kino", "Kino", "Freizeit", false},
      // A later rule with the same main category does not change its flag.
      {"bonus", "Bonus", "Lebenshaltung", true},
  };
};

TEST_F(SortDataTest, MonthsRunOldestToNewestWithCentSumsAndHoverTexts) {
  // Newest first, as the database returns them.
  const core::TransactionTable bookings{
      booking(2024y / March / 20, -10.004, "Lebenshaltung"), booking(2024y / March / 2, 2000.0, "Einkommen"),
      booking(2024y / January / 31, -1234.5, "Wohnen"), booking(2024y / January / 3, 0.001, "Freizeit"),
      booking(2023y / December / 24, -5.0, "Freizeit")};
  const auto sorted = sort_data(bookings, Level::MainCategory, categories, hover);
  ASSERT_EQ(sorted.months.size(), 3u);
  EXPECT_EQ(sorted.months[0].month, sys_days(2023y / December / 1));
  EXPECT_EQ(sorted.months[1].month, sys_days(2024y / January / 1));
  EXPECT_EQ(sorted.months[2].month, sys_days(2024y / March / 1));
  EXPECT_DOUBLE_EQ(sorted.months[1].sum, -1234.5);
  EXPECT_DOUBLE_EQ(sorted.months[2].sum, 1990.0);
  ASSERT_EQ(sorted.month_hovertexts.size(), 3u);
  EXPECT_EQ(sorted.month_hovertexts[1], "<b>Monatssaldo<br>Januar 2024</b><br><br>Saldo: -1 234,50 €");
  EXPECT_EQ(sorted.month_hovertexts[2], "<b>Monatssaldo<br>März 2024</b><br><br>Saldo: 1 990,00 €");
}

TEST_F(SortDataTest, IncomeListAscendingAndCostListFromSmallestSpending) {
  // The costs are -7, -15, -60.25 and -800, which is the expected order by size. Freizeit has a
  // positive booking too, so a sign test on single bookings would split it across both lists.
  const core::TransactionTable bookings{
      booking(2024y / May / 9, 2500.0, "Einkommen"),      booking(2024y / May / 8, 120.0, "Rückzahlungen"),
      booking(2024y / May / 7, 15.0, "Freizeit"),         booking(2024y / May / 6, -800.0, "Wohnen"),
      booking(2024y / May / 5, -60.25, "Lebenshaltung"), booking(2024y / May / 4, -30.0, "Freizeit"),
      booking(2024y / May / 3, -7.0, "Unbekannt")};
  const auto sorted = sort_data(bookings, Level::MainCategory, categories, hover);
  EXPECT_THAT(names_of(sorted.income), ::testing::ElementsAre("Rückzahlungen", "Einkommen"));
  EXPECT_THAT(sums_of(sorted.income), ::testing::ElementsAre(120.0, 2500.0));
  // Freizeit nets to -15; a main category no rule knows is a cost.
  EXPECT_THAT(names_of(sorted.cost), ::testing::ElementsAre("Unbekannt", "Freizeit", "Lebenshaltung", "Wohnen"));
  // No rule names "Unbekannt", so its flag stays empty.
  EXPECT_EQ(sorted.cost[0].income, std::nullopt);
  // An empty optional does not equal false, so this tells a known cost from an unknown name.
  EXPECT_EQ(sorted.cost[2].income, false);
}

TEST_F(SortDataTest, IncomeTypeWithNegativeSumIsNotIncome) {
  // Zinsen is marked as income, but its sum of -40 puts it among the costs, ahead of the larger
  // spending of 60.
  const core::TransactionTable bookings{booking(2024y / May / 9, 2500.0, "Einkommen", "Gehalt"),
                                        booking(2024y / May / 8, -40.0, "Einkommen", "Zinsen"),
                                        booking(2024y / May / 7, -60.0, "Lebenshaltung", "Lebensmittel")};
  const auto sorted = sort_data(bookings, Level::Category, categories, hover);
  EXPECT_THAT(names_of(sorted.income), ::testing::ElementsAre("Gehalt"));
  EXPECT_THAT(names_of(sorted.cost), ::testing::ElementsAre("Zinsen", "Lebensmittel"));
}

TEST_F(SortDataTest, LevelChoosesTheColumnAndItsFlags) {
  // By category, Bonus is income with 50. By main category both rows join to 50 - 20 = 30, and
  // Lebenshaltung is marked as a cost by its first rule, so the positive sum still goes to the
  // cost list.
  const core::TransactionTable bookings{booking(2024y / May / 9, 50.0, "Lebenshaltung", "Bonus"),
                                        booking(2024y / May / 8, -20.0, "Lebenshaltung", "Lebensmittel")};
  const auto by_cat = sort_data(bookings, Level::Category, categories, hover);
  EXPECT_THAT(names_of(by_cat.income), ::testing::ElementsAre("Bonus"));
  const auto by_main = sort_data(bookings, Level::MainCategory, categories, hover);
  EXPECT_TRUE(by_main.income.empty());
  EXPECT_THAT(sums_of(by_main.cost), ::testing::ElementsAre(30.0));
}

TEST_F(SortDataTest, NoBookingsGiveEmptyLists) {
  const auto sorted = sort_data({}, Level::MainCategory, categories, hover);
  EXPECT_TRUE(sorted.months.empty());
  EXPECT_TRUE(sorted.income.empty());
  EXPECT_TRUE(sorted.cost.empty());
}

}  // namespace
}  // namespace zuna::dashboard
