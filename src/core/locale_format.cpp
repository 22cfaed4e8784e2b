/*
 * Formats numbers, amounts and dates by the conventions of a system locale and builds matching
 * format codes for workbooks. The LocaleFormat constructor opens the locale, reads its
 * conventions, date pattern and month names once and converts them to UTF-8; its methods then pass
 * these to the free functions. Digits are produced without any locale in magnitude(), and
 * grouping, decimal point, sign and symbol are added afterwards. The open locale stays in a shared
 * handle because date() still needs it.
 */
#include "core/locale_format.hpp"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <ctime>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/error.hpp"
#include "core/locale_settings.hpp"

namespace zuna::core {

namespace {

struct FreeLocale {
  void operator()(locale_t loc) const { freelocale(loc); }
};
using LocalePtr = std::unique_ptr<std::remove_pointer_t<locale_t>, FreeLocale>;

}  // namespace

// Held through a shared pointer, so copies of a LocaleFormat use one open locale, which is freed
// with the last of them.
struct LocaleFormat::Handle {
  LocalePtr locale;
  std::string codeset;
};

namespace {

// Keeps the digits within the buffer of magnitude(): the largest double has 309 digits before the
// point, so 309 + 1 + 100 = 410 characters fit into 512.
constexpr int MAX_DECIMALS = 100;

// Locale data comes in the locale's own codeset; callers get UTF-8 whatever was installed.
class Utf8Converter {
 public:
  explicit Utf8Converter(std::string codeset) : codeset_(std::move(codeset)) {}

  // ASCII and UTF-8 text passes unchanged. If the conversion fails, each byte outside ASCII
  // becomes one '?', so the result is still valid UTF-8.
  std::string operator()(std::string_view text) const {
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii || is_utf8()) return std::string(text);
    if (auto converted = convert(text)) return *std::move(converted);
    std::string replaced(text);
    for (char& c : replaced) {
      if (static_cast<unsigned char>(c) >= 0x80) c = '?';
    }
    return replaced;
  }

 private:
  // Spellings differ between systems, so case, '-' and '_' are ignored: "UTF-8" and "utf8" both
  // count.
  bool is_utf8() const {
    std::string name;
    for (char c : codeset_) {
      if (c == '-' || c == '_') continue;
      name += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return name == "utf8";
  }

  std::optional<std::string> convert(std::string_view text) const {
    const iconv_t cd = iconv_open("UTF-8", codeset_.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string in(text);
    // A UTF-8 character takes at most four bytes, hence the factor. Should the space still run
    // out, iconv reports an error and the caller falls back to '?'.
    std::string out(in.size() * 4 + 4, '\0');
    char* in_ptr = in.data();
    std::size_t in_left = in.size();
    char* out_ptr = out.data();
    std::size_t out_left = out.size();
    const std::size_t result = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
    iconv_close(cd);
    // An incomplete character at the end is a failure too; a half-converted text is never
    // returned.
    if (result == static_cast<std::size_t>(-1) || in_left != 0) return std::nullopt;
    out.resize(out.size() - out_left);
    return out;
  }

  std::string codeset_;
};

// localeconv() reads the calling thread's locale and fills one static buffer.
std::mutex localeconv_mutex;

// uselocale() switches the calling thread alone and returns what was set before, so the destructor
// can restore it even when a copy in between throws.
class ThreadLocaleScope {
 public:
  explicit ThreadLocaleScope(locale_t loc) : previous_(uselocale(loc)) {}
  ~ThreadLocaleScope() { uselocale(previous_); }
  ThreadLocaleScope(const ThreadLocaleScope&) = delete;
  ThreadLocaleScope& operator=(const ThreadLocaleScope&) = delete;

 private:
  locale_t previous_;
};

LocaleConventions read_conventions(locale_t loc, const Utf8Converter& utf8) {
  // Taken before the locale is switched and released after it is restored, since locals are
  // destroyed in reverse order. The strings must be copied while it is held, because lc points
  // into the shared buffer.
  const std::lock_guard lock(localeconv_mutex);
  const ThreadLocaleScope scope(loc);
  const lconv* lc = std::localeconv();
  LocaleConventions c;
  c.decimal_point = utf8(lc->decimal_point);
  c.thousands_sep = utf8(lc->thousands_sep);
  // Copied without conversion: the bytes of a grouping are group sizes, not characters.
  c.grouping = lc->grouping;
  c.mon_decimal_point = utf8(lc->mon_decimal_point);
  c.mon_thousands_sep = utf8(lc->mon_thousands_sep);
  c.mon_grouping = lc->mon_grouping;
  c.currency_symbol = utf8(lc->currency_symbol);
  c.positive_sign = utf8(lc->positive_sign);
  c.negative_sign = utf8(lc->negative_sign);
  c.frac_digits = lc->frac_digits;
  c.p_cs_precedes = lc->p_cs_precedes;
  c.n_cs_precedes = lc->n_cs_precedes;
  c.p_sep_by_space = lc->p_sep_by_space;
  c.n_sep_by_space = lc->n_sep_by_space;
  c.p_sign_posn = lc->p_sign_posn;
  c.n_sign_posn = lc->n_sign_posn;
  return c;
}

// Tries the wanted name, then the fallbacks in their order, and stores the name that worked in
// applied_name, from which the constructor tells whether it fell back.
LocalePtr open_locale(const std::string& locale_name, std::string& applied_name) {
  if (LocalePtr loc{newlocale(LC_ALL_MASK, locale_name.c_str(), locale_t{})}) {
    applied_name = locale_name;
    return loc;
  }
  for (const char* fallback : FALLBACK_LOCALE_NAMES) {
    if (LocalePtr loc{newlocale(LC_ALL_MASK, fallback, locale_t{})}) {
      applied_name = fallback;
      std::cerr << "ZUNA: the locale \"" << locale_name
                << "\" is not available here; formatting with \"" << fallback << "\" instead.\n";
      return loc;
    }
  }
  throw Error("no usable locale, not even \"C\"");
}

// zero refers to the rounded digits, so callers can leave the minus off an amount that rounds to
// nothing.
struct Magnitude {
  std::string integer;
  std::string fraction;
  bool zero = true;
};

// The rounded absolute value as digits, independent of any locale.
Magnitude magnitude(double value, int decimals) {
  std::array<char, 512> buffer{};
  // With two decimals -1234.5 gives "1234" and "50", while -0.004 gives "0" and "00" with zero
  // set. to_chars ignores the locale, so the point searched for below is a '.' on any system.
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                          std::fabs(value), std::chars_format::fixed, decimals);
  if (error != std::errc{}) throw std::logic_error("number too long to format");
  const std::string_view digits(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
  const auto point = digits.find('.');
  Magnitude m;
  // Without decimals there is no point; substr(0, npos) then takes all the digits.
  m.integer = std::string(digits.substr(0, point));
  if (point != std::string_view::npos) m.fraction = std::string(digits.substr(point + 1));
  m.zero = digits.find_first_not_of("0.") == std::string_view::npos;
  return m;
}

// Cuts groups off the right end. The sizes in grouping are used in turn and the last one repeats:
// sizes 3 and 2 turn "1234567" into "567", "34" and the rest "12", joined as "12,34,567" with a
// comma.
std::string group_digits(std::string_view digits, std::string_view grouping,
                         std::string_view separator) {
  if (separator.empty() || grouping.empty()) return std::string(digits);
  std::vector<std::string_view> groups;
  std::size_t end = digits.size();
  std::size_t next = 0;
  int size = 0;
  while (end > 0) {
    if (next < grouping.size()) size = grouping[next++];
    // A size of CHAR_MAX means no further grouping. Stopping when the size reaches the remaining
    // length keeps a separator from appearing in front: "123" stays "123".
    if (size <= 0 || size == CHAR_MAX || static_cast<std::size_t>(size) >= end) break;
    groups.push_back(digits.substr(end - static_cast<std::size_t>(size)));
    digits = digits.substr(0, end - static_cast<std::size_t>(size));
    end = digits.size();
  }
  std::string out(digits);
  for (auto group = groups.rbegin(); group != groups.rend(); ++group) {
    out += separator;
    out += *group;
  }
  return out;
}

// Must run before magnitude(), which would take the letters of "inf" or "nan" for digits.
std::optional<std::string> non_finite(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  return std::nullopt;
}

std::string point_or_default(const std::string& point) { return point.empty() ? "." : point; }

enum class Piece { Sign, Symbol, Value };

// Places sign, symbol and value as the POSIX monetary rules describe for one sign position
// (0 to 4) and one sep_by_space (0 to 2).
std::string arrange_currency(std::string sign, std::string symbol, std::string value,
                             bool symbol_first, int sign_posn, int sep_by_space) {
  // Position 0 puts the amount in parentheses in place of the sign, so the sign text is not used:
  // "(5.00 €)" with the symbol last and a space.
  if (sign_posn == 0) {
    std::string inner = symbol_first ? symbol : value;
    const std::string& second = symbol_first ? value : symbol;
    if (sep_by_space == 1 && !symbol.empty()) inner += ' ';
    return "(" + inner + second + ")";
  }
  std::vector<std::pair<Piece, std::string>> pieces;
  const auto sign_piece = std::pair{Piece::Sign, std::move(sign)};
  const auto symbol_piece = std::pair{Piece::Symbol, std::move(symbol)};
  const auto value_piece = std::pair{Piece::Value, std::move(value)};
  // Tells whether the sign stands next to the symbol, which decides below where the space belongs.
  bool sign_by_symbol = true;
  switch (sign_posn) {
    case 2:
      pieces = symbol_first ? decltype(pieces){symbol_piece, value_piece, sign_piece}
                            : decltype(pieces){value_piece, symbol_piece, sign_piece};
      sign_by_symbol = !symbol_first;
      break;
    case 3:
      pieces = symbol_first ? decltype(pieces){sign_piece, symbol_piece, value_piece}
                            : decltype(pieces){value_piece, sign_piece, symbol_piece};
      break;
    case 4:
      pieces = symbol_first ? decltype(pieces){symbol_piece, sign_piece, value_piece}
                            : decltype(pieces){value_piece, symbol_piece, sign_piece};
      break;
    // Position 1, and also values that name no position, such as the CHAR_MAX by which the "C"
    // locale says "unspecified".
    default:
      pieces = symbol_first ? decltype(pieces){sign_piece, symbol_piece, value_piece}
                            : decltype(pieces){sign_piece, value_piece, symbol_piece};
      sign_by_symbol = symbol_first;
      break;
  }
  // Has to come before the search for neighbours: without a sign, symbol and value may become
  // adjacent, and the indexes below count the remaining pieces.
  std::erase_if(pieces, [](const auto& piece) { return piece.second.empty(); });

  const auto find = [&](Piece kind) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (pieces[i].first == kind) return i;
    }
    return std::nullopt;
  };
  // A space goes before the piece at this index, if the two pieces meet there.
  const auto between = [&](Piece a, Piece b) -> std::optional<std::size_t> {
    const auto ia = find(a);
    const auto ib = find(b);
    if (!ia || !ib || (*ia + 1 != *ib && *ib + 1 != *ia)) return std::nullopt;
    return std::max(*ia, *ib);
  };
  std::optional<std::size_t> space_before;
  if (sep_by_space == 1) {
    if (!sign_by_symbol) {
      // With sign, value, symbol the latter two have indexes 1 and 2, so the space goes before
      // piece 2: "-5.00 €".
      space_before = between(Piece::Symbol, Piece::Value);
    } else if (const auto iv = find(Piece::Value); iv && pieces.size() > 1) {
      space_before = *iv == 0 ? 1 : *iv;
    }
  } else if (sep_by_space == 2) {
    space_before = sign_by_symbol ? between(Piece::Symbol, Piece::Sign)
                                  : between(Piece::Sign, Piece::Value);
  }
  std::string out;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    // An empty optional equals no index, so no space is added then.
    if (space_before == i) out += ' ';
    out += pieces[i].second;
  }
  return out;
}

}  // namespace

LocaleConventions with_conventions_override(LocaleConventions conventions) {
  // assign() rather than = " ": g++ 12 warns falsely (-Wrestrict) on the latter at -O3.
  conventions.thousands_sep.assign(1, ' ');
  conventions.mon_thousands_sep.assign(1, ' ');
  // The symbol and its place change together: the euro sign follows the amount after a space, for
  // positive and negative amounts alike. Sign positions stay as the locale has them.
  if (conventions.currency_symbol == "Eu" && conventions.p_cs_precedes == 1) {
    conventions.currency_symbol = "€";
    conventions.p_cs_precedes = 0;
    conventions.n_cs_precedes = 0;
    conventions.p_sep_by_space = 1;
    conventions.n_sep_by_space = 1;
  }
  return conventions;
}

std::string format_number(const LocaleConventions& conventions, double value, int decimals,
                          bool grouped) {
  if (auto text = non_finite(value)) return *text;
  decimals = std::clamp(decimals, 0, MAX_DECIMALS);
  const Magnitude m = magnitude(value, decimals);
  // The minus depends on the rounded digits: -0.004 with two decimals prints "0.00", not "-0.00".
  std::string out = value < 0 && !m.zero ? "-" : "";
  out += grouped ? group_digits(m.integer, conventions.grouping, conventions.thousands_sep)
                 : m.integer;
  if (decimals > 0) out += point_or_default(conventions.decimal_point) + m.fraction;
  return out;
}

std::string format_currency(const LocaleConventions& conventions, double amount, int decimals) {
  if (auto text = non_finite(amount)) return *text;
  decimals = std::clamp(decimals, 0, MAX_DECIMALS);
  const Magnitude m = magnitude(amount, decimals);
  const bool negative = amount < 0 && !m.zero;

  std::string value =
      group_digits(m.integer, conventions.mon_grouping, conventions.mon_thousands_sep);
  if (decimals > 0) {
    // A locale without a monetary point uses its ordinary one, and "." if that is empty as well.
    const std::string& point = conventions.mon_decimal_point.empty()
                                   ? conventions.decimal_point
                                   : conventions.mon_decimal_point;
    value += point_or_default(point) + m.fraction;
  }
  std::string sign = negative ? conventions.negative_sign : conventions.positive_sign;
  // Some locales, "C" among them, define no negative sign; without this a negative amount could
  // look like a positive one.
  if (negative && sign.empty()) sign.assign(1, '-');
  const int precedes = negative ? conventions.n_cs_precedes : conventions.p_cs_precedes;
  const int sep = negative ? conventions.n_sep_by_space : conventions.p_sep_by_space;
  const int posn = negative ? conventions.n_sign_posn : conventions.p_sign_posn;
  // Unspecified values are CHAR_MAX: the symbol then goes after the amount, and the spacing falls
  // back to none.
  return arrange_currency(std::move(sign), conventions.currency_symbol, std::move(value),
                          precedes == 1, posn, sep == 1 || sep == 2 ? sep : 0);
}

std::string_view cldr_short_date_pattern(CldrShortDate language) {
  switch (language) {
    case CldrShortDate::German: return "dd.MM.yy";
    case CldrShortDate::BritishEnglish: return "dd/MM/y";
    case CldrShortDate::AmericanEnglish: return "M/d/yy";
  }
  // Reached only by a value outside the enumerators, for instance from a cast.
  throw std::logic_error("unknown CldrShortDate");
}

// Looks for the country in long locale names such as "English_United Kingdom.1252"; a name with
// neither country gets the German pattern.
CldrShortDate cldr_short_date_for(std::string_view locale_name) {
  if (locale_name.find("United Kingdom") != std::string_view::npos) {
    return CldrShortDate::BritishEnglish;
  }
  if (locale_name.find("United States") != std::string_view::npos) {
    return CldrShortDate::AmericanEnglish;
  }
  return CldrShortDate::German;
}

namespace {

// A backslash makes a workbook show the next character as it is instead of reading a code.
bool is_format_code_character(char c) {
  const bool ascii_alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  return ascii_alnum || std::string_view("\"#?@*_;[]%\\,.+").find(c) != std::string_view::npos;
}

// Works byte by byte: "kr." becomes "\k\r\.", while the bytes of "€" are not in the set and pass
// unchanged.
std::string escaped_format_literal(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (is_format_code_character(c)) out += '\\';
    out += c;
  }
  return out;
}

// Month and minute share "mm"; a workbook tells them apart by the hour or second codes next to
// them. A letter without an entry gives nullopt, and the caller drops that directive.
std::optional<std::string_view> excel_date_directive(char letter) {
  switch (letter) {
    case 'd': return "dd";
    case 'm': return "mm";
    case 'Y': return "yyyy";
    case 'H': return "HH";
    case 'M': return "mm";
    case 'S': return "ss";
    case 'y': return "yy";
    case 'b':
    case 'h': return "mmm";
    case 'B': return "mmmm";
    case 'e': return "d";
    case 'a': return "ddd";
    case 'A': return "dddd";
    case 'D': return "mm/dd/yy";
    case 'F': return "yyyy-mm-dd";
    case '%': return "\\%";
    default: return std::nullopt;
  }
}

}  // namespace

// Translates a strftime pattern piece by piece: "%d.%m.%Y" becomes "dd.mm.yyyy", and "%-d/%-m/%y"
// becomes "d/m/yy".
std::string excel_date_format(std::string_view strftime_pattern) {
  std::string out;
  for (std::size_t i = 0; i < strftime_pattern.size(); ++i) {
    const char c = strftime_pattern[i];
    // A '%' at the very end has no letter after it and is treated as plain text.
    if (c != '%' || i + 1 == strftime_pattern.size()) {
      // Points and commas between the parts of a date show as written; they need no escape.
      out += c == '.' || c == ',' ? std::string(1, c) : escaped_format_literal(std::string_view(&c, 1));
      continue;
    }
    char letter = strftime_pattern[++i];
    // glibc's flags and E/O modifiers; of them only "-" (no padding) shows in a workbook.
    bool unpadded = false;
    while (std::string_view("-_0^#EO").find(letter) != std::string_view::npos &&
           i + 1 < strftime_pattern.size()) {
      unpadded = unpadded || letter == '-';
      letter = strftime_pattern[++i];
    }
    if (const auto code = excel_date_directive(letter)) {
      // Two equal letters are a padded code, which "-" shortens from "dd" to "d". The comparison
      // leaves the escaped percent sign whole, also two characters long, and the length leaves
      // "yyyy" alone.
      const bool padded_pair = code->size() == 2 && (*code)[0] == (*code)[1];
      out += unpadded && padded_pair ? code->substr(0, 1) : *code;
    }
  }
  return out;
}

std::string excel_date_format(CldrShortDate language) {
  std::string out;
  for (const char c : cldr_short_date_pattern(language)) {
    out += c;
    // Doubling each 'y' turns "dd.MM.yy" into "dd.MM.yyyy" and "dd/MM/y" into "dd/MM/yy".
    if (c == 'y') out += 'y';
  }
  return out;
}

// Builds a section for positive and one for negative amounts, the latter in red. "_-" leaves the
// width of a minus so that digits line up, and "* " fills the cell with spaces. ',' and '.' are
// fixed parts of the code; the workbook shows the reader's own separators.
std::string excel_currency_format(std::string_view currency_symbol, bool symbol_before_amount) {
  const std::string symbol = escaped_format_literal(currency_symbol);
  if (symbol_before_amount) {
    return "_-* " + symbol + "#,##0.00_-;[Red]-* " + symbol + "#,##0.00_-";
  }
  return "_-* #,##0.00_-" + symbol + ";[Red]-* #,##0.00_-" + symbol;
}

LocaleFormat::LocaleFormat(const std::string& locale_name, ConventionsOverride override) {
  LocalePtr opened = open_locale(locale_name, locale_name_);
  fell_back_ = locale_name_ != locale_name;
  // The raw handle is taken before opened is moved away; it stays valid because handle_ now owns
  // the same locale.
  const locale_t loc = opened.get();
  std::string codeset = nl_langinfo_l(CODESET, loc);
  handle_ = std::make_shared<const Handle>(Handle{std::move(opened), std::move(codeset)});
  const Utf8Converter utf8(handle_->codeset);

  conventions_ = read_conventions(loc, utf8);
  if (override == ConventionsOverride::Apply) {
    // Affects the number and currency conventions; the date pattern and month names are still the
    // locale's own.
    conventions_ = with_conventions_override(std::move(conventions_));
  }
  date_format_ = utf8(nl_langinfo_l(D_FMT, loc));
  for (int i = 0; i < 12; ++i) {
    // Relies on the month constants following one another, January first.
    month_abbrev_[static_cast<std::size_t>(i)] = utf8(nl_langinfo_l(ABMON_1 + i, loc));
    month_full_[static_cast<std::size_t>(i)] = utf8(nl_langinfo_l(MON_1 + i, loc));
  }
}

LocaleFormat LocaleFormat::for_process_locale() { return LocaleFormat(process_locale_name()); }

std::string LocaleFormat::currency(double amount) const {
  const int digits = conventions_.frac_digits;
  // A negative count or CHAR_MAX means the locale gives no number of decimals; two are used then.
  return currency(amount, digits >= 0 && digits < CHAR_MAX ? digits : 2);
}

std::string LocaleFormat::currency(double amount, int decimals) const {
  return format_currency(conventions_, amount, decimals);
}

std::string LocaleFormat::number(double value, int decimals, bool grouped) const {
  return format_number(conventions_, value, decimals, grouped);
}

// Fills a tm by its own counting: years from 1900, months, weekdays and days of the year from 0. 1
// March 2024 gives tm_year 124, tm_mon 2, tm_wday 5 and tm_yday 60.
std::string LocaleFormat::date(std::chrono::sys_days day) const {
  const std::chrono::year_month_day ymd(day);
  const std::chrono::weekday weekday(day);
  const auto year_start = std::chrono::sys_days(ymd.year() / std::chrono::January / 1);
  std::tm tm{};
  tm.tm_year = static_cast<int>(ymd.year()) - 1900;
  tm.tm_mon = static_cast<int>(static_cast<unsigned>(ymd.month())) - 1;
  tm.tm_mday = static_cast<int>(static_cast<unsigned>(ymd.day()));
  tm.tm_wday = static_cast<int>(weekday.c_encoding());
  tm.tm_yday = static_cast<int>((day - year_start).count());
  tm.tm_isdst = -1;
  std::array<char, 256> buffer{};
  const std::size_t length =
      strftime_l(buffer.data(), buffer.size(), "%x", &tm, handle_->locale.get());
  // strftime_l writes in the locale's codeset, so the result needs the same conversion as the
  // stored names.
  return Utf8Converter(handle_->codeset)(std::string_view(buffer.data(), length));
}

std::string LocaleFormat::excel_date_format() const {
#ifdef _WIN32
  return core::excel_date_format(cldr_short_date_for(locale_name_));
#else
  // The core:: prefix is needed, because the member function of the same name hides the free ones.
  return core::excel_date_format(date_format_);
#endif
}

std::string LocaleFormat::excel_currency_format() const {
  return core::excel_currency_format(conventions_.currency_symbol, symbol_before_amount());
}

const std::string& LocaleFormat::month_abbrev(unsigned month) const {
  // Months count from 1. Without the check, month 0 would wrap around to a huge unsigned index.
  if (month < 1 || month > 12) throw std::out_of_range("month " + std::to_string(month));
  return month_abbrev_[month - 1];
}

const std::string& LocaleFormat::month_full(unsigned month) const {
  if (month < 1 || month > 12) throw std::out_of_range("month " + std::to_string(month));
  return month_full_[month - 1];
}

}  // namespace zuna::core
