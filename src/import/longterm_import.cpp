/*
 * Loads a nine-column CSV of long-term bookings into one dataset per account. The cells are read
 * as text; the column order and the amount notation are settled from the whole table before any
 * row is converted. The rows are then grouped by account, and each group is stored under the
 * long-term prefix plus the account, in a dataset created if absent. A file that cannot be read or
 * has another column count stores nothing, while an unreadable date or amount leaves its field
 * empty and keeps the row.
 */
#include "import/longterm_import.hpp"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/error.hpp"
#include "import/csv_reader.hpp"
#include "storage/database.hpp"
#include "storage/records.hpp"

namespace zuna::importer {
namespace {

constexpr std::size_t COLUMN_COUNT = 9;

// Where each field sits; the older layout wrote the month after the amount.
struct Layout {
  std::size_t booking_date = 0;
  std::size_t value_date = 1;
  std::size_t month = 2;
  std::size_t kind = 3;
  std::size_t text = 4;
  std::size_t amount = 5;
  std::size_t category = 6;
  std::size_t main_category = 7;
  std::size_t account = 8;
};
constexpr Layout CURRENT_LAYOUT{};
// Filled by position in the member order of Layout: month 5, kind 2, text 3, amount 4. Reordering
// the members would silently change what these numbers mean.
constexpr Layout OLDER_LAYOUT{0, 1, 5, 2, 3, 4, 6, 7, 8};

enum class Notation { German, Machine };

const std::string* text_of(const core::Cell& cell) { return std::get_if<std::string>(&cell); }

// Takes exactly count digits. from_chars accepts a minus sign, so "-5" is refused by hand, and "5
// " fails the end test because it stops early.
std::optional<int> digits_at(std::string_view text, std::size_t pos, std::size_t count) {
  if (pos + count > text.size()) return std::nullopt;
  int value = 0;
  const char* begin = text.data() + pos;
  const auto [end, error] = std::from_chars(begin, begin + count, value);
  if (error != std::errc() || end != begin + count || *begin == '-' || *begin == '+') return std::nullopt;
  return value;
}

// "HH:MM", "HH:MM:SS" or "HH:MM:SS.ffffff".
bool is_time_of_day(std::string_view text) {
  // Lengths 6 and 7 would be cut-off seconds. This test also keeps the fixed positions read below
  // inside the text.
  if (text.size() != 5 && text.size() < 8) return false;
  const auto hours = digits_at(text, 0, 2);
  const auto minutes = digits_at(text, 3, 2);
  if (!hours || !minutes || text[2] != ':' || *hours > 23 || *minutes > 59) return false;
  if (text.size() == 5) return true;
  const auto seconds = digits_at(text, 6, 2);
  if (text[5] != ':' || !seconds || *seconds > 59) return false;
  if (text.size() == 8) return true;
  return text[8] == '.' && text.size() > 9 && digits_at(text, 9, text.size() - 9).has_value();
}

std::optional<double> parse_machine_number(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars also reads "inf" and "nan", which are no amounts.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<double> parse_amount(std::string_view text, Notation notation) {
  switch (notation) {
    case Notation::German: return parse_german_number(text);
    case Notation::Machine: return parse_machine_number(text);
  }
  throw std::logic_error("unknown Notation");
}

// Old files were written by machine ("-45.99") or by hand in German ("-45,99"); one decimal
// comma decides for the whole column, since "1.234" means different things in the two.
Notation notation_of(const std::vector<std::vector<core::Cell>>& rows, std::size_t column) {
  for (const auto& row : rows) {
    const auto* text = text_of(row[column]);
    if (text != nullptr && text->find(',') != std::string::npos) return Notation::German;
  }
  return Notation::Machine;
}

// Empty cells are passed over, but one unreadable text rules the column out. A column without any
// value does not count as numbers, so it cannot decide the layout.
bool holds_numbers(const std::vector<std::vector<core::Cell>>& rows, std::size_t column) {
  const Notation notation = notation_of(rows, column);
  bool any_value = false;
  for (const auto& row : rows) {
    const auto* text = text_of(row[column]);
    if (text == nullptr) continue;
    if (!parse_amount(*text, notation)) return false;
    any_value = true;
  }
  return any_value;
}

std::optional<std::chrono::sys_days> date_of(const core::Cell& cell) {
  const auto* text = text_of(cell);
  return text != nullptr ? parse_longterm_date(*text) : std::nullopt;
}

storage::OptionalText optional_text(const core::Cell& cell) {
  const auto* text = text_of(cell);
  return text != nullptr ? storage::OptionalText(*text) : std::nullopt;
}

std::optional<core::RawTable> read_longterm_file(const std::filesystem::path& file) {
  CsvOptions options;
  options.encoding = Encoding::Utf8;
  options.recognise_numbers = false;  // amounts are read per notation below, texts stay texts
  try {
    core::RawTable table = read_csv(file, options);
    // Both layouts index up to column 8, so a table of another width fits neither.
    if (table.columns.size() != COLUMN_COUNT) return std::nullopt;
    return table;
  } catch (const Error&) {
    return std::nullopt;
  }
}

// The bookings of one account in file order, their dataset id still unset.
struct AccountRows {
  std::string account;
  std::vector<storage::Account_data> rows;
};

std::vector<AccountRows> bookings_by_account(const core::RawTable& table) {
  // A booking text of digits alone must not pass for an amount: the older layout has months,
  // never numbers, where the current one has its amounts.
  const bool older = holds_numbers(table.rows, OLDER_LAYOUT.amount) && !holds_numbers(table.rows, CURRENT_LAYOUT.amount);
  // "2021-05" in column 5 is no number, so numbers in column 4 mean the older layout. With
  // "-45.99" in column 5 the file is current, even if the texts in column 4 are all digits.
  const Layout& layout = older ? OLDER_LAYOUT : CURRENT_LAYOUT;
  const Notation notation = notation_of(table.rows, layout.amount);
  std::vector<AccountRows> accounts;
  // Holds positions instead of pointers, because accounts may move its elements as it grows.
  std::map<std::string, std::size_t, std::less<>> index_of_account;
  for (const auto& cells : table.rows) {
    // Without an account a row has no long-term dataset to go to.
    const auto* account = text_of(cells[layout.account]);
    if (account == nullptr) continue;
    // The size before the push is the new group's position, so groups come in the order in which
    // their accounts first appear.
    auto [found, added] = index_of_account.try_emplace(*account, accounts.size());
    if (added) accounts.push_back({*account, {}});

    storage::Account_data row;
    row.time1 = date_of(cells[layout.booking_date]);
    row.time2 = date_of(cells[layout.value_date]);
    row.month = date_of(cells[layout.month]);
    row.act = optional_text(cells[layout.kind]);
    row.booking_text = optional_text(cells[layout.text]);
    if (const auto* amount = text_of(cells[layout.amount])) row.booking_value = parse_amount(*amount, notation);
    row.category = optional_text(cells[layout.category]);
    row.main_category = optional_text(cells[layout.main_category]);
    accounts[found->second].rows.push_back(std::move(row));
  }
  return accounts;
}

}  // namespace

// Reads "2021-05" as 1 May 2021, and "2021-05-03" or "03.05.2021" as 3 May. A time of day may
// follow; it is checked and then dropped. Text of another shape leaves the parts unset and gives
// nullopt.
std::optional<std::chrono::sys_days> parse_longterm_date(std::string_view text) {
  std::optional<int> year;
  std::optional<int> month;
  std::optional<int> day;
  std::string_view rest;
  if (text.size() == 7 && text[4] == '-') {
    year = digits_at(text, 0, 4);
    month = digits_at(text, 5, 2);
    day = 1;
  } else if (text.size() >= 10 && text[4] == '-' && text[7] == '-') {
    year = digits_at(text, 0, 4);
    month = digits_at(text, 5, 2);
    day = digits_at(text, 8, 2);
    rest = text.substr(10);
  } else if (text.size() >= 10 && text[2] == '.' && text[5] == '.') {
    day = digits_at(text, 0, 2);
    month = digits_at(text, 3, 2);
    year = digits_at(text, 6, 4);
    rest = text.substr(10);
  }
  if (!year || !month || !day) return std::nullopt;
  // What follows the date must be a blank or "T" and a full time: "2021-05-03 10:30" passes,
  // "2021-05-03x" does not.
  if (!rest.empty() && !((rest[0] == ' ' || rest[0] == 'T') && is_time_of_day(rest.substr(1)))) {
    return std::nullopt;
  }
  const std::chrono::year_month_day date{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
                                         std::chrono::day(static_cast<unsigned>(*day))};
  // Tested before the conversion, which would turn 30 February 2021 into 2 March.
  if (!date.ok()) return std::nullopt;
  return std::chrono::sys_days(date);
}

void longtermdata_import(storage::Connection& conn, const std::filesystem::path& file,
                         const core::DictLanguage& dictionary) {
  const auto table = read_longterm_file(file);
  if (!table) return;
  const auto& names = core::section(dictionary, "DataPreparation_vars");
  const std::string& prefix = core::text(names, "longterm_name", 0);
  const std::string& holiday_account = core::text(names, "holidayvars_name", 0);

  for (auto& [account, rows] : bookings_by_account(*table)) {
    const std::string name = prefix + account;
    std::int64_t datafile_id = 0;
    // An existing dataset is used as it stands and gets the new rows; the process type chosen
    // below applies to newly created ones.
    if (const auto existing = storage::get_datafile(conn, name)) {
      datafile_id = existing->id;
    } else {
      const std::string process_type = account == holiday_account ? "longterm_holiday" : "longterm";
      datafile_id = storage::add_datafile(conn, {0, name, account, std::nullopt, process_type});
    }
    // The groups arrive without a dataset id, so it has to be set before the rows are stored.
    for (auto& row : rows) row.datafile_id = datafile_id;
    storage::add_cleaned_data(conn, rows);
  }
}

}  // namespace zuna::importer
