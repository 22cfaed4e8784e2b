/*
 * Finds out which bank format a statement file has by reading it with one layout after another
 * until the columns, or without a header the shape of the rows, fit. The first match wins, so the
 * order of recognizers and variants matters. Its table, with dates and amounts converted, travels
 * up with the reader's notes into the recognition, where the result type is mapped to an account
 * type, given a full name and paired with import rules. A layout that fails costs only that
 * attempt; errors about the format are raised after all attempts.
 */
#include "import/account_ident.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <map>
#include <utility>
#include <vector>

#include "import/parse_error.hpp"
#include "import/statement_file.hpp"

namespace zuna::importer {
namespace {

using core::Cell;
using core::RawTable;

// Takes at most max digits even when more follow, so the caller must check what comes next: with
// min and max 2, "123" gives 12 and leaves the 3. On success pos stands behind the digits; on
// failure pos and value are unchanged.
bool read_digits(std::string_view text, std::size_t& pos, std::size_t min, std::size_t max, int& value) {
  std::size_t end = pos;
  while (end < text.size() && end - pos < max && text[end] >= '0' && text[end] <= '9') ++end;
  if (end - pos < min) return false;
  std::from_chars(text.data() + pos, text.data() + end, value);
  pos = end;
  return true;
}

std::optional<std::chrono::sys_days> iso_date(std::string_view text) {
  std::size_t pos = 0;
  int year = 0;
  int month = 0;
  int day = 0;
  // The length test comes before the character is read and pos advanced, so a text that ends early
  // is rejected without reading past its end.
  if (!read_digits(text, pos, 4, 4, year) || pos >= text.size() || text[pos++] != '-') return std::nullopt;
  if (!read_digits(text, pos, 2, 2, month) || pos >= text.size() || text[pos++] != '-') return std::nullopt;
  if (!read_digits(text, pos, 2, 2, day) || pos != text.size()) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  // The shape alone is not enough: "2024-02-30" passes the digit tests and is rejected here.
  if (!date.ok()) return std::nullopt;
  return std::chrono::sys_days(date);
}

// The part of a variant that its second reading may replace. The check column is the date column
// whose being wholly empty points to two-digit years.
struct ReadSettings {
  std::optional<std::size_t> drop_column;
  std::vector<std::size_t> date_columns;
  std::size_t check_column = 0;
};

// Row -> column -> the text of a date cell that is no date.
using UnreadableDates = std::map<std::size_t, std::map<std::size_t, std::string>>;

// One reading of a file with a variant, and what it noticed.
struct VariantReading {
  RawTable table;
  CsvReadNotes notes;
  UnreadableDates unreadable_dates;
  // The encoding that really decoded the text, which can be the variant's fallback.
  Encoding encoding = Encoding::Utf8;
};

CsvOptions csv_options(const ReadingVariant& variant, const ReadSettings& settings, bool tolerant) {
  CsvOptions options;
  options.encoding = variant.encoding;
  options.skip_leading_lines = variant.skip_leading_lines;
  options.skip_line_numbers = variant.skip_line_numbers;
  options.header_marker = variant.header_marker;
  options.header_prefix = variant.header_prefix;
  // Without a header the signature supplies the column names, so comparing names later proves
  // nothing and the rows have to decide.
  if (variant.headerless) options.column_names = variant.signature;
  options.separator = variant.separator;
  options.notation = variant.number_notation;
  options.table_ends_at_empty_record = variant.table_ends_at_empty_record;
  options.skip_malformed_rows = tolerant;
  options.footer_lines = variant.footer_lines;
  // Taken from the settings and not from the variant, because a second reading may drop another
  // column.
  options.drop_column = settings.drop_column;
  return options;
}

// Turns the date columns into time points. A text that is no date becomes a missing cell and is
// noted under its row and column, both from 0; a cell that holds no text becomes missing without a
// note.
void parse_dates(RawTable& table, const std::vector<std::size_t>& columns, std::string_view mode,
                 UnreadableDates& unreadable) {
  for (const std::size_t column : columns) {
    // Too few columns mean that the layout does not fit, and the error rejects the variant.
    if (column >= table.columns.size()) throw ParseError("", 0, "has no date column " + std::to_string(column));
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
      auto& cell = table.rows[r][column];
      const auto* text = std::get_if<std::string>(&cell);
      const auto day = text == nullptr ? std::nullopt : dateadjuster(*text, mode);
      if (day) {
        cell = std::chrono::sys_seconds(*day);
        continue;
      }
      // The text must be copied before the next assignment, since the pointer looks into the cell
      // that is overwritten there.
      if (text != nullptr) unreadable[r][column] = *text;
      cell = core::Missing{};
    }
  }
}

// "-10,22 €", "100,00 EUR", also after a no-break space.
std::string_view without_currency_suffix(std::string_view text) {
  // At most one currency mark is removed, then any spaces before it: "100,00 EUR" becomes "100,00
  // " and then "100,00".
  for (const std::string_view suffix : {"€", "EUR"}) {
    if (text.ends_with(suffix)) {
      text.remove_suffix(suffix.size());
      break;
    }
  }
  while (true) {
    if (text.ends_with(' ')) {
      text.remove_suffix(1);
    } else if (text.ends_with("\xC2\xA0")) {
      // A no-break space takes two bytes in UTF-8, and both must go together.
      text.remove_suffix(2);
    } else {
      return text;
    }
  }
}

// A cell that stays text is reported by the importer when its row is imported.
void convert_amount_columns(RawTable& table, const std::vector<std::size_t>& columns, NumberNotation notation) {
  for (const std::size_t column : columns) {
    if (column >= table.columns.size()) throw FixupError("no amount column " + std::to_string(column));
    for (auto& row : table.rows) {
      const auto* text = std::get_if<std::string>(&row[column]);
      // Cells that the reader has already recognised as numbers are left as they are.
      if (text == nullptr) continue;
      if (const auto value = parse_number(without_currency_suffix(*text), notation)) row[column] = *value;
    }
  }
}

// Stricter than convert_amount_columns: one text that is no number rejects the whole variant. It
// reads German notation whatever the variant's own notation is. The column is not checked here, so
// the caller must have done so.
void convert_amounts(RawTable& table, const AmountConverter& converter) {
  for (auto& row : table.rows) {
    auto* text = std::get_if<std::string>(&row[converter.column]);
    if (text == nullptr) continue;
    std::string plain = *text;
    // An empty text to remove would be found at position 0 forever, so it is tested first. Each
    // search starts from the beginning until no occurrence is left.
    for (std::size_t at; !converter.remove.empty() && (at = plain.find(converter.remove)) != std::string::npos;) {
      plain.erase(at, converter.remove.size());
    }
    const auto value = parse_german_number(plain);
    if (!value) throw FixupError("amount \"" + *text + "\" is no number");
    row[converter.column] = *value;
  }
}

// The text in the variant's encoding, or in its fallback when the file is not valid in the first.
const std::string& variant_text(const ReadingVariant& variant, StatementFile& file, Encoding& used) {
  used = variant.encoding;
  try {
    return file.text(variant.encoding);
  } catch (const ParseError&) {
    // Without a fallback the decoding error goes on to the caller, as does an error from the
    // fallback itself.
    if (!variant.fallback_encoding) throw;
  }
  used = *variant.fallback_encoding;
  return file.text(used);
}

// The names are those that dateadjuster understands: "capy" for four-digit and "lowy" for
// two-digit years. The flag has no effect on ISO dates.
std::string_view date_mode(const ReadingVariant& variant, bool two_digit_years) {
  if (variant.date_format == DateFormat::Iso) return "iso";
  return two_digit_years ? "lowy" : "capy";
}

// Given expected columns, this is a trial reading that may come back with another header and
// unparsed dates, so the caller must compare the columns before using it. Without them the layout
// is taken as settled and every date column must exist.
VariantReading read_with(const ReadingVariant& variant, const ReadSettings& settings, StatementFile& file,
                         bool two_digit_years, bool tolerant, const std::vector<std::string>* expected_columns = nullptr) {
  auto options = csv_options(variant, settings, tolerant);
  if (expected_columns && !variant.headerless) options.expected_columns = *expected_columns;
  VariantReading reading;
  const std::string& text = variant_text(variant, file, reading.encoding);
  // The reader must be told the encoding that was actually used, which is known only after
  // decoding.
  options.encoding = reading.encoding;
  reading.table = read_csv_text(text, options, file.path().string(), &reading.notes);
  // Another header may have been read only in part, so it may lack the date columns.
  if (expected_columns && reading.table.columns != *expected_columns) return reading;
  parse_dates(reading.table, settings.date_columns, date_mode(variant, two_digit_years), reading.unreadable_dates);
  return reading;
}

// Also true for a table without rows. The column must exist.
bool all_missing(const RawTable& table, std::size_t column) {
  return std::all_of(table.rows.begin(), table.rows.end(),
                     [&](const auto& row) { return std::holds_alternative<core::Missing>(row[column]); });
}

bool is_amount_or_missing(const Cell& cell) {
  // Whole numbers count as amounts too, because a cell may hold an integer instead of a double.
  return std::holds_alternative<core::Missing>(cell) || std::holds_alternative<double>(cell) ||
         std::holds_alternative<std::int64_t>(cell);
}

// Without a header, only the rows' shape tells the layout: every row has its dates and amounts.
bool rows_fit_layout(const VariantReading& reading, const ReadingVariant& variant) {
  const auto& rows = reading.table.rows;
  // No rows prove nothing, and a single unreadable date is enough to refuse. Amounts may be
  // missing, dates may not.
  if (rows.empty() || !reading.unreadable_dates.empty()) return false;
  return std::all_of(rows.begin(), rows.end(), [&](const auto& row) {
    const bool dated = std::all_of(variant.date_columns.begin(), variant.date_columns.end(),
                                   [&](std::size_t c) { return !std::holds_alternative<core::Missing>(row[c]); });
    const bool amounts = std::all_of(variant.amount_columns.begin(), variant.amount_columns.end(),
                                     [&](std::size_t c) { return is_amount_or_missing(row[c]); });
    return dated && amounts;
  });
}

struct VariantMatch {
  std::string result_type;
  VariantReading reading;
};

// The variant's result type and reading, or nothing when the header does not match.
std::optional<VariantMatch> run_variant(const ReadingVariant& variant, StatementFile& file, bool tolerant) {
  ReadSettings settings{variant.drop_column, variant.date_columns, variant.check_column};
  // The trial reading expects four-digit years in day-first files; the header decides whether the
  // variant goes on.
  VariantReading reading = read_with(variant, settings, file, false, tolerant, &variant.signature);
  if (reading.table.columns != variant.signature) return std::nullopt;
  // Once the header has matched, the file may be read again with another dropped column. The
  // amount columns below then count in this second table.
  if (variant.reread) {
    settings = {variant.reread->drop_column, variant.reread->date_columns, variant.reread->check_column};
    reading = read_with(variant, settings, file, false, tolerant);
  }
  std::string result_type = variant.result_type;
  const bool day_first = variant.date_format == DateFormat::DayFirst;
  // In "01.02.24" the four-digit reading finds no year, so the check column ends up wholly missing
  // and the file is read again with two-digit years. One valid date in that column keeps the first
  // reading. A new reading is needed because the failed date texts are no longer in the table.
  if (day_first && settings.check_column < reading.table.columns.size() &&
      all_missing(reading.table, settings.check_column)) {
    reading = read_with(variant, settings, file, true, tolerant);
    result_type = variant.result_type_two_digit_year;
  }
  auto& table = reading.table;
  convert_amount_columns(table, variant.amount_columns, variant.number_notation);
  // This must follow the amount conversion, since an amount that is still text would make the row
  // look wrong.
  if (variant.headerless && !rows_fit_layout(reading, variant)) return std::nullopt;
  if (variant.amount_converter) {
    if (variant.amount_converter->column >= table.columns.size()) throw FixupError("no column to convert");
    convert_amounts(table, *variant.amount_converter);
  }
  // The fix-ups see converted dates and amounts and run in the listed order, each on the result of
  // the one before.
  for (const FixupStep step : variant.fixup_steps) apply_fixup_step(step, table);
  return VariantMatch{std::move(result_type), std::move(reading)};
}

// The first mapping whose text occurs in the result type wins, so a more specific text must stand
// before a general one. Without a mapping the result type itself is the account type.
std::string account_type_of(const RecognizerSet& set, const std::string& result_type) {
  for (const auto& mapping : set.result_mappings()) {
    if (result_type.find(mapping.contains) != std::string::npos) return mapping.account_type;
  }
  return result_type;
}

// The first field of the first line, read as the header of an ISO-8859-15 file. Only the bytes
// up to the field's end are read: the first line of a damaged file may be as long as the file.
std::optional<std::string> first_field(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes;
  bool quoted = false;
  for (auto c = in.rdbuf()->sbumpc(); c != std::char_traits<char>::eof(); c = in.rdbuf()->sbumpc()) {
    const char byte = std::char_traits<char>::to_char_type(c);
    if (byte == '"') {
      // Inside quotes a semicolon or line break belongs to the field. A doubled quote switches
      // twice and so leaves the state as it was.
      quoted = !quoted;
    } else if (!quoted && (byte == ';' || byte == '\n')) {
      break;
    }
    bytes += byte;
  }
  CsvOptions options;
  options.encoding = Encoding::Iso8859_15;
  options.recognise_numbers = false;
  try {
    // The bytes are read as a header line, so the field comes back as the name of the first
    // column.
    const RawTable header = read_csv_bytes(bytes, options, file.string());
    if (header.columns.empty()) return std::nullopt;
    return header.columns.front();
  } catch (const Error&) {
    return std::nullopt;
  }
}

RecognizerResult no_match() {
  RecognizerResult result;
  result.result_type = std::string(OTHER_ACCTYPE);
  return result;
}

// A field of a physical line (both from 0) of the decoded file, as a text.
std::optional<std::string> line_field(std::string_view text, const NameCell& cell, char separator) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::size_t start = 0;
  // Lines are counted by line breaks alone, so a break inside quotes counts as well. A file with
  // too few lines gives no field.
  for (std::size_t i = 0; i < cell.line; ++i) {
    const std::size_t line_break = text.find('\n', start);
    if (line_break == std::string_view::npos) return std::nullopt;
    start = line_break + 1;
  }
  // The last line may lack a line break; the search then returns the largest value, and the
  // minimum turns it into the text's end.
  const std::size_t line_end = std::min(text.find('\n', start), text.size());
  CsvOptions options;
  options.separator = separator;
  options.recognise_numbers = false;
  try {
    const RawTable line = read_csv_text(text.substr(start, line_end - start), options, "");
    if (cell.field >= line.columns.size()) return std::nullopt;
    return line.columns[cell.field];
  } catch (const Error&) {
    return std::nullopt;
  }
}

std::optional<std::string> first_value(const RawTable& raw, const std::string& column) {
  const auto at = std::find(raw.columns.begin(), raw.columns.end(), column);
  if (at == raw.columns.end()) return std::nullopt;
  const auto index = static_cast<std::size_t>(at - raw.columns.begin());
  for (const auto& row : raw.rows) {
    // Missing cells and numbers are passed over until a row holds text.
    if (const auto* text = std::get_if<std::string>(&row[index])) return *text;
  }
  return std::nullopt;
}

std::optional<std::string> refinement_text(const BankRefinement& refinement, const std::filesystem::path& file,
                                           const RawTable& raw, StatementFile& statement,
                                           const RecognizerResult& found) {
  // There are three sources: without a cell the first field of the file, with a column name the
  // table just read, otherwise a line and field of the decoded file. The last needs the matched
  // variant for its separator, so an unrecognised file gives nothing.
  if (!refinement.cell) return first_field(file);
  if (refinement.cell->column) return first_value(raw, *refinement.cell->column);
  if (found.variant == nullptr) return std::nullopt;
  try {
    return line_field(statement.text(found.encoding), *refinement.cell, found.variant->separator);
  } catch (const Error&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<std::chrono::sys_days> dateadjuster(std::string_view text, std::string_view mode) {
  // Any mode other than "iso" and "capy" reads two-digit years. Day and month may have one digit:
  // "1.2.24" gives 1 February 2024.
  if (mode == "iso") return iso_date(text);
  const bool four_digit_year = mode == "capy";
  std::size_t pos = 0;
  int day = 0;
  int month = 0;
  int year = 0;
  if (!read_digits(text, pos, 1, 2, day) || pos >= text.size() || text[pos++] != '.') return std::nullopt;
  if (!read_digits(text, pos, 1, 2, month) || pos >= text.size() || text[pos++] != '.') return std::nullopt;
  const std::size_t year_digits = four_digit_year ? 4 : 2;
  // Exactly the expected number of digits must end the text. "01.02.1999" therefore fails with
  // two-digit years, as "01.02.99" does with four, and this lets a reading tell the two apart.
  if (!read_digits(text, pos, year_digits, year_digits, year) || pos != text.size()) return std::nullopt;
  // Two-digit years follow the usual pivot: 69 to 99 are the 1900s, the rest the 2000s.
  if (!four_digit_year) year += year < 69 ? 2000 : 1900;
  const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  if (!date.ok()) return std::nullopt;
  return std::chrono::sys_days(date);
}

RecognizerResult run_recognizer(const Recognizer& recognizer, StatementFile& file, bool skip_malformed_rows) {
  for (const auto& variant : recognizer.variants) {
    // A file without a header is told only by the shape of all its rows.
    if (skip_malformed_rows && variant.headerless) continue;
    try {
      if (auto match = run_variant(variant, file, skip_malformed_rows)) {
        RecognizerResult result;
        result.result_type = std::move(match->result_type);
        result.raw = std::move(match->reading.table);
        // The result points into the recognizer's list of variants, so the recognizer must outlive
        // it.
        result.variant = &variant;
        result.encoding = match->reading.encoding;
        result.notes = std::move(match->reading.notes);
        result.unreadable_dates = std::move(match->reading.unreadable_dates);
        return result;
      }
    } catch (const Error&) {
      // An unreadable file, a missing header line or a failing fix-up fails this variant; the
      // built-in variants of one recognizer read alike, so they fail together as before.
      continue;
    }
  }
  return no_match();
}

Recognition RecognizerSet::account_info_identifier(const std::filesystem::path& file) const {
  Recognition recognition;
  recognition.account_type = unknown_account_;
  // One statement object serves all attempts and the later search for the bank's name.
  StatementFile statement(file);
  RecognizerResult found = no_match();
  // Rows that break a layout are forgiven only when no layout fits the whole file, so a file
  // that some recognizer reads in full is never taken by one that would leave rows out.
  for (const bool skip_malformed_rows : {false, true}) {
    for (const Recognizer& recognizer : recognizers_) {
      found = run_recognizer(recognizer, statement, skip_malformed_rows);
      if (found.result_type != OTHER_ACCTYPE) break;
    }
    // The inner break leaves only the list of recognizers; this one prevents the tolerant round
    // after a strict match.
    if (found.result_type != OTHER_ACCTYPE) break;
  }
  // Only a match carries notes, so this stops a file whose layout was recognised but whose content
  // is damaged, before its rows are passed on.
  if (found.notes.control_character) {
    const auto& damage = *found.notes.control_character;
    throw RecognitionError(file.string() + ": line " + std::to_string(damage.line) + ": " + damage.reason +
                           "; the file is damaged: export it again from your online banking");
  }
  if (found.result_type != OTHER_ACCTYPE) {
    recognition.account_type = account_type_of(*this, found.result_type);
    recognition.number_notation = found.variant->number_notation;
    recognition.row_lines = std::move(found.notes.row_lines);
    recognition.skipped = std::move(found.notes.skipped);
    // A second table in the file does not fail the import; its first line is added to the skipped
    // ones so that the user learns of it.
    if (found.notes.text_after_table_line) {
      recognition.skipped.push_back({*found.notes.text_after_table_line,
                                     "another table begins here (another account of the export); it is not "
                                     "imported: export each account on its own"});
    }
    recognition.unreadable_dates = std::move(found.unreadable_dates);
    recognition.raw = std::move(found.raw);
  }
  // This must follow the move of the table: a refinement by column reads recognition.raw, while
  // found still supplies the variant and the encoding.
  recognition.full_name = full_name_of(recognition.account_type, [&](const BankRefinement& refinement) {
    return refinement_text(refinement, file, recognition.raw, statement, found);
  });
  // Rules are looked up first, so a format is refused only when its type has none. The unknown
  // type and a recognised type without rules then get different messages.
  const auto info = import_infos_.find(recognition.account_type);
  // Account types are internal names: the messages speak of bank formats instead.
  if (info == import_infos_.end() && recognition.account_type == unknown_account_) {
    throw RecognitionError(file.string() +
                           ": no supported bank format recognised; import the statement exactly as your online "
                           "banking exported it (CSV), or its camt XML report");
  }
  if (info == import_infos_.end()) {
    throw RecognitionError(file.string() + ": the bank format \"" + recognition.full_name +
                           "\" is recognised, but there are no rules for importing it; update the account types");
  }
  recognition.info = info->second;
  return recognition;
}

// Works without recognising the layout, so there is no table and a refinement by column falls back
// to its default type. Line cells are read with semicolons, in UTF-8 first and in ISO-8859-15 when
// the file is not valid UTF-8.
std::string RecognizerSet::get_acctype_fullname(const std::string& account_type,
                                                const std::filesystem::path& file) const {
  StatementFile statement(file);
  return full_name_of(account_type, [&](const BankRefinement& refinement) -> std::optional<std::string> {
    if (!refinement.cell) return first_field(file);
    if (refinement.cell->column) return std::nullopt;
    try {
      return line_field(statement.text(Encoding::Utf8), *refinement.cell, ';');
    } catch (const Error&) {
      return line_field(statement.text(Encoding::Iso8859_15), *refinement.cell, ';');
    }
  });
}

std::string RecognizerSet::full_name_of(
    const std::string& account_type,
    const std::function<std::optional<std::string>(const BankRefinement&)>& cell_text) const {
  std::string type = account_type;
  for (const auto& refinement : bank_refinements_) {
    if (refinement.account_type != account_type) continue;
    type = refinement.otherwise;
    // A cell that cannot be read counts as an empty text and does not fail the naming.
    const std::string field = cell_text(refinement).value_or("");
    for (const auto& word : refinement.words) {
      if (field.find(word.contains) != std::string::npos) {
        type = word.account_type;
        break;
      }
    }
    // Only the first refinement for the account type is applied, and within it the first word
    // found in the field decides.
    break;
  }
  // Names are tried in turn: that of the refined type, then that of the unknown account, and at
  // last the internal type itself.
  const auto name = full_names_.find(type);
  if (name != full_names_.end()) return name->second;
  const auto unknown = full_names_.find(unknown_account_);
  return unknown != full_names_.end() ? unknown->second : type;
}

}  // namespace zuna::importer
