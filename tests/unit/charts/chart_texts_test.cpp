/*
 * Checks the texts written on charts in German and English: titles with their period, amounts,
 * percentages, month ticks and dictionary entries. Both languages go through one helper that joins
 * a dictionary section with a locale, and the two resulting objects are built once and shared by
 * the tests. Most checks run the same input through both, so a difference in output comes from the
 * language or the locale.
 */
#include "charts/chart_texts.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "core/language_dictionary.hpp"
#include "core/locale_format.hpp"

namespace zuna::charts {
namespace {

using namespace std::chrono;

ChartTexts texts_for(const char* language, const char* locale) {
  // One dictionary serves both languages and stays alive to the end of the program, after the
  // first call has built it.
  static const core::LanguageDictionary dictionary;
  return ChartTexts(core::section(dictionary.language(language), "Plotting_vars"),
                    core::LocaleFormat(locale));
}

const ChartTexts& german() {
  static const ChartTexts texts = texts_for("deu", "de_DE.utf-8");
  return texts;
}

const ChartTexts& english() {
  static const ChartTexts texts = texts_for("eng", "en_US.utf-8");
  return texts;
}

// Rows are dated on the first of the month; the amount can be left out where a test looks at dates
// only.
MonthRow month(year_month ym, double val = 0.0) { return {sys_days(ym / 1), val}; }

TEST(ChartTextsTest, TitlesCarryTheOldestToTheNewestMonthInTheLocalesAbbreviations) {
  // The roundies' month table is sorted by sum, not by date.
  const MonthTable roundies{month(2023y / June, 9.1), month(2024y / March, 7.2),
                            month(2023y / January, 3.5), month(2023y / December, 1.0)};
  const MonthTable one_month{month(2023y / May, -12.0)};
  // The references point to the shared texts and to the tables above, which outlive the cases.
  struct TitleCase {
    const ChartTexts& texts;
    const MonthTable& months;
    const char* title;
  };
  // The base title is passed in by the caller and stays German in the English rows; only the
  // joining word and the month names change. A single month is still written as a period from
  // itself to itself.
  const TitleCase cases[] = {
      {german(), roundies, "Aufstellung für \"Giro\"\n(Jan 2023 bis Mär 2024)"},
      {english(), roundies, "Aufstellung für \"Giro\"\n(Jan 2023 till Mar 2024)"},
      {german(), one_month, "Aufstellung für \"Giro\"\n(Mai 2023 bis Mai 2023)"},
      {english(), one_month, "Aufstellung für \"Giro\"\n(May 2023 till May 2023)"},
  };
  for (const TitleCase& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(c.texts.title_with_period("Aufstellung für \"Giro\"", c.months), c.title);
  }
  // Without months there is no period to name, so neither the second line nor the brackets are
  // added.
  EXPECT_EQ(german().title_with_period("Ohne Monate", {}), "Ohne Monate");
}

TEST(ChartTextsTest, AmountsFollowTheLocaleWithTheConventionsOverride) {
  struct AmountCase {
    const ChartTexts& texts;
    double value;
    const char* tick;
    const char* label;
  };
  // The tick for -0.4 is cut to zero and must lose its minus sign as well. Labels are rounded to
  // cents instead: 1234567.891 ends in 89.
  const AmountCase cases[] = {
      {german(), 1500.0, "1 500 €", "1 500,00 €"},
      {german(), -2.7, "-2 €", "-2,70 €"},  // ticks are cut, not rounded
      {german(), -0.4, "0 €", "-0,40 €"},
      {german(), 1234567.891, "1 234 567 €", "1 234 567,89 €"},
      {english(), 1500.0, "$1 500", "$1 500.00"},
      {english(), -2500.5, "-$2 500", "-$2 500.50"},
  };
  for (const AmountCase& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(c.texts.currency_tick(c.value), c.tick);
    EXPECT_EQ(c.texts.value_label(c.value), c.label);
  }
  // The leading spaces are part of the expected text, so trimming them would fail.
  EXPECT_EQ(german().average_label(-37.2), "        -37,20 €");
  EXPECT_EQ(german().percentage(12.345), "12,3%");
  EXPECT_EQ(english().percentage(12.345), "12.3%");
  EXPECT_EQ(english().percentage(100.0), "100.0%");
}

TEST(ChartTextsTest, MonthTicksAndDictionaryTexts) {
  // The flag adds the year on a second line.
  EXPECT_EQ(german().month_tick(sys_days(2023y / March / 1), true), "Mär\n2023");
  EXPECT_EQ(german().month_tick(sys_days(2023y / December / 1), false), "Dez");
  EXPECT_EQ(english().month_tick(sys_days(2024y / January / 1), true), "Jan\n2024");
  EXPECT_EQ(german().category_axis_label(), "Kategorie");
  // The number picks one of several texts stored under the same key.
  EXPECT_EQ(english().text("monthplot_axes", 0), "Balance per month");
  EXPECT_EQ(english().text("monthplot_axes", 1), "Months");
}

}  // namespace
}  // namespace zuna::charts
