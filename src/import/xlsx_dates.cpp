/*
 * Tells whether a cell's number format shows a date or time, and turns serial day numbers into
 * moments. Built-in formats are judged by id, custom ones by scanning the code up to the first
 * date letter that is not literal text. The functions share no state, and a serial is converted
 * the same way whatever the format says.
 */
#include "import/xlsx_dates.hpp"

#include <cmath>
#include <cstdint>
#include <string_view>

namespace zuna::importer {
namespace {

// One past 9999-12-31, the last day a workbook can show.
constexpr double SERIAL_LIMIT = 2958466.0;
constexpr std::int64_t SECONDS_PER_DAY = 86400;
// Serial 61 is the first day after Excel's fictitious 1900-02-29.
constexpr std::int64_t FIRST_SECOND_AFTER_LEAP_BUG = 61 * SECONDS_PER_DAY;

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (lower_ascii(text[i]) != lower_ascii(prefix[i])) return false;
  return true;
}

bool is_date_letter(char c) {
  switch (lower_ascii(c)) {
    case 'd': case 'm': case 'y': case 'h': case 's': case 'e': case 'g': case 'b':
      return true;
    default:
      return false;
  }
}

// [h], [mm], [ss]: elapsed hours, minutes or seconds.
bool is_elapsed_time(std::string_view bracket) {
  if (bracket.empty()) return false;
  const char unit = lower_ascii(bracket.front());
  if (unit != 'h' && unit != 'm' && unit != 's') return false;
  for (const char c : bracket)
    if (lower_ascii(c) != unit) return false;
  return true;
}

// "0.00E+00": the exponent of a scientific format, not Excel's year letter e.
bool is_exponent(std::string_view code, std::size_t i) {
  return lower_ascii(code[i]) == 'e' && i + 1 < code.size() && (code[i + 1] == '+' || code[i + 1] == '-');
}

}  // namespace

bool is_date_format_id(int id) {
  return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

bool is_date_format_code(std::string_view code) {
  constexpr std::string_view GENERAL = "General";
  for (std::size_t i = 0; i < code.size(); ++i) {
    switch (code[i]) {
      case '"':
        // Jumps to the closing quote. Where there is none, the rest of the code is literal, so no
        // date letter can follow.
        i = code.find('"', i + 1);
        if (i == std::string_view::npos) return false;
        break;
      case '\\':
      case '_':
      case '*':
        ++i;
        break;
      case '[': {
        const auto end = code.find(']', i + 1);
        if (end == std::string_view::npos) return false;
        if (is_elapsed_time(code.substr(i + 1, end - i - 1))) return true;
        i = end;
        break;
      }
      default:
        // Without this the G of "General" would count as a date letter. The index stops on the
        // last letter, as the loop itself steps past it.
        if (starts_with_ignoring_case(code.substr(i), GENERAL)) {
          i += GENERAL.size() - 1;
        } else if (is_exponent(code, i)) {
          ++i;
        } else if (is_date_letter(code[i])) {
          return true;
        }
    }
  }
  return false;
}

std::optional<std::chrono::sys_seconds> serial_to_time(double serial, DateSystem system) {
  using namespace std::chrono;
  // Written as a negation so that NaN, which fails both comparisons, is refused too.
  if (!(serial >= 0.0 && serial < SERIAL_LIMIT)) return std::nullopt;
  const auto total = static_cast<std::int64_t>(std::llround(serial * static_cast<double>(SECONDS_PER_DAY)));
  sys_days epoch;
  switch (system) {
    case DateSystem::Excel1904:
      epoch = sys_days(1904y / January / 1);
      break;
    case DateSystem::Excel1900:
      // The epoch is chosen after rounding: 60.999999 rounds to the first second of serial 61 and
      // gives 1900-03-01, where the later epoch would give 1900-03-02.
      epoch = total >= FIRST_SECOND_AFTER_LEAP_BUG ? sys_days(1899y / December / 30) : sys_days(1899y / December / 31);
      break;
  }
  return sys_seconds(epoch) + seconds(total);
}

}  // namespace zuna::importer
