/*
 * Builds fixed sample tables for charts: monthly balances, bar amounts, pie shares and single
 * bookings. Each table function with names takes a language code and picks every name from a
 * German and English pair, so both languages get the same amounts and differ in text length and
 * line breaks. The names include line breaks, umlauts and one very long entry to put layouts under
 * strain. Nothing is kept between calls; the bookings come from a random generator that is seeded
 * afresh each time.
 */
#pragma once

// Realistic chart data of one household for the chart tests, in German or English names.

#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "charts/chart_data.hpp"
#include "core/language_dictionary.hpp"

namespace zuna::charts::samples {

using namespace std::chrono;

// Just the exact code "deu" selects German; any other string falls through to the English names.
inline bool is_german(const std::string& language) { return language == "deu"; }

inline std::string pick(const std::string& language, const char* german, const char* english) {
  return is_german(language) ? german : english;
}

// The dictionary title of a chart with the dataset name filled in.
inline std::string title(const core::DictLanguage& lang, const char* key, std::size_t position,
                         const std::string& dataset = "Girokonto") {
  // The key and position choose one text from the export section of the given language.
  std::string text = core::text(core::section(lang, "DataExport_vars"), key, position);
  const std::string placeholder = "{filename}";
  // Replaces the first placeholder only. A title without one is returned unchanged, so the dataset
  // name is then ignored.
  if (const auto at = text.find(placeholder); at != std::string::npos) {
    text.replace(at, placeholder.size(), dataset);
  }
  return text;
}

// count months from the given one, balances alternating around a small surplus.
inline MonthTable month_table(int count, year_month first = 2023y / January) {
  MonthTable table;
  // Sixteen balances with mixed signs and one exact zero, so a series of seven months or more
  // includes a bar without height.
  const double balances[] = {412.35,  -1287.9, 96.0,  1523.4, -312.75, 0.0,     -2480.1, 734.2,
                             1890.55, -95.4,   268.0, -640.3, 1204.8,  -1833.6, 45.9,    310.25};
  for (int i = 0; i < count; ++i) {
    // Adding months to a year_month carries over into the next year: January 2023 plus 12 is
    // January 2024.
    const year_month month = first + std::chrono::months{i};
    // The balances repeat after 16 months, so the seventeenth gets 412.35 again. Each row is dated
    // on the first of its month. A count of zero or less gives an empty table.
    table.push_back({sys_days(month / 1), balances[static_cast<std::size_t>(i) % 16]});
  }
  return table;
}

// The second number is the first divided by 12 and rounded to cents, as in 10800 / 12 = 900; keep
// the two in step when changing a row. Rows fall from the largest amount to a negative one at the
// end, so a chart has to deal with both directions.
inline BarTable cost_categories(const std::string& language) {
  const bool de = is_german(language);
  return {
      {de ? "Miete" : "Rent", 10800.0, 900.0},
      {de ? "Lebensmittel &\nDrogerie" : "Groceries &\ndrugstore", 6123.45, 510.29},
      {de ? "Urlaub &\nReisen" : "Vacations &\nTravel", 3950.0, 329.17},
      {de ? "Kreditkarten-\nübertrag" : "Account transfer", 2875.12, 239.59},
      {de ? "Versicherungen" : "Insurance", 1980.6, 165.05},
      {de ? "Auto &\nMobilität" : "Car &\nmobility", 1745.3, 145.44},
      {de ? "Strom, Gas\n& Wasser" : "Power, gas\n& water", 1320.0, 110.0},
      {de ? "Restaurants & Cafés" : "Restaurants & cafés", 987.45, 82.29},
      {de ? "Vorgeschlagene\nKategorien" : "Category proposed\nby machine", 812.3, 67.69},
      {de ? "Telefon &\nInternet" : "Phone &\ninternet", 575.88, 47.99},
      {de ? "Sport & Fitness" : "Sports & fitness", 420.0, 35.0},
      {de ? "Bücher, Zeitschriften und Abonnements aller Art"
          : "Books, magazines and subscriptions of every kind",
       312.4, 26.03},
      {de ? "Geschenke" : "Presents", 214.99, 17.92},
      {de ? "Gebühren" : "Fees", 96.0, 8.0},
      {de ? "Erstattungen" : "Refunds", -145.5, -12.13},
  };
}

// A row named by the separator constant divides the incomes from the costs. Its zeros are
// placeholders, and the costs after it are written as positive amounts. The last column is again a
// twelfth of the one before.
inline BarTable overview_left(const std::string& language) {
  const bool de = is_german(language);
  return {
      {de ? "Lohn / Gehalt" : "Salary", 42600.0, 3550.0},
      {de ? "Sonstige\nEinnahmen" : "Other income", 1830.0, 152.5},
      {de ? "Kindergeld" : "Child benefit", 3000.0, 250.0},
      {std::string(SEPARATOR_LOCATION), 0.0, 0.0},
      {de ? "Wohnen & gr.\nAnschaffungen" : "Living & Big\npurchases", 14150.0, 1179.17},
      {de ? "Lebensmittel &\nDrogerie" : "Groceries &\ndrugstore", 6123.45, 510.29},
      {de ? "Urlaub &\nReisen" : "Vacations &\nTravel", 3950.0, 329.17},
  };
}

// Few bars, with two-line names and a negative last row, so the value range has to reach below
// zero next to bars of five figures.
inline BarTable overview_right(const std::string& language) {
  const bool de = is_german(language);
  return {
      {de ? "Einkünfte inkl.\nInvestergebnis" : "Revenues incl.\ninvestment balance", 46230.0,
       3852.5},
      {de ? "Restliche Kosten-\npositionen" : "Remaining costs", 21450.8, 1787.57},
      {de ? "Wohnen & gr.\nAnschaffungen" : "Living & Big\npurchases", 14150.0, 1179.17},
      {de ? "Gesamtsaldo\nder Periode" : "Total balance\nin period", -1370.8, -114.23},
  };
}

// Bookings of `categories` categories, sorted by category, a few hundred in all.
inline core::TransactionTable bookings(const std::string& language, int categories) {
  const bool de = is_german(language);
  // Each name comes with the mean and the spread of its amounts. Costs have a negative mean;
  // refunds and salary have a positive one, and the sign of the mean steers the corrections in the
  // loop below.
  const std::vector<std::pair<std::string, std::pair<double, double>>> kinds{
      {de ? "Apotheke" : "Pharmacy", {-25.0, 12.0}},
      {de ? "Auto &\nMobilität" : "Car &\nmobility", {-80.0, 45.0}},
      {de ? "Bargeld" : "Cash", {-150.0, 60.0}},
      {de ? "Baumarkt" : "DIY store", {-60.0, 40.0}},
      {de ? "Bekleidung" : "Clothing", {-70.0, 35.0}},
      {de ? "Bücher, Zeitschriften und Abonnements aller Art"
          : "Books, magazines and subscriptions of every kind",
       {-18.0, 9.0}},
      {de ? "Drogerie" : "Drugstore", {-22.0, 10.0}},
      {de ? "Elektronik" : "Electronics", {-190.0, 160.0}},
      {de ? "Erstattungen" : "Refunds", {45.0, 30.0}},
      {de ? "Gebühren" : "Fees", {-8.0, 3.0}},
      {de ? "Geschenke" : "Presents", {-45.0, 25.0}},
      {de ? "Kreditkarten-\nübertrag" : "Account transfer", {-420.0, 180.0}},
      {de ? "Lebensmittel" : "Groceries", {-48.0, 28.0}},
      {de ? "Lohn / Gehalt" : "Salary", {3550.0, 120.0}},
      {de ? "Miete" : "Rent", {-900.0, 0.0}},
      {de ? "Restaurants & Cafés" : "Restaurants & cafés", {-38.0, 22.0}},
      {de ? "Sport & Fitness" : "Sports & fitness", {-35.0, 8.0}},
      {de ? "Strom, Gas\n& Wasser" : "Power, gas\n& water", {-110.0, 15.0}},
      {de ? "Telefon &\nInternet" : "Phone &\ninternet", {-47.99, 0.0}},
      {de ? "Urlaub &\nReisen" : "Vacations &\nTravel", {-320.0, 260.0}},
      {de ? "Versicherungen" : "Insurance", {-160.0, 90.0}},
      {de ? "Vorgeschlagene\nKategorien" : "Category proposed\nby machine", {-60.0, 70.0}},
  };
  // The fixed seed repeats the same draws on every run. All categories share this one generator,
  // so adding or moving a kind changes the amounts of those after it.
  std::mt19937 random(20240601u);
  core::TransactionTable table;
  for (int i = 0; i < categories; ++i) {
    const auto& [base_name, spread] = kinds[static_cast<std::size_t>(i) % kinds.size()];
    // Once the 22 kinds are used up they start over with their index appended, for example
    // "Apotheke 22" for i = 22. This keeps names distinct, so grouping by category does not merge
    // them.
    const std::string name =
        i < static_cast<int>(kinds.size()) ? base_name : base_name + " " + std::to_string(i);
    std::normal_distribution<double> amount(spread.first, spread.second);
    // Between 4 and 43 bookings per category, so sparse and crowded groups stand side by side.
    const int count = 4 + static_cast<int>(random() % 40);
    for (int b = 0; b < count; ++b) {
      core::Booking booking;
      booking.cat = name;
      // Rounded to whole cents, like real bookings.
      double value = std::round(amount(random) * 100.0) / 100.0;
      // A wide spread can push a cost above zero, as with a mean of -60 and a spread of 70. Such a
      // draw is mirrored so that costs stay costs.
      if (spread.first < 0.0 && value > 0.0) value = -value;
      // The first booking of a cost category with a spread above 10 becomes an outlier of 4.5
      // times the mean: -150 gives -675. The random draw has already happened, so the later
      // amounts are not shifted.
      if (b == 0 && spread.first < 0.0 && spread.second > 10.0) value = spread.first * 4.5;
      booking.val = value;
      table.push_back(std::move(booking));
    }
  }
  return table;
}

// The shares add up to 100. The last row gathers the small rest and, at 4.5, is larger than the
// named slice before it, so the table is not sorted right to its end.
inline ShareTable cost_shares(const std::string& language) {
  const bool de = is_german(language);
  return {
      {de ? "Wohnen & gr.\nAnschaffungen" : "Living & Big\npurchases", 38.4},
      {de ? "Urlaub &\nReisen" : "Vacations &\nTravel", 17.1},
      {de ? "Lebensmittel &\nDrogerie" : "Groceries &\ndrugstore", 16.6},
      {de ? "Mobilität" : "Mobility", 9.2},
      {de ? "Versicherungen" : "Insurance", 6.3},
      {de ? "Freizeit" : "Leisure", 4.8},
      {de ? "Vorgeschlagene\nKategorien" : "Category proposed\nby machine", 3.1},
      {de ? "Restliche mit <2,5%" : "Remaining stakes <2.5%", 4.5},
  };
}

// Picks one of three share tables, each adding up to 100. Values other than 0 and 1 give the
// third.
inline ShareTable breakdown_shares(const std::string& language, int which) {
  const bool de = is_german(language);
  if (which == 0) {
    return {{de ? "Miete" : "Rent", 71.2},
            {de ? "Strom, Gas\n& Wasser" : "Power, gas\n& water", 11.8},
            {de ? "Möbel & Wohn-\nbedarf" : "Furniture &\nhousehold", 9.6},
            {de ? "Baumarkt" : "DIY store", 4.4},
            {de ? "Restliche mit <2,5%" : "Remaining stakes <2.5%", 3.0}};
  }
  // This table has no row for the rest: its smallest share is exactly 2.5, which is not below the
  // 2.5% limit named in the other tables.
  if (which == 1) {
    return {{de ? "Supermarkt" : "Supermarket", 64.0},
            {de ? "Drogerie" : "Drugstore", 18.5},
            {de ? "Bäckerei" : "Bakery", 9.1},
            {de ? "Wochenmarkt" : "Farmers' market", 5.9},
            {de ? "Getränke" : "Drinks", 2.5}};
  }
  return {
      {de ? "Auto" : "Car", 52.3},   {de ? "Tanken" : "Fuel", 24.9},
      {de ? "Bahn" : "Train", 12.2}, {de ? "Fahrrad" : "Bicycle", 6.1},
      {de ? "Taxi" : "Taxi", 2.5},   {de ? "Restliche mit <2,5%" : "Remaining stakes <2.5%", 2.0}};
}

}  // namespace zuna::charts::samples
