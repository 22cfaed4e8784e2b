#pragma once

#include <array>
#include <chrono>
#include <climits>
#include <memory>
#include <string>
#include <string_view>

namespace zuna::core {

// A locale's numeric and monetary conventions as localeconv() gives them, texts in UTF-8.
// A grouping holds one group size per byte, the last one repeating; CHAR_MAX ends grouping.
// The integer fields keep CHAR_MAX where the locale leaves them open.
struct LocaleConventions {
  std::string decimal_point = ".";
  std::string thousands_sep;
  std::string grouping;
  std::string mon_decimal_point;
  std::string mon_thousands_sep;
  std::string mon_grouping;
  std::string currency_symbol;
  std::string positive_sign;
  std::string negative_sign;
  int frac_digits = CHAR_MAX;
  int p_cs_precedes = CHAR_MAX;
  int n_cs_precedes = CHAR_MAX;
  int p_sep_by_space = CHAR_MAX;
  int n_sep_by_space = CHAR_MAX;
  int p_sign_posn = CHAR_MAX;
  int n_sign_posn = CHAR_MAX;
};

// The conventions override all ZUNA processes apply after setting their locale: both thousands
// separators become one plain space; a currency symbol "Eu" placed before positive amounts
// becomes "€" after the amount, separated by a space.
LocaleConventions with_conventions_override(LocaleConventions conventions);

// Formatting over given conventions. Negative decimals count as 0; a value that rounds to zero
// carries no sign. Non-finite values come out as "nan", "inf" or "-inf".
std::string format_currency(const LocaleConventions& conventions, double amount, int decimals);
std::string format_number(const LocaleConventions& conventions, double value, int decimals,
                          bool grouped);

// Unicode CLDR short date patterns, for platforms whose locales do not give a date pattern.
enum class CldrShortDate { German, BritishEnglish, AmericanEnglish };
std::string_view cldr_short_date_pattern(CldrShortDate language);
// British English for a name containing "United Kingdom", American English for one containing
// "United States", German otherwise (Windows locale names spell out the country).
CldrShortDate cldr_short_date_for(std::string_view locale_name);

// Workbook (Excel) number formats. A strftime date pattern translates directive by directive:
// %d dd, %m mm, %Y yyyy, %H HH, %M mm, %S ss, and also %y yy, %b and %h mmm, %B mmmm, %e d,
// %a ddd, %A dddd, %D mm/dd/yy, %F yyyy-mm-dd, %% %, the flag "-" unpadded (%-d d); other
// directives are left out. Characters that a workbook would read as format codes are escaped,
// so that they show as written.
std::string excel_date_format(std::string_view strftime_pattern);
// A CLDR pattern with every y doubled ("dd.MM.yy" becomes "dd.MM.yyyy").
std::string excel_date_format(CldrShortDate language);
// Two decimals, grouped, negatives red, the symbol on the side where the locale puts it.
std::string excel_currency_format(std::string_view currency_symbol, bool symbol_before_amount);

enum class ConventionsOverride { Apply, Skip };

// The one formatter of text meant for people. Reads everything from its own copy of the named
// locale when built and touches no global locale state afterwards, so it is safe to share
// between threads. A locale that is not installed is replaced as set_process_locale does,
// with a warning on stderr; construction never fails for that reason.
class LocaleFormat {
 public:
  explicit LocaleFormat(const std::string& locale_name,
                        ConventionsOverride override = ConventionsOverride::Apply);
  // For the locale that set_process_locale applied.
  static LocaleFormat for_process_locale();

  const std::string& locale_name() const { return locale_name_; }
  bool fell_back() const { return fell_back_; }
  const LocaleConventions& conventions() const { return conventions_; }

  // With the locale's own number of currency decimals (2 where the locale leaves it open).
  std::string currency(double amount) const;
  std::string currency(double amount, int decimals) const;
  std::string number(double value, int decimals, bool grouped = true) const;

  // The locale's date representation, as strftime's "%x".
  std::string date(std::chrono::sys_days day) const;
  // The strftime pattern behind date(), for example "%d.%m.%Y".
  const std::string& date_format() const { return date_format_; }

  // month is 1 to 12; anything else throws std::out_of_range.
  const std::string& month_abbrev(unsigned month) const;
  const std::string& month_full(unsigned month) const;

  // The locale's date representation as a workbook date format (on Windows, whose locales give
  // no pattern, the CLDR pattern of cldr_short_date_for).
  std::string excel_date_format() const;
  std::string excel_currency_format() const;

  const std::string& decimal_point() const { return conventions_.decimal_point; }
  const std::string& currency_symbol() const { return conventions_.currency_symbol; }
  // Whether the symbol stands before positive amounts.
  bool symbol_before_amount() const { return conventions_.p_cs_precedes == 1; }

 private:
  struct Handle;

  std::shared_ptr<const Handle> handle_;
  std::string locale_name_;
  bool fell_back_ = false;
  LocaleConventions conventions_;
  std::string date_format_;
  std::array<std::string, 12> month_abbrev_;
  std::array<std::string, 12> month_full_;
};

}  // namespace zuna::core
