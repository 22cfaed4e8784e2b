#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace zuna::importer {

// Where a workbook counts its serial day numbers from (workbookPr date1904).
enum class DateSystem { Excel1900, Excel1904 };

// Whether a built-in number format shows a date or time: 14-22, 45-47 and the locale-dependent
// 27-36 and 50-58.
bool is_date_format_id(int id);

// Whether a custom number format code shows a date or time: a date or time letter (d m y h s,
// and Excel's e g b) outside quoted text, backslash escapes, "_x" spacing and "*x" fill, and
// brackets such as [Red] or [$-407]; the elapsed-time brackets [h] [mm] [ss] count as time.
bool is_date_format_code(std::string_view code);

// The moment a serial day number stands for, to the nearest second; none outside the range of
// dates a workbook can hold (before day 0 or after 9999-12-31). In the 1900 system serial 1 is
// 1900-01-01, and Excel counts a 1900-02-29 that never was: serial 60 and 61 both give 1900-03-01.
std::optional<std::chrono::sys_seconds> serial_to_time(double serial, DateSystem system);

}  // namespace zuna::importer
