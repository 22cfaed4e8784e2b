#include "import/account_ident.hpp"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <utility>
#include <vector>

#include "import/parse_error.hpp"
#include "import/statement_file.hpp"

namespace zuna::importer {
namespace {

using core::Cell;
using core::RawTable;

bool read_digits(std::string_view text, std::size_t& pos, std::size_t min, std::size_t max, int& value) {
  std::size_t end = pos;
  while (end < text.size() && end - pos < max && text[end] >= '0' && text[end] <= '9') ++end;
  if (end - pos < min) return false;
  std::from_chars(text.data() + pos, text.data() + end, value);
  pos = end;
  return true;
}

struct ReadSettings {
  std::optional<std::size_t> drop_column;
  std::vector<std::size_t> date_columns;
  std::size_t check_column = 0;
};

CsvOptions csv_options(const ReadingVariant& variant, const ReadSettings& settings) {
  CsvOptions options;
  options.encoding = variant.encoding;
  options.skip_leading_lines = variant.skip_leading_lines;
  options.skip_line_numbers = variant.skip_line_numbers;
  options.header_marker = variant.header_marker;
  options.footer_lines = variant.footer_lines;
  options.drop_column = settings.drop_column;
  return options;
}

void parse_dates(RawTable& table, const std::vector<std::size_t>& columns, std::string_view mode) {
  for (const std::size_t column : columns) {
    if (column >= table.columns.size()) throw ParseError("", 0, "has no date column " + std::to_string(column));
    for (auto& row : table.rows) {
      const auto* text = std::get_if<std::string>(&row[column]);
      const auto day = text == nullptr ? std::nullopt : dateadjuster(*text, mode);
      if (day) {
        row[column] = std::chrono::sys_seconds(*day);
      } else {
        row[column] = core::Missing{};
      }
    }
  }
}

void convert_amounts(RawTable& table, const AmountConverter& converter) {
  for (auto& row : table.rows) {
    auto* text = std::get_if<std::string>(&row[converter.column]);
    if (text == nullptr) continue;
    std::string plain = *text;
    for (std::size_t at; !converter.remove.empty() && (at = plain.find(converter.remove)) != std::string::npos;) {
      plain.erase(at, converter.remove.size());
    }
    const auto value = parse_german_number(plain);
    if (!value) throw FixupError("amount \"" + *text + "\" is no number");
    row[converter.column] = *value;
  }
}

RawTable read_with(const ReadingVariant& variant, const ReadSettings& settings, StatementFile& file,
                   std::string_view mode, const std::vector<std::string>* expected_columns = nullptr) {
  auto options = csv_options(variant, settings);
  if (expected_columns) options.expected_columns = *expected_columns;
  RawTable table = read_csv_text(file.text(variant.encoding), options, file.path().string());
  // Another header may have been read only in part, so it may lack the date columns.
  if (expected_columns && table.columns != *expected_columns) return table;
  parse_dates(table, settings.date_columns, mode);
  return table;
}

bool all_missing(const RawTable& table, std::size_t column) {
  return std::all_of(table.rows.begin(), table.rows.end(),
                     [&](const auto& row) { return std::holds_alternative<core::Missing>(row[column]); });
}

// The variant's result type and raw table, or nothing when the header does not match.
std::optional<RecognizerResult> run_variant(const ReadingVariant& variant, StatementFile& file) {
  ReadSettings settings{variant.drop_column, variant.date_columns, variant.check_column};
  RawTable table = read_with(variant, settings, file, "capy", &variant.signature);
  if (table.columns != variant.signature) return std::nullopt;
  if (variant.reread) {
    settings = {variant.reread->drop_column, variant.reread->date_columns, variant.reread->check_column};
    table = read_with(variant, settings, file, "capy");
  }
  std::string result_type = variant.result_type;
  if (settings.check_column < table.columns.size() && all_missing(table, settings.check_column)) {
    table = read_with(variant, settings, file, "lowy");
    result_type = variant.result_type_two_digit_year;
  }
  if (variant.amount_converter) {
    if (variant.amount_converter->column >= table.columns.size()) throw FixupError("no column to convert");
    convert_amounts(table, *variant.amount_converter);
  }
  for (const FixupStep step : variant.fixup_steps) apply_fixup_step(step, table);
  return RecognizerResult{std::move(result_type), std::move(table)};
}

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
    const RawTable header = read_csv_bytes(bytes, options, file.string());
    if (header.columns.empty()) return std::nullopt;
    return header.columns.front();
  } catch (const Error&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<std::chrono::sys_days> dateadjuster(std::string_view text, std::string_view mode) {
  const bool four_digit_year = mode == "capy";
  std::size_t pos = 0;
  int day = 0;
  int month = 0;
  int year = 0;
  if (!read_digits(text, pos, 1, 2, day) || pos >= text.size() || text[pos++] != '.') return std::nullopt;
  if (!read_digits(text, pos, 1, 2, month) || pos >= text.size() || text[pos++] != '.') return std::nullopt;
  const std::size_t year_digits = four_digit_year ? 4 : 2;
  if (!read_digits(text, pos, year_digits, year_digits, year) || pos != text.size()) return std::nullopt;
  // Two-digit years follow the usual pivot: 69 to 99 are the 1900s, the rest the 2000s.
  if (!four_digit_year) year += year < 69 ? 2000 : 1900;
  const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  if (!date.ok()) return std::nullopt;
  return std::chrono::sys_days(date);
}

RecognizerResult run_recognizer(const Recognizer& recognizer, StatementFile& file) {
  for (const auto& variant : recognizer.variants) {
    try {
      if (auto result = run_variant(variant, file)) return std::move(*result);
    } catch (const Error&) {
      // An unreadable file or a failing fix-up fails the whole recognizer.
      return {std::string(OTHER_ACCTYPE), {}};
    }
  }
  return {std::string(OTHER_ACCTYPE), {}};
}

Recognition RecognizerSet::account_info_identifier(const std::filesystem::path& file) const {
  std::vector<const Recognizer*> order;
  for (const auto& recognizer : recognizers_) order.push_back(&recognizer);
  std::stable_sort(order.begin(), order.end(), [](const auto* a, const auto* b) { return a->name < b->name; });

  Recognition recognition;
  recognition.account_type = unknown_account_;
  StatementFile statement(file);
  for (const Recognizer* recognizer : order) {
    RecognizerResult result = run_recognizer(*recognizer, statement);
    if (result.result_type == OTHER_ACCTYPE) continue;
    recognition.account_type = account_type_of(*this, result.result_type);
    recognition.raw = std::move(result.raw);
    break;
  }
  recognition.full_name = get_acctype_fullname(recognition.account_type, file);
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

std::string RecognizerSet::get_acctype_fullname(const std::string& account_type,
                                                const std::filesystem::path& file) const {
  std::string type = account_type;
  for (const auto& refinement : bank_refinements_) {
    if (refinement.account_type != account_type) continue;
    type = refinement.otherwise;
    const std::string field = first_field(file).value_or("");
    for (const auto& word : refinement.words) {
      if (field.find(word.contains) != std::string::npos) {
        type = word.account_type;
        break;
      }
    }
    break;
  }
  const auto name = full_names_.find(type);
  if (name != full_names_.end()) return name->second;
  const auto unknown = full_names_.find(unknown_account_);
  return unknown != full_names_.end() ? unknown->second : type;
}

}  // namespace zuna::importer
