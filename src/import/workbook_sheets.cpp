/*
 * Turns the cell rows of a worksheet into booking tables sorted by booking date. Row 0 is the
 * header in both readers: read_prepared_sheet compares it with the expected names to find the
 * column order, while read_cashbook_sheet skips it and relies on fixed columns. Both fetch cells
 * through cell_at and convert them with text_of, date_of and amount_of, which give no value for an
 * empty cell and throw Error for a type they cannot use. One such cell in a row that is read
 * therefore rejects the whole sheet.
 */
#include "import/workbook_sheets.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

#include "core/error.hpp"
#include "import/account_ident.hpp"
#include "import/csv_reader.hpp"

namespace zuna::importer {
namespace {

using std::chrono::sys_days;

const core::Cell MISSING{};

// Rows may be shorter than the header. A column past the end reads as MISSING, a namespace
// constant, so the returned reference stays valid.
const core::Cell& cell_at(const std::vector<core::Cell>& row, std::size_t column) {
  return column < row.size() ? row[column] : MISSING;
}

std::string number_text(double value) {
  char buffer[32];
  // Without a format, to_chars writes the shortest text that reads back as the same double, 0.1 as
  // "0.1" and 12.0 as "12", which fits the 32 characters.
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

bool is_empty(const core::Cell& cell) {
  const auto* text = std::get_if<std::string>(&cell);
  return std::holds_alternative<core::Missing>(cell) || (text && text->empty());
}

// A cell read as text; an empty text counts as no text.
std::optional<std::string> text_of(const core::Cell& cell) {
  if (const auto* text = std::get_if<std::string>(&cell)) return text->empty() ? std::nullopt : std::optional(*text);
  if (const auto* whole = std::get_if<std::int64_t>(&cell)) return std::to_string(*whole);
  if (const auto* real = std::get_if<double>(&cell)) return number_text(*real);
  if (std::holds_alternative<core::Missing>(cell)) return std::nullopt;
  throw Error("a text column holds a date");
}

std::optional<sys_days> iso_date(std::string_view text) {
  int year = 0;
  unsigned month = 0;
  unsigned day = 0;
  // The length is checked first because the fixed positions below depend on it.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const char* p = text.data();
  // Each part must be used up to its last character: in "2024-1a-05" the month stops after the 1
  // and the text is refused.
  if (std::from_chars(p, p + 4, year).ptr != p + 4 || std::from_chars(p + 5, p + 7, month).ptr != p + 7 ||
      std::from_chars(p + 8, p + 10, day).ptr != p + 10)
    return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
  // Refuses days the calendar lacks, such as 2023-02-29.
  return date.ok() ? std::optional(sys_days(date)) : std::nullopt;
}

// A date cell; a text is accepted as "dd.mm.yyyy" or "yyyy-mm-dd", as a user may type it.
std::optional<sys_days> date_of(const core::Cell& cell) {
  // Drops the time of day. Rounding down, not toward zero, keeps a time before 1970 on its own
  // day: 1969-12-31 18:00 stays on the 31st.
  if (const auto* stamp = std::get_if<std::chrono::sys_seconds>(&cell)) return std::chrono::floor<std::chrono::days>(*stamp);
  if (std::holds_alternative<core::Missing>(cell)) return std::nullopt;
  if (const auto* text = std::get_if<std::string>(&cell)) {
    if (text->empty()) return std::nullopt;
    if (auto day = dateadjuster(*text, "capy")) return day;
    if (auto day = iso_date(*text)) return day;
  }
  throw Error("a date column holds something other than dates");
}

std::optional<double> amount_of(const core::Cell& cell) {
  if (const auto* real = std::get_if<double>(&cell)) return *real;
  if (const auto* whole = std::get_if<std::int64_t>(&cell)) return static_cast<double>(*whole);
  if (std::holds_alternative<core::Missing>(cell)) return std::nullopt;
  if (const auto* text = std::get_if<std::string>(&cell)) {
    if (text->empty()) return std::nullopt;
    if (auto value = parse_german_number(*text)) return value;
  }
  throw Error("the amount column holds something other than numbers");
}

sys_days first_of_month(sys_days day) {
  const std::chrono::year_month_day ymd(day);
  return sys_days(ymd.year() / ymd.month() / 1);
}

void sort_by_booking_date(core::TransactionTable& table) {
  // Bookings of the same day keep their order in the sheet. Both readers add only rows that have a
  // time1.
  std::stable_sort(table.begin(), table.end(),
                   [](const core::Booking& a, const core::Booking& b) { return a.time1 < b.time1; });
}

// Where time1, time2, month, act, text, val and cat stand in each layout.
constexpr std::array<std::size_t, 7> CURRENT_LAYOUT = {0, 1, 2, 3, 4, 5, 6};
// The index is the field, the value its column: month moves to column 5, and act, text and val
// each stand one column further left than in the current layout.
constexpr std::array<std::size_t, 7> OLDER_LAYOUT = {0, 1, 5, 2, 3, 4, 6};

std::vector<std::string> header_names(const std::vector<core::Cell>& header_row) {
  std::vector<std::string> names;
  // Only the first seven columns count, so further ones may have any header. A shorter row gives
  // fewer names and matches neither layout.
  for (std::size_t c = 0; c < 7 && c < header_row.size(); ++c) names.push_back(text_of(header_row[c]).value_or(""));
  return names;
}

std::vector<std::string> in_layout(const std::vector<std::string>& headers, const std::array<std::size_t, 7>& layout) {
  std::vector<std::string> names(7);
  // Headers come in field order and are put where the layout has them: with OLDER_LAYOUT,
  // headers[2] lands in names[5].
  for (std::size_t field = 0; field < 7; ++field) names.at(layout[field]) = headers.at(field);
  return names;
}

const std::array<std::size_t, 7>& layout_of(const std::vector<std::string>& names, const std::vector<std::string>& headers) {
  if (names == in_layout(headers, CURRENT_LAYOUT)) return CURRENT_LAYOUT;
  if (names == in_layout(headers, OLDER_LAYOUT)) return OLDER_LAYOUT;
  throw Error("the sheet's headers match neither workbook layout");
}

}  // namespace

PreparedSheet read_prepared_sheet(const SheetRows& rows, const std::vector<std::string>& headers,
                                  const std::string& not_assigned) {
  if (rows.empty()) throw Error("the sheet is empty");
  // Must come before layout_of, which reads headers 0 to 6. It is a logic_error because the
  // caller, not the sheet, is at fault.
  if (headers.size() < 7) throw std::logic_error("read_prepared_sheet: fewer than seven headers");
  const auto& layout = layout_of(header_names(rows.front()), headers);

  PreparedSheet sheet;
  // The account is taken from the ninth column of the first data row alone, even if the loop below
  // skips that row.
  sheet.account = rows.size() > 1 ? text_of(cell_at(rows[1], 8)).value_or(not_assigned) : not_assigned;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const auto& row = rows[r];
    if (is_empty(cell_at(row, 0)) || is_empty(cell_at(row, 4))) continue;
    core::Booking booking;
    booking.time1 = date_of(cell_at(row, layout[0]));
    booking.time2 = date_of(cell_at(row, layout[1]));
    booking.month = date_of(cell_at(row, layout[2]));
    booking.act = text_of(cell_at(row, layout[3]));
    booking.text = text_of(cell_at(row, layout[4]));
    booking.val = amount_of(cell_at(row, layout[5]));
    booking.cat = text_of(cell_at(row, layout[6]));
    sheet.table.push_back(std::move(booking));
  }
  // A sheet whose rows were all skipped is an error here, whereas read_cashbook_sheet returns an
  // empty table.
  if (sheet.table.empty()) throw Error("no booking has a date and a text");
  sort_by_booking_date(sheet.table);
  return sheet;
}

core::TransactionTable read_cashbook_sheet(const SheetRows& rows, const std::string& act) {
  if (rows.empty()) throw Error("the sheet is empty");
  core::TransactionTable table;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const auto& row = rows[r];
    const auto day = date_of(cell_at(row, 0));
    // A row without a date is passed over whatever its other cells hold, so they are not checked.
    if (!day) continue;
    core::Booking entry;
    entry.time1 = day;
    entry.time2 = day;
    entry.month = first_of_month(*day);
    entry.act = act;
    entry.text = text_of(cell_at(row, 1));
    entry.val = amount_of(cell_at(row, 2));
    // Must precede the sign change, which dereferences val. An amount of 0 is present and passes.
    // The row number counts the header as row 1, so r = 1 is reported as row 2. The sign is then
    // turned: 12.5 in the sheet is stored as -12.5.
    if (!entry.text || !entry.val) throw Error("row " + std::to_string(r + 1) + " has a date but no text or amount");
    *entry.val = -*entry.val;
    // Category, account name and cashcat may be empty; unlike text and amount they are stored
    // without a value.
    entry.cat = text_of(cell_at(row, 3));
    entry.acc_name = text_of(cell_at(row, 4));
    entry.cashcat = text_of(cell_at(row, 5));
    table.push_back(std::move(entry));
  }
  sort_by_booking_date(table);
  return table;
}

}  // namespace zuna::importer
