/*
 * Checks how amounts, numbers, dates and month names are written for German, American and British
 * locales, and how the same conventions turn into Excel format codes. Table-driven tests build a
 * LocaleFormat from a locale name, or fill a LocaleConventions by hand, and compare the returned
 * text byte for byte. Most expectations use the project's override, which puts spaces between
 * digit groups; ConventionsOverride::Skip gives the locale's own separators. Tests that change the
 * process-wide C locale go through a fixture that restores it, because that state is shared by the
 * whole test program.
 */
#include "core/locale_format.hpp"

#include <gtest/gtest.h>
#include <locale.h>
#include <monetary.h>

#include <array>
#include <chrono>
#include <climits>
#include <clocale>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "core/locale_settings.hpp"

namespace zuna::core {
namespace {

using namespace std::chrono;

// These locales must be installed where the tests run. A missing one makes LocaleFormat fall back
// to C.UTF-8, and the expected texts no longer match.
const char* const GERMAN = "de_DE.utf-8";
const char* const AMERICAN = "en_US.utf-8";
const char* const BRITISH = "en_GB.utf-8";

// What a Windows locale with the symbol "Eu" before the amount reports.
LocaleConventions windows_eu_before() {
  LocaleConventions c;
  c.decimal_point = ",";
  c.thousands_sep = ".";
  // Grouping is a string of byte values, not digits: the single byte 3 means groups of three,
  // repeated to the left.
  c.grouping = "\3";
  c.mon_decimal_point = ",";
  c.mon_thousands_sep = ".";
  c.mon_grouping = "\3";
  c.currency_symbol = "Eu";
  c.negative_sign = "-";
  c.frac_digits = 2;
  c.p_cs_precedes = 1;
  c.n_cs_precedes = 1;
  c.p_sep_by_space = 0;
  c.n_sep_by_space = 0;
  // Position 1 puts the sign in front of both symbol and amount, so a negative amount starts "-Eu"
  // and not "Eu-".
  c.p_sign_posn = 1;
  c.n_sign_posn = 1;
  return c;
}

// Takes the conventions by value and returns the changed copy, so one base can serve several
// variants. Placement and spacing are set alike for positive and negative amounts.
LocaleConventions with_symbol(LocaleConventions c, const char* symbol, int precedes,
                              int sep_by_space) {
  c.currency_symbol = symbol;
  c.p_cs_precedes = c.n_cs_precedes = precedes;
  c.p_sep_by_space = c.n_sep_by_space = sep_by_space;
  return c;
}

// One amount with its two expected texts: with the override applied, and with the locale's own
// conventions.
struct AmountCase {
  double amount;
  const char* overridden;
  const char* as_locale;
};

struct LocaleAmounts {
  const char* locale;
  std::array<AmountCase, 6> cases;
};

const LocaleAmounts CURRENCY_CASES[] = {
    {GERMAN,
     {{{0.0, "0,00 €", "0,00 €"},
       {-0.01, "-0,01 €", "-0,01 €"},
       {1234.5, "1 234,50 €", "1.234,50 €"},
       {-1234567.891, "-1 234 567,89 €", "-1.234.567,89 €"},
       {999.999, "1 000,00 €", "1.000,00 €"},
       {123.456, "123,46 €", "123,46 €"}}}},
    {AMERICAN,
     {{{0.0, "$0.00", "$0.00"},
       {-0.01, "-$0.01", "-$0.01"},
       {1234.5, "$1 234.50", "$1,234.50"},
       {-1234567.891, "-$1 234 567.89", "-$1,234,567.89"},
       {999.999, "$1 000.00", "$1,000.00"},
       {123.456, "$123.46", "$123.46"}}}},
    {BRITISH,
     {{{0.0, "£0.00", "£0.00"},
       {-0.01, "-£0.01", "-£0.01"},
       {1234.5, "£1 234.50", "£1,234.50"},
       {-1234567.891, "-£1 234 567.89", "-£1,234,567.89"},
       {999.999, "£1 000.00", "£1,000.00"},
       {123.456, "£123.46", "£123.46"}}}},
};

TEST(LocaleFormatCurrency, FormatsAmountsWithAndWithoutOverride) {
  for (const auto& locale : CURRENCY_CASES) {
    const LocaleFormat overridden(locale.locale);
    const LocaleFormat as_locale(locale.locale, ConventionsOverride::Skip);
    for (const auto& c : locale.cases) {
      SCOPED_TRACE(std::string(locale.locale) + " " + std::to_string(c.amount));
      EXPECT_EQ(overridden.currency(c.amount), c.overridden);
      // Passing 2 must give the same text as leaving the argument out, which fixes the default for
      // these locales at two decimals.
      EXPECT_EQ(overridden.currency(c.amount, 2), c.overridden);
      EXPECT_EQ(as_locale.currency(c.amount), c.as_locale);
    }
  }
}

// The C library's own monetary formatter is the reference for the locale's conventions.
TEST(LocaleFormatCurrency, WithoutOverrideMatchesStrfmon) {
  // The amounts cover zero, both signs, and values with no, one, two and three separators. 1e9 +
  // 0.25 is exact in a double, so its last digits don't depend on how a tie or an inexact value is
  // rounded.
  const double AMOUNTS[] = {0.0, 0.01, -0.01, 7.5, -7.5, 1234.5, -1234567.891, 1e9 + 0.25};
  for (const char* name : {GERMAN, AMERICAN, BRITISH}) {
    const LocaleFormat format(name, ConventionsOverride::Skip);
    // With a null base, newlocale makes a separate locale object and leaves the process locale
    // alone. The caller owns it, hence the freelocale after the loop.
    const locale_t loc = newlocale(LC_ALL_MASK, name, locale_t{});
    ASSERT_NE(loc, locale_t{}) << name;
    for (const double amount : AMOUNTS) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(amount));
      std::array<char, 128> expected{};
      // strfmon_l returns the number of bytes written, or -1 if the text does not fit, so a
      // positive result means the buffer holds a usable string. "%.2n" asks for the national form
      // with two decimals.
      ASSERT_GT(strfmon_l(expected.data(), expected.size(), loc, "%.2n", amount), 0);
      EXPECT_EQ(format.currency(amount), expected.data());
    }
    freelocale(loc);
  }
}

TEST(LocaleFormatCurrency, DecimalsAreRoundedAndAmountsRoundingToZeroHaveNoSign) {
  struct Case {
    const char* locale;
    double amount;
    int decimals;
    const char* expected;
  };
  // The sign depends on the rounded value: -0.4 at no decimals becomes 0 and loses its minus,
  // while -1499.6 becomes 1500 and keeps it. With no decimals the decimal point disappears too. A
  // negative count acts like zero, so 5.0 with -1 gives "5 €".
  const Case CASES[] = {
      {GERMAN, 1500.0, 0, "1 500 €"},
      {GERMAN, -1499.6, 0, "-1 500 €"},
      {GERMAN, -0.001, 2, "0,00 €"},
      {GERMAN, -0.4, 0, "0 €"},
      {GERMAN, 1234.5678, 3, "1 234,568 €"},
      {GERMAN, 5.0, -1, "5 €"},
      {AMERICAN, 1500.0, 0, "$1 500"},
      {AMERICAN, -0.004, 2, "$0.00"},
      {BRITISH, 1000000.0, 0, "£1 000 000"},
  };
  for (const auto& c : CASES) {
    SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.amount) + " decimals " +
                 std::to_string(c.decimals));
    EXPECT_EQ(LocaleFormat(c.locale).currency(c.amount, c.decimals), c.expected);
  }
}

// The conventions are built by hand, so the Windows case can be tested on a machine that has no
// such locale.
TEST(ConventionsOverride, MovesEuAfterTheAmountOnlyWhenItPrecedes) {
  struct Case {
    const char* name;
    LocaleConventions conventions;
    double amount;
    const char* overridden;
    const char* as_locale;
  };
  const LocaleConventions eu_before = windows_eu_before();
  // Each variant breaks one condition of the replacement: here the symbol is "Eu" but follows the
  // amount, and below it precedes the amount but is "EUR". Both must keep their symbol and place,
  // and change just the separators.
  const LocaleConventions eu_after = with_symbol(eu_before, "Eu", 0, 1);
  const LocaleConventions eur_before = with_symbol(eu_before, "EUR", 1, 0);
  // For 1234.5, "Eu1.234,50" becomes "1 234,50 €": the symbol is replaced, moved to the end and
  // given a space. The decimal comma stays, and so does a leading minus.
  const Case CASES[] = {
      {"Eu before", eu_before, 1234.5, "1 234,50 €", "Eu1.234,50"},
      {"Eu before", eu_before, -1234567.891, "-1 234 567,89 €", "-Eu1.234.567,89"},
      {"Eu before", eu_before, -0.01, "-0,01 €", "-Eu0,01"},
      {"Eu before", eu_before, 0.0, "0,00 €", "Eu0,00"},
      {"Eu after", eu_after, 1234.5, "1 234,50 Eu", "1.234,50 Eu"},
      {"Eu after", eu_after, -1234.5, "-1 234,50 Eu", "-1.234,50 Eu"},
      {"EUR before", eur_before, 1234.5, "EUR1 234,50", "EUR1.234,50"},
  };
  for (const auto& c : CASES) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.amount));
    EXPECT_EQ(format_currency(with_conventions_override(c.conventions), c.amount, 2),
              c.overridden);
    EXPECT_EQ(format_currency(c.conventions, c.amount, 2), c.as_locale);
  }
}

TEST(ConventionsOverride, ChangesOnlyTheNamedConventions) {
  LocaleConventions original = windows_eu_before();
  // These fields get unusual values, different for positive and negative where possible, so that
  // an override which resets or swaps one of them is noticed.
  original.positive_sign = "+";
  original.p_sign_posn = 2;
  original.n_sign_posn = 4;
  original.grouping = "\3\2";
  original.mon_grouping = "\3\2";
  original.thousands_sep = "\u202f";
  const LocaleConventions euro = with_conventions_override(original);
  EXPECT_EQ(euro.thousands_sep, " ");
  EXPECT_EQ(euro.mon_thousands_sep, " ");
  EXPECT_EQ(euro.currency_symbol, "€");
  EXPECT_EQ(euro.p_cs_precedes, 0);
  EXPECT_EQ(euro.n_cs_precedes, 0);
  EXPECT_EQ(euro.p_sep_by_space, 1);
  EXPECT_EQ(euro.n_sep_by_space, 1);
  EXPECT_EQ(euro.decimal_point, original.decimal_point);
  EXPECT_EQ(euro.mon_decimal_point, original.mon_decimal_point);
  EXPECT_EQ(euro.grouping, original.grouping);
  EXPECT_EQ(euro.mon_grouping, original.mon_grouping);
  EXPECT_EQ(euro.positive_sign, original.positive_sign);
  EXPECT_EQ(euro.negative_sign, original.negative_sign);
  EXPECT_EQ(euro.p_sign_posn, original.p_sign_posn);
  EXPECT_EQ(euro.n_sign_posn, original.n_sign_posn);
  EXPECT_EQ(euro.frac_digits, original.frac_digits);

  // With a dollar symbol the euro rule does not apply: the separators still become spaces, but
  // symbol, placement and spacing stay as given.
  const LocaleConventions dollar = with_conventions_override(with_symbol(original, "$", 1, 0));
  EXPECT_EQ(dollar.thousands_sep, " ");
  EXPECT_EQ(dollar.mon_thousands_sep, " ");
  EXPECT_EQ(dollar.currency_symbol, "$");
  EXPECT_EQ(dollar.p_cs_precedes, 1);
  EXPECT_EQ(dollar.n_cs_precedes, 1);
  EXPECT_EQ(dollar.p_sep_by_space, 0);
  EXPECT_EQ(dollar.n_sep_by_space, 0);
}

TEST(FormatCurrency, PlacesSignSymbolAndSpaceByTheLocaleRules) {
  struct Case {
    int precedes;
    int sign_posn;
    int sep_by_space;
    const char* negative;
    const char* positive;
  };
  // Sign position 0 means parentheses, 1 before everything, 2 after everything, 3 right before the
  // symbol and 4 right after it. Spacing 1 separates the amount from the symbol, together with a
  // sign that touches the symbol; spacing 2 separates the sign from the symbol if they touch,
  // otherwise from the amount. So {1, 4, 1} gives "$- 1.50" and {1, 4, 2} gives "$ -1.50". An
  // empty positive sign brings no space under spacing 2, yet position 0 puts parentheses around
  // positive amounts as well.
  const Case CASES[] = {
      {1, 0, 0, "($1.50)", "($1.50)"},
      {1, 0, 1, "($ 1.50)", "($ 1.50)"},
      {1, 1, 0, "-$1.50", "$1.50"},
      {1, 1, 1, "-$ 1.50", "$ 1.50"},
      {1, 1, 2, "- $1.50", "$1.50"},
      {1, 2, 0, "$1.50-", "$1.50"},
      {1, 2, 1, "$ 1.50-", "$ 1.50"},
      {1, 2, 2, "$1.50 -", "$1.50"},
      {1, 3, 1, "-$ 1.50", "$ 1.50"},
      {1, 3, 2, "- $1.50", "$1.50"},
      {1, 4, 0, "$-1.50", "$1.50"},
      {1, 4, 1, "$- 1.50", "$ 1.50"},
      {1, 4, 2, "$ -1.50", "$1.50"},
      {0, 0, 1, "(1.50 $)", "(1.50 $)"},
      {0, 1, 0, "-1.50$", "1.50$"},
      {0, 1, 1, "-1.50 $", "1.50 $"},
      {0, 1, 2, "- 1.50$", "1.50$"},
      {0, 2, 1, "1.50 $-", "1.50 $"},
      {0, 2, 2, "1.50$ -", "1.50$"},
      {0, 3, 1, "1.50 -$", "1.50 $"},
      {0, 3, 2, "1.50- $", "1.50$"},
      {0, 4, 1, "1.50 $-", "1.50 $"},
      {0, 4, 2, "1.50$ -", "1.50$"},
      {1, CHAR_MAX, CHAR_MAX, "-$1.50", "$1.50"},
  };
  LocaleConventions base;
  // No grouping is set, and 1.5 is too short to need it, so the expected texts show placement
  // alone.
  base.mon_decimal_point = ".";
  base.negative_sign = "-";
  for (const auto& c : CASES) {
    SCOPED_TRACE("precedes " + std::to_string(c.precedes) + " sign_posn " +
                 std::to_string(c.sign_posn) + " sep_by_space " + std::to_string(c.sep_by_space));
    LocaleConventions conventions = with_symbol(base, "$", c.precedes, c.sep_by_space);
    // Both signs share one position, so a single row can check the negative and the positive text.
    conventions.p_sign_posn = conventions.n_sign_posn = c.sign_posn;
    EXPECT_EQ(format_currency(conventions, -1.5, 2), c.negative);
    EXPECT_EQ(format_currency(conventions, 1.5, 2), c.positive);
  }
}

TEST(FormatCurrency, LocaleWithoutMonetaryConventionsStillGivesDigits) {
  // Nothing is filled in here, as in the plain C locale. The decimal point and the minus must
  // still appear, or -1234.50 would read as 123450.
  const LocaleConventions c_locale;
  EXPECT_EQ(format_currency(c_locale, -1234.5, 2), "-1234.50");
  EXPECT_EQ(format_currency(c_locale, 1234.5, 2), "1234.50");
}

TEST(FormatNumber, GroupsByTheLocaleGrouping) {
  struct Case {
    const char* grouping;
    const char* separator;
    double value;
    const char* expected;
  };
  // Each grouping byte is a group size, counted from the right, and the last one repeats. "\3\2"
  // cuts 12345678 into 678, 45, 23 and 1, giving "1 23 45 678". The octal byte 177 is 127,
  // CHAR_MAX where char is signed, which stops grouping and leaves 12345 whole. An empty grouping
  // or an empty separator gives undivided digits, and 123 must not start with a separator. The
  // last row has a separator of several UTF-8 bytes, which must go in whole.
  const Case CASES[] = {
      {"\3", " ", 12345678.0, "12 345 678"},
      {"\3\2", " ", 12345678.0, "1 23 45 678"},
      {"\3\177", " ", 12345678.0, "12345 678"},
      {"", " ", 12345678.0, "12345678"},
      {"\3", "", 12345678.0, "12345678"},
      {"\3", " ", 123.0, "123"},
      {"\3", " ", 1234.0, "1 234"},
      {"\3", "\u202f", 1234.0, "1\u202f234"},
  };
  for (const auto& c : CASES) {
    // The trace prints the length of the grouping string because its bytes are control characters
    // that would not be readable in the output.
    SCOPED_TRACE(std::string("grouping size ") + std::to_string(std::string(c.grouping).size()) +
                 " " + std::to_string(c.value));
    LocaleConventions conventions;
    conventions.grouping = c.grouping;
    conventions.thousands_sep = c.separator;
    EXPECT_EQ(format_number(conventions, c.value, 0, true), c.expected);
  }
}

TEST(LocaleFormatNumber, UsesSpaceGroupsAndTheLocaleDecimalPoint) {
  struct Case {
    const char* locale;
    double value;
    int decimals;
    bool grouped;
    const char* expected;
  };
  // Rounding comes before grouping and before the sign: 999.96 at one decimal becomes "1 000,0",
  // and -0.0004 becomes "0,00". C.UTF-8 stays undivided although grouping is requested, because
  // that locale defines no group sizes for the space separator to go between.
  const Case CASES[] = {
      {GERMAN, 1234567.891, 2, true, "1 234 567,89"},
      {GERMAN, 1234567.891, 2, false, "1234567,89"},
      {GERMAN, -1234.5, 1, true, "-1 234,5"},
      {GERMAN, 66.6666, 2, false, "66,67"},
      {GERMAN, 999.96, 1, true, "1 000,0"},
      {GERMAN, -0.0004, 2, true, "0,00"},
      {GERMAN, 1500.4, 0, true, "1 500"},
      {AMERICAN, 1234567.891, 2, true, "1 234 567.89"},
      {AMERICAN, -1234.5, 1, true, "-1 234.5"},
      {BRITISH, 0.0, 2, true, "0.00"},
      {BRITISH, 7.25, 0, true, "7"},
      {"C.UTF-8", 1234567.891, 2, true, "1234567.89"},
  };
  for (const auto& c : CASES) {
    SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.value) + " decimals " +
                 std::to_string(c.decimals) + (c.grouped ? " grouped" : " plain"));
    EXPECT_EQ(LocaleFormat(c.locale).number(c.value, c.decimals, c.grouped), c.expected);
  }
  // Without the third argument the digits are grouped, and with Skip the separator is the locale's
  // own.
  EXPECT_EQ(LocaleFormat(GERMAN, ConventionsOverride::Skip).number(1234567.891, 2),
            "1.234.567,89");
  EXPECT_EQ(LocaleFormat(AMERICAN, ConventionsOverride::Skip).number(1234567.891, 2),
            "1,234,567.89");
}

// Such values have no digits to group, so neither separators nor decimals are added, and currency
// leaves out the symbol as well.
TEST(LocaleFormatNumber, NonFiniteValuesAreSpelledOut) {
  const LocaleFormat format(GERMAN);
  EXPECT_EQ(format.number(std::numeric_limits<double>::quiet_NaN(), 2), "nan");
  EXPECT_EQ(format.number(-std::numeric_limits<double>::infinity(), 2), "-inf");
  EXPECT_EQ(format.currency(std::numeric_limits<double>::infinity()), "inf");
}

TEST(LocaleFormatDate, UsesTheLocaleDateRepresentation) {
  struct Case {
    const char* locale;
    sys_days day;
    const char* pattern;
    const char* expected;
  };
  // The pattern comes from the installed locale data, so the year has four digits for German and
  // American but two for British and C.UTF-8, where 2000 is written "00". Day and month keep their
  // leading zero.
  const Case CASES[] = {
      {GERMAN, 2024y / June / 28d, "%d.%m.%Y", "28.06.2024"},
      {GERMAN, 2000y / January / 5d, "%d.%m.%Y", "05.01.2000"},
      {AMERICAN, 2024y / June / 28d, "%m/%d/%Y", "06/28/2024"},
      {AMERICAN, 1999y / December / 31d, "%m/%d/%Y", "12/31/1999"},
      {BRITISH, 2024y / June / 28d, "%d/%m/%y", "28/06/24"},
      {BRITISH, 2000y / January / 5d, "%d/%m/%y", "05/01/00"},
      {"C.UTF-8", 2024y / February / 29d, "%m/%d/%y", "02/29/24"},
  };
  for (const auto& c : CASES) {
    SCOPED_TRACE(std::string(c.locale) + " " + c.expected);
    const LocaleFormat format(c.locale);
    EXPECT_EQ(format.date_format(), c.pattern);
    EXPECT_EQ(format.date(c.day), c.expected);
  }
}

TEST(LocaleFormatMonths, GivesAbbreviatedAndFullNames) {
  struct Case {
    const char* locale;
    unsigned month;
    const char* abbrev;
    const char* full;
  };
  // Months count from 1. "Mär" and "März" hold a non-ASCII letter, so they also show that names
  // come back as UTF-8, and "Mai" is the same in both forms.
  const Case CASES[] = {
      {GERMAN, 1, "Jan", "Januar"},   {GERMAN, 3, "Mär", "März"},
      {GERMAN, 5, "Mai", "Mai"},      {GERMAN, 10, "Okt", "Oktober"},
      {GERMAN, 12, "Dez", "Dezember"}, {AMERICAN, 3, "Mar", "March"},
      {AMERICAN, 9, "Sep", "September"}, {BRITISH, 12, "Dec", "December"},
  };
  for (const auto& c : CASES) {
    SCOPED_TRACE(std::string(c.locale) + " month " + std::to_string(c.month));
    const LocaleFormat format(c.locale);
    EXPECT_EQ(format.month_abbrev(c.month), c.abbrev);
    EXPECT_EQ(format.month_full(c.month), c.full);
  }
}

TEST(LocaleFormatMonths, RejectsMonthsOutsideTheYear) {
  const LocaleFormat format(GERMAN);
  // These are the nearest values outside 1 to 12. The month is unsigned, so 0 is the lowest value
  // that can be passed.
  for (const unsigned month : {0U, 13U}) {
    SCOPED_TRACE(month);
    EXPECT_THROW(format.month_abbrev(month), std::out_of_range);
    EXPECT_THROW(format.month_full(month), std::out_of_range);
  }
}

TEST(LocaleFormatConventions, ReportsSymbolPlacementAndDecimalPoint) {
  struct Case {
    const char* locale;
    const char* symbol;
    bool before;
    const char* decimal_point;
  };
  const Case CASES[] = {
      {GERMAN, "€", false, ","},
      {AMERICAN, "$", true, "."},
      {BRITISH, "£", true, "."},
  };
  for (const auto& c : CASES) {
    SCOPED_TRACE(c.locale);
    const LocaleFormat format(c.locale);
    EXPECT_EQ(format.currency_symbol(), c.symbol);
    EXPECT_EQ(format.symbol_before_amount(), c.before);
    EXPECT_EQ(format.decimal_point(), c.decimal_point);
    // The conventions reported are those after the override, which is why the separators are
    // spaces even for locales that use a point or a comma.
    EXPECT_EQ(format.conventions().thousands_sep, " ");
    EXPECT_EQ(format.conventions().mon_thousands_sep, " ");
    // The name is returned exactly as it was passed in, which together with fell_back being false
    // shows that the requested locale was really used.
    EXPECT_EQ(format.locale_name(), c.locale);
    EXPECT_FALSE(format.fell_back());
  }
}

TEST(LocaleFormatFallback, MissingLocaleFormatsWithAWorkingOneAndSaysSo) {
  for (const char* name : {"xx_XX.utf-8", "German"}) {
    SCOPED_TRACE(name);
    ::testing::internal::CaptureStderr();
    // The warning is written during construction, so the capture has to start before this line and
    // end after it.
    const LocaleFormat format(name);
    const std::string warning = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(format.fell_back());
    EXPECT_EQ(format.locale_name(), "C.UTF-8");
    // The warning must contain the name that was asked for, since locale_name now reports the
    // replacement instead.
    EXPECT_NE(warning.find(name), std::string::npos) << warning;
    // The fallback has no currency symbol and no grouping, so the amount is bare digits with a
    // sign and a point.
    EXPECT_EQ(format.currency(-1234.5), "-1234.50");
    EXPECT_EQ(format.number(1234.5, 1), "1234.5");
    EXPECT_EQ(format.date(2024y / June / 28d), "06/28/24");
    EXPECT_EQ(format.month_full(3), "March");
  }
}

// Each test leaves the process locale as it found it.
class GlobalLocaleTest : public ::testing::Test {
 protected:
  // The name is kept in a string of our own, because later setlocale calls may overwrite the text
  // the C library handed out.
  void SetUp() override { saved_ = process_locale_name(); }
  // GoogleTest runs this even after a failed assertion in the test body, so a failing test does
  // not pass its locale on to the next one.
  void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }

 private:
  std::string saved_;
};

TEST_F(GlobalLocaleTest, FormatIgnoresLaterChangesOfTheProcessLocale) {
  std::setlocale(LC_ALL, "C");
  const LocaleFormat german(GERMAN);
  // The process locale is changed between building and using the object. German output afterwards
  // shows that dates and month names come from the locale held by the object and not from the
  // current global one.
  std::setlocale(LC_ALL, AMERICAN);
  EXPECT_EQ(german.currency(-1234.5), "-1 234,50 €");
  EXPECT_EQ(german.date(2024y / June / 28d), "28.06.2024");
  EXPECT_EQ(german.month_abbrev(3), "Mär");
}

TEST_F(GlobalLocaleTest, BuildingAFormatLeavesProcessAndThreadLocaleAlone) {
  std::setlocale(LC_ALL, BRITISH);
  const LocaleFormat german(GERMAN);
  EXPECT_EQ(process_locale_name(), BRITISH);
  // A null argument makes uselocale report the thread's locale without changing it.
  // LC_GLOBAL_LOCALE means the thread has none of its own, so a temporary switch made during
  // construction must have been undone.
  EXPECT_EQ(uselocale(locale_t{}), LC_GLOBAL_LOCALE);
  // localeconv reads the locale in effect for this thread, so the pound sign confirms that the
  // British setting still works in practice and not just by name.
  EXPECT_STREQ(std::localeconv()->currency_symbol, "£");
}

TEST_F(GlobalLocaleTest, ProcessLocaleFormatFollowsSetProcessLocale) {
  set_process_locale(GERMAN);
  const LocaleFormat format = LocaleFormat::for_process_locale();
  EXPECT_EQ(format.locale_name(), GERMAN);
  // The space between the groups shows that the override also applies to a format made from the
  // process locale.
  EXPECT_EQ(format.currency(1234.5), "1 234,50 €");
}

TEST(LocaleFormatCopies, ShareTheLocaleSafely) {
  std::string expected;
  // The copy starts with another locale, so the assignment has to replace one that is already
  // held, not just fill an empty object.
  LocaleFormat copy(AMERICAN);
  {
    const LocaleFormat original(GERMAN);
    expected = original.date(2024y / March / 1d);
    // The original is destroyed at the end of this block. The copy must keep the German locale
    // alive by itself, or the later calls would use one already released.
    copy = original;
  }
  EXPECT_EQ(copy.date(2024y / March / 1d), expected);
  // A fixed text is checked too, since the comparison above would also pass if original and copy
  // were wrong in the same way. The copy's first locale would have given "03/01/2024".
  EXPECT_EQ(copy.date(2024y / March / 1d), "01.03.2024");
}

TEST(CldrShortDate, HoldsThePatternsAndChoosesByCountryName) {
  struct Case {
    const char* locale_name;
    CldrShortDate language;
    const char* pattern;
  };
  // The choice rests on the country as Windows spells it out in the locale name. Short forms such
  // as "Uk" or "en_US.utf-8" are not recognised and get the German pattern, which serves as the
  // default.
  const Case CASES[] = {
      {"English_United Kingdom.1252", CldrShortDate::BritishEnglish, "dd/MM/y"},
      {"English_United States.1252", CldrShortDate::AmericanEnglish, "M/d/yy"},
      {"German_Germany.1252", CldrShortDate::German, "dd.MM.yy"},
      {"Uk", CldrShortDate::German, "dd.MM.yy"},
      {"en_US.utf-8", CldrShortDate::German, "dd.MM.yy"},
  };
  for (const auto& c : CASES) {
    SCOPED_TRACE(c.locale_name);
    EXPECT_EQ(cldr_short_date_for(c.locale_name), c.language);
    EXPECT_EQ(cldr_short_date_pattern(c.language), c.pattern);
  }
}

TEST(ExcelDateFormat, TranslatesStrftimeDirectivesAndEscapesLiterals) {
  struct Case {
    const char* pattern;
    const char* expected;
  };
  // Excel uses "mm" for both months and minutes and tells them apart by the neighbouring codes, so
  // %m and %M give the same text. %e and the forms with a dash drop the leading zero, and %D and
  // %F are expanded into their parts. Punctuation and the Japanese characters pass through
  // unescaped.
  const Case CASES[] = {
      {"%d.%m.%Y", "dd.mm.yyyy"},
      {"%m/%d/%Y", "mm/dd/yyyy"},
      {"%d/%m/%y", "dd/mm/yy"},
      {"%H:%M:%S", "HH:mm:ss"},
      {"%e %b %Y", "d mmm yyyy"},
      {"%A, %-d. %B %Y", "dddd, d. mmmm yyyy"},
      {"%-m/%-d/%Y %-H:%M", "m/d/yyyy H:mm"},
      {"%D", "mm/dd/yy"},
      {"%F", "yyyy-mm-dd"},
      {"%Y年%m月%d日", "yyyy年mm月dd日"},
      {"%d de %B", "dd \\d\\e mmmm"},  // letters outside directives would read as codes
      {"%d%% %Q%", "dd\\% \\%"},        // unknown directive left out; a lone % kept as text
  };
  for (const auto& c : CASES) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(excel_date_format(c.pattern), c.expected);
  }
}

// The string overload translates strftime directives, while the CldrShortDate overload starts from
// the CLDR pattern and widens its year, so "dd.MM.yy" becomes "dd.MM.yyyy". Formats taken from a
// locale keep that locale's year length, as the British one shows.
TEST(ExcelDateFormat, FollowsTheLocaleOrTheCldrPatternWithDoubledYears) {
  EXPECT_EQ(LocaleFormat(GERMAN).excel_date_format(), "dd.mm.yyyy");
  EXPECT_EQ(LocaleFormat(AMERICAN).excel_date_format(), "mm/dd/yyyy");
  EXPECT_EQ(LocaleFormat(BRITISH).excel_date_format(), "dd/mm/yy");
  EXPECT_EQ(excel_date_format(CldrShortDate::German), "dd.MM.yyyy");
  EXPECT_EQ(excel_date_format(CldrShortDate::AmericanEnglish), "M/d/yyyy");
}

TEST(ExcelCurrencyFormat, PutsTheSymbolWhereTheLocaleDoesAndNegativesInRed) {
  // The part before the semicolon is for positive amounts and the part after it for negative ones.
  // "_-" leaves a gap as wide as a minus and "* " fills the cell with spaces, which keeps the
  // digits aligned. The comma and point in "#,##0.00" are fixed code characters, so German uses
  // them as well.
  EXPECT_EQ(LocaleFormat(GERMAN).excel_currency_format(), "_-* #,##0.00_-€;[Red]-* #,##0.00_-€");
  EXPECT_EQ(LocaleFormat(AMERICAN).excel_currency_format(), "_-* $#,##0.00_-;[Red]-* $#,##0.00_-");
  EXPECT_EQ(LocaleFormat(BRITISH).excel_currency_format(), "_-* £#,##0.00_-;[Red]-* £#,##0.00_-");
  // Letters of a symbol would otherwise be read as codes (d for day, s for second).
  EXPECT_EQ(excel_currency_format("Kč", false), "_-* #,##0.00_-\\Kč;[Red]-* #,##0.00_-\\Kč");
}

}  // namespace
}  // namespace zuna::core
