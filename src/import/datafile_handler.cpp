/*
 * Turns one CSV, XML or workbook statement, or a cash book, into stored bookings and reports the
 * result as an outcome instead of an exception. process_data calls import_file, which checks type,
 * readability and size before choosing a path; statements end in store_statement, while the cash
 * book has storage steps of its own. as_step gives failures the codes that reach the outcome and
 * error_codes. The CSV and XML paths categorise in a separate task while the raw table is stored,
 * so the raw rows must stay unchanged until that task's result is collected.
 */
#include "import/datafile_handler.hpp"

#include <glib.h>

#include <functional>
#include <future>
#include <optional>

#include "import/camt_import.hpp"
#include "import/import_error.hpp"
#include "import/readable_file.hpp"
#include "import/workbook_sheets.hpp"
#include "import/xlsx_reader.hpp"
#include "storage/database.hpp"
#include "storage/transaction.hpp"

namespace zuna::importer {
namespace {

using std::chrono::sys_days;

// Runs one step of an import; any failure becomes the step's code.
template <typename Step>
auto as_step(const char* code, Step&& step) {
  try {
    return step();
  } catch (const ImportError&) {
    // An ImportError already has the code of the step nearest the failure, so an outer step must
    // not replace it. Other standard exceptions keep their message and get this step's code.
    throw;
  } catch (const std::exception& e) {
    throw ImportError(code, e.what());
  }
}

// The range test comes first so that the bytes of a multi-byte UTF-8 character are never taken for
// punctuation, whatever the locale says about them.
bool is_ascii_punctuation(unsigned char c) { return c < 0x80 && std::ispunct(c); }

// The match is exact, and with duplicate column names the leftmost one wins.
std::optional<std::size_t> column_of(const core::RawTable& raw, std::string_view name) {
  for (std::size_t c = 0; c < raw.columns.size(); ++c) {
    if (raw.columns[c] == name) return c;
  }
  return std::nullopt;
}

// Only euro bookings count; the raw table keeps every row.
std::vector<std::size_t> euro_rows(const core::RawTable& raw) {
  // The German column name has precedence over the English one. A table with neither keeps all its
  // rows; with one, a missing or non-text currency leaves the row out just as another currency
  // does.
  auto currency = column_of(raw, "Währung");
  if (!currency) currency = column_of(raw, "currency");
  std::vector<std::size_t> rows;
  for (std::size_t r = 0; r < raw.rows.size(); ++r) {
    if (currency) {
      const auto* text = std::get_if<std::string>(&raw.rows[r][*currency]);
      if (!text || *text != "EUR") continue;
    }
    rows.push_back(r);
  }
  return rows;
}

// The returned pointer refers into recognition and is valid only as long as that map entry is.
// Null means that no unreadable text was recorded for this cell, not that the cell holds a date.
const std::string* unreadable_date(const Recognition& recognition, std::size_t row, std::size_t column) {
  const auto in_row = recognition.unreadable_dates.find(row);
  if (in_row == recognition.unreadable_dates.end()) return nullptr;
  const auto text = in_row->second.find(column);
  return text == in_row->second.end() ? nullptr : &text->second;
}

// Date columns keep "offen" or "--" only as the text that could not be read as a date.
bool is_pending(const Recognition& recognition, std::size_t row) {
  const auto& raw = recognition.raw;
  return std::any_of(recognition.info.pending.begin(), recognition.info.pending.end(), [&](const PendingRule& rule) {
    const auto column = column_of(raw, rule.column);
    if (!column) return false;
    const core::Cell& cell = raw.rows[row][*column];
    const std::string* unread = unreadable_date(recognition, row, *column);
    // A rule without a text matches an empty cell. A date column holding "offen" is also Missing,
    // but has its text among the unreadable dates, so it matches only a rule that names "offen".
    if (!rule.equals) return std::holds_alternative<core::Missing>(cell) && unread == nullptr;
    const auto* text = std::get_if<std::string>(&cell);
    return (text != nullptr && *text == *rule.equals) || (unread != nullptr && *unread == *rule.equals);
  });
}

// Cells "Miete", Missing and 42 give "Miete || 42". Missing cells add no separator, and if all of
// them are missing the result is an empty text, not Missing.
core::Cell joined_text(const std::vector<core::Cell>& row, const std::vector<std::size_t>& columns) {
  std::string text;
  for (auto c : columns) {
    const auto& cell = row.at(c);
    if (std::holds_alternative<core::Missing>(cell)) continue;
    // A purpose or reference of digits only reads as a whole number in a small file.
    const auto* whole = std::get_if<std::int64_t>(&cell);
    const auto* part = std::get_if<std::string>(&cell);
    if (!part && !whole) throw Error("column " + std::to_string(c) + " to be joined holds a decimal number or date");
    if (!text.empty()) text += " || ";
    text += part ? *part : std::to_string(*whole);
  }
  return text;
}

// Rounds down to the day, so 2024-06-28 14:30 becomes 2024-06-28; rounding down rather than
// towards zero keeps this right for times before 1970 too.
std::optional<sys_days> date_of(const core::Cell& cell) {
  if (std::holds_alternative<core::Missing>(cell)) return std::nullopt;
  if (const auto* t = std::get_if<std::chrono::sys_seconds>(&cell)) return std::chrono::floor<std::chrono::days>(*t);
  throw Error("a date column holds something other than dates");
}

std::optional<std::string> text_of(const core::Cell& cell) {
  if (const auto* text = std::get_if<std::string>(&cell)) return *text;
  if (const auto* whole = std::get_if<std::int64_t>(&cell)) return std::to_string(*whole);
  if (std::holds_alternative<core::Missing>(cell)) return std::nullopt;
  throw Error("a text column holds a number or date");
}

// A text that is no number makes the row unreadable, told by the caller.
std::optional<double> amount_of(const core::Cell& cell, NumberNotation notation, bool& unreadable) {
  // An empty result has two meanings that the flag separates: a missing amount leaves it false and
  // the booking goes on without a value, while text that does not parse sets it and the caller
  // drops the row.
  unreadable = false;
  if (const auto* real = std::get_if<double>(&cell)) return *real;
  if (const auto* whole = std::get_if<std::int64_t>(&cell)) return static_cast<double>(*whole);
  if (std::holds_alternative<core::Missing>(cell)) return std::nullopt;
  if (const auto* text = std::get_if<std::string>(&cell)) {
    if (const auto value = parse_number(*text, notation)) return value;
    unreadable = true;
    return std::nullopt;
  }
  throw Error("the amount column holds dates");
}

sys_days first_of_month(sys_days day) {
  // For example, 2024-06-28 gives 2024-06-01.
  const std::chrono::year_month_day ymd(day);
  return sys_days(ymd.year() / ymd.month() / 1);
}

// Where each of the five statement columns comes from: a raw column, the joined text (the
// position just past the raw columns) or, for a four-column statement, the card kind.
std::vector<std::optional<std::size_t>> statement_sources(const ImportInfo& info, std::size_t raw_columns) {
  // With 6 raw columns and a join, the positions are 0 to 6, where 6 is the joined text. Dropping
  // 1 and 2 keeps 0, 3, 4, 5, 6; new_order counts within that kept list, so the order 0, 1, 4, 2,
  // 3 yields the sources 0, 3, 6, 4, 5. new_order is used only when columns are dropped.
  std::vector<std::optional<std::size_t>> sources;
  const std::size_t columns = raw_columns + (info.join ? 1 : 0);
  for (std::size_t c = 0; c < columns; ++c) sources.push_back(c);
  if (info.drop) {
    std::vector<std::optional<std::size_t>> kept;
    for (std::size_t c = 0; c < columns; ++c) {
      if (std::find(info.drop_columns.begin(), info.drop_columns.end(), c) == info.drop_columns.end())
        kept.push_back(sources[c]);
    }
    sources.clear();
    for (auto position : info.new_order) sources.push_back(kept.at(position));
  }
  // The empty source goes to position 2, between the two dates and the text, so the sources 0, 1,
  // 2, 3 become 0, 1, none, 2, 3. normalise_statement fills that gap with act_value.
  if (sources.size() == 4) sources.insert(sources.begin() + 2, std::nullopt);
  if (sources.size() != 5) throw Error("the statement has " + std::to_string(sources.size()) + " columns, not 5");
  return sources;
}

// The record's header may rename columns ("Soll/Haben" for the unnamed sign column); one that
// does not fit the table, from a faulty recognizer file, gives way to the names as read.
const std::vector<std::string>& raw_header_names(const Recognition& recognition) {
  const auto& header = recognition.info.raw_header;
  return header.size() == recognition.raw.columns.size() ? header : recognition.raw.columns;
}

// The caller shows the reason beside the file, so a message that starts by naming the file
// ("/home/anna/giro.csv: ...") leaves that out.
std::string without_file_prefix(std::string reason, const std::filesystem::path& file) {
  // The full path is tried before the bare file name, and only one prefix is removed. The
  // empty-name test keeps a message that merely starts with ": " whole.
  for (const std::string& name : {file.string(), file.filename().string()}) {
    const std::string prefix = name + ": ";
    if (!name.empty() && reason.starts_with(prefix)) return reason.substr(prefix.size());
  }
  return reason;
}

std::string no_row_readable(const std::vector<SkippedRow>& skipped) {
  // Needs at least one skipped row, which categorised_bookings checks before calling. Only the
  // first is described; with 3 skipped rows the message adds "(and 2 more rows)".
  std::string reason = "no row can be read: line " + std::to_string(skipped.front().line) + " " +
                       skipped.front().reason;
  if (skipped.size() > 1) reason += " (and " + std::to_string(skipped.size() - 1) + " more rows)";
  return reason + "; check that the file is the bank's export, not re-saved or cut off";
}

}  // namespace

// "Giro-Konto 2024.csv" becomes "girokonto2024csv_raw". Underscores in the file name count as
// punctuation and go; the one in the suffix stays because the suffix is added after that filter.
std::string raw_table_name(std::string_view file_name) {
  std::string kept;
  for (char c : file_name) {
    if (!is_ascii_punctuation(static_cast<unsigned char>(c))) kept += c;
  }
  gchar* lowered = g_utf8_strdown(kept.c_str(), static_cast<gssize>(kept.size()));
  std::string lower(lowered);
  // GLib allocated the lowered text, so it is copied into a std::string and released with g_free.
  g_free(lowered);
  lower += "_raw";
  std::string name;
  // Steps by whole UTF-8 characters, so that white space beyond ASCII is recognised and no
  // multi-byte character is cut.
  for (const char* p = lower.c_str(); *p; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    if (!g_unichar_isspace(c)) name.append(p, static_cast<std::size_t>(g_utf8_next_char(p) - p));
  }
  return name;
}

// Takes the euro rows in order and turns each into a booking or leaves it out. left_out is added
// to and not cleared, so rows the reading had already skipped stay in front of those found here.
core::TransactionTable normalise_statement(const Recognition& recognition, const std::string& act_value,
                                           LeftOutRows& left_out) {
  const auto& info = recognition.info;
  const std::size_t joined = recognition.raw.columns.size();
  const auto sources = statement_sources(info, joined);
  const core::Cell card_kind{act_value};
  const auto rows = euro_rows(recognition.raw);
  // Without a recorded line for the row, its position counted from 1 stands in.
  auto line_of = [&](std::size_t r) { return r < recognition.row_lines.size() ? recognition.row_lines[r] : r + 1; };
  auto booking_of = [&](std::size_t r) -> std::optional<core::Booking> {
    const auto& row = recognition.raw.rows[r];
    // Tested before the dates are read, so a row with "offen" as its date can count as pending
    // instead of being listed as unreadable.
    if (is_pending(recognition, r)) {
      ++left_out.pending;
      return std::nullopt;
    }
    // Built once per row and kept in a local, because the lambda below returns references to it,
    // to the raw row or to card_kind.
    const core::Cell joined_cell = info.join ? joined_text(row, info.join_columns) : core::Cell{};
    auto cell = [&](std::size_t i) -> const core::Cell& {
      if (!sources[i]) return card_kind;
      return *sources[i] == joined ? joined_cell : row.at(*sources[i]);
    };
    core::Booking booking;
    booking.time1 = date_of(cell(0));
    booking.time2 = date_of(cell(1));
    // One date is enough. A row with neither is left out, but noted only if a date text was
    // unreadable, and then with the first such text; a row whose dates are simply empty goes
    // without a note.
    if (!booking.time1 && !booking.time2) {
      for (const std::size_t i : {0, 1}) {
        const std::string* unread = sources[i] ? unreadable_date(recognition, r, *sources[i]) : nullptr;
        if (unread == nullptr) continue;
        left_out.skipped.push_back({line_of(r), "\"" + *unread + "\" is no date"});
        break;
      }
      return std::nullopt;
    }
    bool unreadable_amount = false;
    booking.val = amount_of(cell(4), recognition.number_notation, unreadable_amount);
    if (unreadable_amount) {
      // The cell is certain to hold a string here, since amount_of sets the flag for nothing else.
      left_out.skipped.push_back({line_of(r), "amount \"" + std::get<std::string>(cell(4)) + "\" is no number"});
      return std::nullopt;
    }
    // Must come before the month is computed, which reads time1. The reverse is not filled in: a
    // booking with only the first date keeps time2 empty.
    if (!booking.time1) booking.time1 = booking.time2;
    booking.month = first_of_month(*booking.time1);
    booking.act = text_of(cell(2));
    booking.text = text_of(cell(3));
    return booking;
  };
  core::TransactionTable table;
  table.reserve(rows.size());
  for (const std::size_t r : rows) {
    if (auto booking = booking_of(r)) table.push_back(std::move(*booking));
  }
  return table;
}

// For callers that need only the bookings: what was left out is counted and then discarded.
core::TransactionTable normalise_statement(const Recognition& recognition, const std::string& act_value) {
  LeftOutRows left_out;
  return normalise_statement(recognition, act_value, left_out);
}

// act_value_ is the text that four-column statements get as their third column.
DataFileHandler::DataFileHandler(const core::DictLanguage& dictionary, const RecognizerSet& recognizers)
    : dictionary_(dictionary),
      recognizers_(recognizers),
      act_value_(core::text(core::section(dictionary, "DataFile_Handler_vars"), "act_value", 0)) {}

// The boundary where exceptions end: an ImportError keeps its own code, and anything else, even a
// thrown object that is no std::exception, becomes Err99.
ImportOutcome DataFileHandler::process_data(const ImportItem& item,
                                           const classify::ClassificationProcess& categoriser,
                                           storage::Connection& conn) {
  try {
    return import_file(item, categoriser, conn);
  } catch (const ImportError& e) {
    return failed(item, e.code(), e.what());
  } catch (const std::exception& e) {
    return failed(item, "Err99", e.what());
  } catch (...) {
    return failed(item, "Err99", "an unexpected failure");
  }
}

// The code is recorded under the item's name as well as returned; a later failure of an item with
// the same name replaces it.
ImportOutcome DataFileHandler::failed(const ImportItem& item, const std::string& code, std::string reason) {
  error_codes[item.name] = code;
  ImportOutcome outcome;
  outcome.code = code;
  outcome.reason = without_file_prefix(std::move(reason), item.path);
  return outcome;
}

ImportOutcome DataFileHandler::import_file(const ImportItem& item, const classify::ClassificationProcess& categoriser,
                                           storage::Connection& conn) {
  // This list and the dispatch at the end belong together: the cash book is the unconditional last
  // case, so a type added only here would be imported as a cash book.
  const bool known_type = item.type == "csv_rawdata" || item.type == "xml_rawdata" || item.type == "xls_rawdata" ||
                          item.type == "xls_cashbook";
  if (!known_type) throw ImportError("Err00", "neither a CSV, an XML nor a workbook file");
  // Told before any reader tries it, so a missing file is not reported as an unknown format.
  if (const auto why = why_unreadable(item.path)) throw ImportError("Err01", "cannot be opened: " + *why);
  // Refused before a byte is read, so its size never decides how much memory the import takes.
  const auto limit = item.type == "csv_rawdata" ? MAX_CSV_FILE_BYTES : MAX_STATEMENT_FILE_BYTES;
  if (const auto why = why_too_large(item.path, limit)) throw ImportError("Err01", *why);
  if (item.type == "csv_rawdata") return import_csv(item, categoriser, conn);
  if (item.type == "xml_rawdata") return import_xml(item, categoriser, conn);
  if (item.type == "xls_rawdata") return import_workbook(item, categoriser, conn);
  return import_cashbook(item, categoriser, conn);
}

ImportOutcome DataFileHandler::import_csv(const ImportItem& item, const classify::ClassificationProcess& categoriser,
                                          storage::Connection& conn) {
  // Not const, because import_csv_bookings empties the raw rows once they are no longer needed.
  auto recognition = as_step("Err01", [&] { return recognizers_.account_info_identifier(item.path); });
  return import_csv_bookings(item, recognition, categoriser, conn);
}

namespace {

core::TransactionTable categorised(const classify::ClassificationProcess& categoriser, core::TransactionTable table,
                                   std::string_view purpose) {
  return as_step("Err04", [&] { return categoriser.categorize_rawdata(std::move(table), purpose); });
}

// Reads the raw rows without changing them, so that they can be stored meanwhile.
core::TransactionTable categorised_bookings(const Recognition& recognition, const std::string& act_value,
                                            const classify::ClassificationProcess& categoriser,
                                            LeftOutRows& left_out) {
  auto table = as_step("Err02", [&] { return normalise_statement(recognition, act_value, left_out); });
  // Unreadable rows are the reported cause only when no booking is left at all. A table emptied by
  // pending rows alone goes on to the next check.
  if (table.empty() && !left_out.skipped.empty()) throw ImportError("Err02", no_row_readable(left_out.skipped));
  // This is also true of an empty table. With 3 pending rows and nothing else, the message speaks
  // of "its 3 pending bookings"; with none pending, it says that no booking has an amount.
  if (std::none_of(table.begin(), table.end(), [](const core::Booking& b) { return b.val.has_value(); })) {
    throw ImportError("Err03", left_out.pending == 0 ? "no booking has an amount"
                                                     : "no booked row: the bank has booked none of its " +
                                                           std::to_string(left_out.pending) +
                                                           " pending bookings yet; import a later statement");
  }
  return categorised(categoriser, std::move(table), "csvdata");
}

}  // namespace

// The bookings are read from the raw rows and categorised on a second core while the raw table
// is stored (without a thread to be had, after it); the raw rows go before the bookings are
// stored. A failed store is reported before a failed reading, as when the one came first, and a
// step that fails leaves nothing stored.
ImportOutcome DataFileHandler::import_csv_bookings(const ImportItem& item, Recognition& recognition,
                                                   const classify::ClassificationProcess& categoriser,
                                                   storage::Connection& conn) {
  const std::string raw_name = raw_table_name(item.name);
  LeftOutRows left_out{recognition.skipped, 0};
  // The task holds references to left_out and recognition. If storing throws, the future's
  // destructor waits for a task already running on its own thread, and as bookings is declared
  // after left_out, that happens before left_out is destroyed.
  auto bookings = std::async(std::launch::async | std::launch::deferred,
                             [&] { return categorised_bookings(recognition, act_value_, categoriser, left_out); });
  storage::Transaction tx(conn);
  store_raw(raw_name, RawRows{recognition.raw, raw_header_names(recognition)}, conn);
  // Rethrows a failure of the task while tx is still uncommitted. Only after this call may
  // left_out be read and the raw rows be changed.
  auto table = bookings.get();
  // Swapping with an empty vector releases the memory at once, which clear() need not do.
  std::vector<std::vector<core::Cell>>().swap(recognition.raw.rows);
  auto outcome = store_statement(item, recognition.full_name, std::move(table), raw_name, conn);
  tx.commit();
  outcome.skipped = std::move(left_out.skipped);
  outcome.pending = left_out.pending;
  return outcome;
}

ImportOutcome DataFileHandler::import_xml(const ImportItem& item, const classify::ClassificationProcess& categoriser,
                                          storage::Connection& conn) {
  // Not wrapped in as_step: a code set by the reader stands, and any other exception becomes Err99
  // in process_data.
  CamtReport report = read_camt_entries(item.path, dictionary_);
  // The bookings are made from the raw rows and categorised on a second core while the raw table
  // is stored (without a thread to be had, when their result is asked for). A failed
  // categorisation is reported before a failed store, as when the one came before the other.
  auto bookings = std::async(std::launch::async | std::launch::deferred, [&] {
    // camt_bookings is evaluated as an argument, before the as_step inside categorised, so Err04
    // covers the categorising but not the making of the bookings.
    return categorised(categoriser, camt_bookings(report.raw, dictionary_), "xmldata");
  });
  const std::string raw_name = raw_table_name(item.name);
  // The bookings and the raw table are stored together or not at all.
  std::optional<storage::Transaction> tx;
  // Opening the transaction belongs inside the try, so that its failure also waits for the
  // categorisation; the optional lets tx outlive the block for the commit.
  try {
    tx.emplace(conn);
    store_raw(raw_name, RawRows{report.raw, report.raw_header}, conn);
  } catch (...) {
    // If the categorisation failed too, get() throws that error in place of the storage one.
    // Otherwise the storage error is rethrown.
    bookings.get();
    throw;
  }
  report.table = bookings.get();
  report.raw = {};  // freed before the bookings become the rows to store
  auto outcome = store_statement(item, report.account_id, std::move(report.table), raw_name, conn);
  tx->commit();
  return outcome;
}

ImportOutcome DataFileHandler::import_workbook(const ImportItem& item,
                                               const classify::ClassificationProcess& categoriser,
                                               storage::Connection& conn) {
  const auto& export_vars = core::section(dictionary_, "DataExport_vars");
  const auto rows = as_step("Err01", [&] {
    return XlsxReader(item.path).read_sheet(core::text(export_vars, "sheetname_basis", 0));
  });
  const auto not_assigned = core::text(core::section(dictionary_, "DataFile_Handler_vars"), "accname_labels", 1);
  // Entry 0 of sheetname_basis names the sheet to read, and entry 1 holds the header texts handed
  // to read_prepared_sheet.
  const auto& headers = core::texts(export_vars, "sheetname_basis", 1);
  auto sheet = as_step("Err02", [&] { return read_prepared_sheet(rows, headers, not_assigned); });
  // A prepared sheet goes through assign_maincats instead of categorize_rawdata, and it is stored
  // without a raw table name.
  sheet.table = categoriser.assign_maincats(std::move(sheet.table));
  return store_statement(item, sheet.account, std::move(sheet.table), std::nullopt, conn);
}

ImportOutcome DataFileHandler::import_cashbook(const ImportItem& item,
                                               const classify::ClassificationProcess& categoriser,
                                               storage::Connection& conn) {
  const auto& handler_vars = core::section(dictionary_, "DataFile_Handler_vars");
  // Reading and categorising share one step here, so a failure to categorise a cash book is
  // reported as Err01 and not as Err04, unless it brings its own code.
  const auto table = as_step("Err01", [&] {
    const auto rows = XlsxReader(item.path).read_sheet(core::text(handler_vars, "cashbookvars_name", 0));
    auto entries = read_cashbook_sheet(rows, core::text(handler_vars, "cashbookvars_name", 1));
    return categoriser.categorize_rawdata(std::move(entries), "cashbook");
  });
  return as_step("Err99", [&] {
    storage::Transaction tx(conn);
    // The file is registered once under its name, without an account or a raw table; a later
    // import of the same name finds the entry and adds no second one.
    if (!storage::get_datafile(conn, item.name))
      storage::add_datafile(conn, {0, item.name, std::nullopt, std::nullopt, "cashbook"});
    std::vector<storage::Cashbook_data> rows;
    rows.reserve(table.size());
    for (const auto& b : table)
      rows.push_back({0, b.time1, b.time2, b.month, b.act, b.text, b.val, b.cat, b.main_cat, b.acc_name, b.cashcat});
    storage::add_cashbook_data(conn, rows);
    tx.commit();
    // The cash book has no account of its own; each row names the account that paid it.
    ImportOutcome outcome;
    // Counts the rows handed to storage, whereas store_statement reports the count that storage
    // returns.
    outcome.added = rows.size();
    return outcome;
  });
}

// Opens no transaction itself; both callers hold one, so the raw table is committed together with
// the bookings.
void DataFileHandler::store_raw(const std::string& raw_name, const RawRows& raw, storage::Connection& conn) {
  as_step("Err99", [&] { storage::store_rawdata(conn, raw_name, raw.table, raw.header); });
}

ImportOutcome DataFileHandler::store_statement(const ImportItem& item, const std::string& account,
                                               core::TransactionTable table, const std::optional<std::string>& raw_name,
                                               storage::Connection& conn) {
  return as_step("Err99", [&] {
    storage::Transaction tx(conn);
    std::int64_t id = 0;
    std::string account_after = account;
    if (const auto existing = storage::get_datafile(conn, item.name)) {
      id = existing->id;
      // For a name already registered, the stored account wins over the one just recognised and is
      // what the outcome shows, empty if none was stored. The new bookings are attached to the
      // existing id.
      account_after = existing->account_name.value_or("");
    } else {
      id = storage::add_datafile(conn, {0, item.name, account, raw_name, "session"});
    }
    // The texts move over: a large statement is not held twice.
    std::vector<storage::Account_data> rows;
    rows.reserve(table.size());
    for (auto& b : table)
      rows.push_back({0, b.time1, b.time2, b.month, std::move(b.act), std::move(b.text), b.val, std::move(b.cat),
                      std::move(b.main_cat), id});
    // The bookings' texts have been moved from, so only emptied shells remain; the swap frees
    // their memory before the rows are stored.
    core::TransactionTable().swap(table);
    const std::size_t added = storage::add_cleaned_data(conn, rows);
    tx.commit();
    ImportOutcome outcome;
    // Set only after the commit, so an outcome with an account and a count is returned only when
    // this transaction's commit did not throw.
    outcome.account = std::move(account_after);
    outcome.added = added;
    return outcome;
  });
}

}  // namespace zuna::importer
