/*
 * Lists the stored datasets, prints the bookings of one of them, runs the bare start-up set-up and
 * removes the data of a session. Each command checks its arguments, starts a CliSession and, where
 * it needs data, opens a connection from it. Bookings from three kinds of tables are first brought
 * into one form, named columns with rows of JSON values, and the three printers work on that form
 * without knowing the source. In it a missing value stays null, and each output format decides how
 * to show it.
 */
#include <algorithm>
#include <cstdio>
#include <ostream>

#include "core/error.hpp"
#include "core/language_dictionary.hpp"
#include "import/csv_writer.hpp"
#include "prepare/data_preparation.hpp"
#include "runtime/cli_command.hpp"
#include "runtime/cli_output.hpp"
#include "runtime/cli_session.hpp"
#include "runtime/cli_usage_error.hpp"
#include "storage/database.hpp"

// The stored datasets: listing them, their bookings, and the end of a session.
namespace zuna::runtime {
namespace {

// Characters, not bytes, so that umlauts keep the columns aligned.
std::size_t display_width(const std::string& text) {
  // In UTF-8 every byte of a character after its first has 10 as its top two bits, which the mask
  // 0xC0 turns into 0x80. Those bytes are left out: "Müller" has 7 bytes and counts 6.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

void print_datasets_table(const std::vector<storage::DatasetSummary>& summaries, std::ostream& out) {
  // Each row built below must have exactly as many cells as there are headers, in the same order,
  // since the widths are looked up by column number.
  const std::vector<std::string> headers = {"ID", "NAME", "ACCOUNT", "PROCESS TYPE", "BOOKINGS"};
  std::vector<std::vector<std::string>> rows;
  for (const auto& s : summaries) {
    rows.push_back({std::to_string(s.datafile.id), s.datafile.filename.value_or(""),
                    s.datafile.account_name.value_or(""), s.datafile.process_type.value_or(""),
                    std::to_string(s.bookings)});
  }
  std::vector<std::size_t> widths(headers.size());
  // The widths need all rows, so the whole table is collected before its first line is printed.
  for (std::size_t c = 0; c < headers.size(); ++c) {
    widths[c] = display_width(headers[c]);
    for (const auto& row : rows) widths[c] = std::max(widths[c], display_width(row[c]));
  }
  auto print_row = [&](const std::vector<std::string>& row) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      out << row[c];
      // Two spaces separate the columns: a 4-character cell in a column 10 wide is followed by 8.
      // The width is the largest in its column, so the subtraction cannot go below zero. The last
      // column gets no padding, which avoids trailing spaces.
      if (c + 1 < row.size()) out << std::string(widths[c] - display_width(row[c]) + 2, ' ');
    }
    out << '\n';
  };
  print_row(headers);
  for (const auto& row : rows) print_row(row);
}

int command_datasets(const CliInvocation& inv, std::ostream& out) {
  const auto flags = parse_flags(inv.command_args, {"--json"});
  const auto session = CliSession::start(inv);
  auto conn = session.database.connect();
  const auto summaries = storage::get_dataset_summaries(conn);
  // The table shows a missing text as an empty cell, while the JSON below goes through
  // optional_json for the same fields.
  if (!flags.count("--json")) {
    print_datasets_table(summaries, out);
    return 0;
  }
  auto list = nlohmann::json::array();
  for (const auto& s : summaries) {
    // A list of pairs that each begin with a text becomes a JSON object. This JSON type sorts its
    // keys, so they come out alphabetically and not in the order written here.
    list.push_back({{"id", s.datafile.id},
                    {"name", optional_json(s.datafile.filename)},
                    {"account", optional_json(s.datafile.account_name)},
                    {"process_type", optional_json(s.datafile.process_type)},
                    {"bookings", s.bookings}});
  }
  print_json(list, out);
  return 0;
}

int command_init(const CliInvocation& inv, std::ostream& out) {
  parse_flags(inv.command_args, {});
  // Starting the session does the work of this command; what remains is to print the folder it
  // settled on.
  const auto session = CliSession::start(inv);
  out << session.state.paths.userdata.string() << '\n';
  return 0;
}

int command_close_session(const CliInvocation& inv, std::ostream& out) {
  parse_flags(inv.command_args, {});
  const auto session = CliSession::start(inv);
  const core::LanguageDictionary dictionary;
  const auto& language = session.state.lang_choice;
  const prepare::DataPreparation preparation(language, dictionary.language(language));
  auto conn = session.database.connect();
  // The names come from the deletion itself, so the output is written after delete_session_data
  // has returned.
  for (const auto& name : preparation.delete_session_data(conn)) out << "removed\t" << name << '\n';
  return 0;
}

// A dataset's rows as columns of JSON values, whatever table keeps them.
struct BookingRows {
  std::vector<std::string> columns;
  // One value per column, in the order of columns; the JSON printer pairs them by position.
  std::vector<std::vector<nlohmann::json>> rows;
};

nlohmann::json date_json(const storage::OptionalDate& date) {
  if (!date) return nullptr;
  const std::chrono::year_month_day ymd(*date);
  // A date such as "2024-03-05" takes 10 characters and the closing zero. The format pads month
  // and day to two digits, so that the texts sort by date.
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()));
  return text;
}

// A missing amount stays null and does not become 0, which would be a real amount.
nlohmann::json number_json(const std::optional<double>& value) { return value ? nlohmann::json(*value) : nullptr; }

// A template, because the cash book, the roundies and the account data have row types of their own
// that share these field names. The order must match BOOKING_COLUMNS.
template <typename Row>
std::vector<nlohmann::json> booking_fields(const Row& row) {
  return {row.id,
          date_json(row.time1),
          date_json(row.time2),
          date_json(row.month),
          optional_json(row.act),
          optional_json(row.booking_text),
          number_json(row.booking_value),
          optional_json(row.category),
          optional_json(row.main_category)};
}

// The names as printed; they differ from the field names in places, such as "val" for
// booking_value. A new column has to be added here and in booking_fields at the same position.
const std::vector<std::string> BOOKING_COLUMNS = {"id", "time1", "time2", "month", "act", "text", "val", "cat", "main_cat"};

// In stored order: ascending id.
template <typename Row, typename Extra>
BookingRows booking_rows(std::vector<Row> rows, std::vector<std::string> extra_columns, Extra extra_fields) {
  // The rows were taken by value, so sorting does not touch the caller's data.
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.id < b.id; });
  BookingRows table{BOOKING_COLUMNS, {}};
  table.columns.insert(table.columns.end(), extra_columns.begin(), extra_columns.end());
  for (const auto& row : rows) {
    auto fields = booking_fields(row);
    // The extra values go behind the common ones, just as the extra names do. extra_fields must
    // return as many values as there are extra columns: the cash book has 9 + 2 = 11 of each.
    for (auto& field : extra_fields(row)) fields.push_back(std::move(field));
    table.rows.push_back(std::move(fields));
  }
  return table;
}

// The process type chooses the table. The cash book and the roundies are read without a dataset
// name, the account data by file name. A dataset without a process type matches neither comparison
// and is read as account data.
BookingRows read_booking_rows(storage::Connection& conn, const storage::Datafile& dataset) {
  if (dataset.process_type == "cashbook") {
    return booking_rows(storage::get_cashbook_data(conn), {"acc_name", "cashcat"},
                        [](const storage::Cashbook_data& row) -> std::vector<nlohmann::json> {
                          return {optional_json(row.account_to_credit), optional_json(row.cash_category)};
                        });
  }
  if (dataset.process_type == "roundies") {
    return booking_rows(storage::get_roundies_data(conn), {"roundies", "acc_origin"},
                        [](const storage::Roundies_data& row) -> std::vector<nlohmann::json> {
                          return {number_json(row.roundies), optional_json(row.acc_origin)};
                        });
  }
  return booking_rows(storage::get_cleaned_data(conn, dataset.filename.value_or("")), {},
                      [](const storage::Account_data&) { return std::vector<nlohmann::json>{}; });
}

// Texts are returned without the quotes that dump() would add. Numbers go through dump(), which
// writes a decimal point whatever the locale: 12.5 becomes "12.5". Null stays apart from an empty
// text, and the callers decide whether that difference shows.
std::optional<std::string> field_text(const nlohmann::json& value) {
  if (value.is_null()) return std::nullopt;
  if (value.is_string()) return value.get<std::string>();
  return value.dump();
}

void print_bookings_json(const BookingRows& table, std::ostream& out) {
  // The ordered type keeps the keys in column order, where the plain one would sort them.
  auto list = nlohmann::ordered_json::array();
  for (const auto& row : table.rows) {
    nlohmann::ordered_json object;
    for (std::size_t c = 0; c < table.columns.size(); ++c) object[table.columns[c]] = row[c];
    list.push_back(std::move(object));
  }
  // Umlauts are written as they are, not as escapes. Bytes that are not valid UTF-8 are replaced;
  // with the default handler one such booking text would throw and the whole output would be lost.
  out << list.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}

void print_bookings_csv(const BookingRows& table, std::ostream& out) {
  std::vector<std::vector<std::optional<std::string>>> rows;
  rows.reserve(table.rows.size());
  for (const auto& row : table.rows) {
    std::vector<std::optional<std::string>> fields;
    // A missing value reaches the CSV writer as nullopt and not as an empty text.
    for (const auto& value : row) fields.push_back(field_text(value));
    rows.push_back(std::move(fields));
  }
  importer::write_csv(out, table.columns, rows);
}

void print_bookings_lines(const BookingRows& table, std::ostream& out) {
  auto print_line = [&](const std::vector<std::string>& fields) {
    // one_line is applied to each field, as a line break inside a booking text would split the
    // row.
    for (std::size_t c = 0; c < fields.size(); ++c) out << (c ? "\t" : "") << one_line(fields[c]);
    out << '\n';
  };
  print_line(table.columns);
  for (const auto& row : table.rows) {
    std::vector<std::string> fields;
    // Here a missing value and an empty text look the same; --json keeps them apart.
    for (const auto& value : row) fields.push_back(field_text(value).value_or(""));
    print_line(fields);
  }
}

int command_bookings(const CliInvocation& inv, std::ostream& out) {
  std::optional<std::string> name;
  std::optional<std::string> format;
  for (const auto& arg : inv.command_args) {
    if (arg == "--json" || arg == "--csv") {
      // Repeating the same option is accepted; two different ones are refused.
      if (format && *format != arg) throw UsageError("bookings takes --json or --csv, not both");
      format = arg;
    } else if (arg.starts_with("--") || name) {
      // Reached by an unknown option and by a second name, so a dataset whose name begins with
      // "--" cannot be asked for.
      throw UsageError("unexpected argument " + arg);
    } else {
      name = arg;
    }
  }
  if (!name) throw UsageError("bookings needs the NAME of a dataset (see zuna-cli datasets)");
  const auto session = CliSession::start(inv);
  auto conn = session.database.connect();
  const auto dataset = storage::get_datafile(conn, *name);
  // The arguments were well formed, so this is thrown as an Error and not as a UsageError.
  if (!dataset) throw Error("no dataset named \"" + *name + "\"; zuna-cli datasets lists the stored ones");
  // All rows are read before anything is printed, so a failing read leaves no partial output.
  const auto table = read_booking_rows(conn, *dataset);
  if (format == "--json") print_bookings_json(table, out);
  else if (format == "--csv") print_bookings_csv(table, out);
  else print_bookings_lines(table, out);
  return 0;
}

}  // namespace

// print_command_help leaves the details block out when its text is empty, as for init.
std::vector<CliCommand> dataset_commands() {
  return {
      {"init",
       {{"init", "run the start-up set-up (a first start included); print the user-data folder"}},
       "",
       command_init},
      {"datasets",
       {{"datasets [--json]", "list the stored datasets: id, name, account, process type, bookings"}},
       "--json prints an array of objects with the keys \"id\", \"name\", \"account\", \"process_type\",\n"
       "\"bookings\".",
       command_datasets},
      {"bookings",
       {{"bookings NAME [--json|--csv]", "print a dataset's bookings in stored order (the cash book's rows\n"
                                         "for the cash book)"}},
       "Columns: id, time1, time2, month, act, text, val, cat, main_cat; the cash book adds acc_name\n"
       "and cashcat, the roundies roundies and acc_origin. Dates as YYYY-MM-DD, amounts with a\n"
       "decimal point. Without an option: a header line, then one tab-separated line per booking\n"
       "(line breaks shown as \\n, missing values empty). --json: an array of objects, missing\n"
       "values null. --csv: UTF-8, \";\" between fields, a header line, missing values empty.",
       command_bookings},
      {"close-session",
       {{"close-session", "remove this session's datasets, as closing the window does"}},
       "Removes the session's datasets with their bookings and raw tables, the cash book and the\n"
       "roundies; the long-term data stay. Prints \"removed\", a tab and the name per dataset.",
       command_close_session},
  };
}

}  // namespace zuna::runtime
