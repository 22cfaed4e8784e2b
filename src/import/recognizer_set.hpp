#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "core/raw_table.hpp"
#include "import/csv_reader.hpp"
#include "import/fixup_steps.hpp"
#include "import/skipped_row.hpp"

namespace zuna::importer {

// A row the bank lists before booking it: it is booked later under other dates or texts, so
// storing it would count its money twice. Matches when the named column equals `equals`, or,
// without `equals`, when that column is empty.
struct PendingRule {
  std::string column;
  std::optional<std::string> equals;
  bool operator==(const PendingRule&) const = default;
};

// How the importer turns a recognised raw table into booking columns (record "info_<type>").
struct ImportInfo {
  std::vector<std::string> raw_header;
  bool join = false;
  std::vector<std::size_t> join_columns;
  bool drop = false;
  std::vector<std::size_t> drop_columns;
  std::vector<std::size_t> new_order;
  std::string account_subtype;
  std::string plot_info;
  std::vector<PendingRule> pending;
  bool operator==(const ImportInfo&) const = default;
};

struct AmountConverter {
  std::size_t column = 0;
  std::string remove;
  bool operator==(const AmountConverter&) const = default;
};

// A credit-card layout is told by its header as read like the current account, then read anew.
struct Reread {
  std::optional<std::size_t> drop_column;
  std::vector<std::size_t> date_columns;
  std::size_t check_column = 0;
  bool operator==(const Reread&) const = default;
};

enum class DateFormat { DayFirst, Iso };

struct ReadingVariant {
  std::string name;
  Encoding encoding = Encoding::Iso8859_15;
  // Tried when the file is not valid text in `encoding`.
  std::optional<Encoding> fallback_encoding;
  char separator = ';';
  std::optional<std::string> header_prefix;
  // No header line: the signature names the columns and every row must have their count.
  bool headerless = false;
  bool table_ends_at_empty_record = false;
  NumberNotation number_notation = NumberNotation::German;
  DateFormat date_format = DateFormat::DayFirst;
  // Read as amounts after a currency suffix (" €", " EUR") is taken off.
  std::vector<std::size_t> amount_columns;
  std::size_t skip_leading_lines = 0;
  std::vector<std::size_t> skip_line_numbers;
  std::optional<std::string> header_marker;
  std::size_t footer_lines = 0;
  std::optional<std::size_t> drop_column;
  std::vector<std::size_t> date_columns;
  std::size_t check_column = 0;
  std::optional<AmountConverter> amount_converter;
  std::vector<std::string> signature;
  std::optional<Reread> reread;
  std::vector<FixupStep> fixup_steps;
  std::string result_type;
  // Used instead of result_type when the dates had to be read with two-digit years.
  std::string result_type_two_digit_year;
  bool operator==(const ReadingVariant&) const = default;
};

struct Recognizer {
  std::string name;
  std::vector<ReadingVariant> variants;
  bool operator==(const Recognizer&) const = default;
};

// A result type containing `contains` stands for `account_type`.
struct ResultMapping {
  std::string contains;
  std::string account_type;
  bool operator==(const ResultMapping&) const = default;
};

// Where a bank's name stands in its file: a field of a line before the table (both from 0), or
// the first value of a named column.
struct NameCell {
  std::size_t line = 0;
  std::size_t field = 0;
  std::optional<std::string> column;
  bool operator==(const NameCell&) const = default;
};

// Tells banks sharing a layout apart by words in one cell of the file: the first field of the
// first line unless `cell` says otherwise.
struct BankRefinement {
  std::string account_type;
  std::vector<ResultMapping> words;
  std::string otherwise;
  std::optional<NameCell> cell;
  bool operator==(const BankRefinement&) const = default;
};

struct Recognition {
  std::string account_type;
  std::string full_name;
  core::RawTable raw;
  ImportInfo info;
  NumberNotation number_notation = NumberNotation::German;
  // Per raw row its line in the file; row -> column -> the text of a date cell that is no date.
  std::vector<std::size_t> row_lines;
  std::map<std::size_t, std::map<std::size_t, std::string>> unreadable_dates;
  // Rows that could not be read at all, and text after the table that was not read.
  std::vector<SkippedRow> skipped;
};

// A recognizer file that is not a data-only recognizer set of this version.
class RecognizerFileError : public Error {
 public:
  using Error::Error;
};

// No recognizer accepts the file, or its account type has no import information.
class RecognitionError : public Error {
 public:
  using Error::Error;
};

// Everything ZUNA knows about bank export formats, as data that a recognizer file can replace.
class RecognizerSet {
 public:
  // Version 1 files are tried in the order of their recognizers' names, version 2 files in
  // their own order; a file is written in the lowest version that holds its set.
  static constexpr int OLDEST_FILE_VERSION = 1;
  static constexpr int NEWEST_FILE_VERSION = 2;

  static RecognizerSet builtin();
  // Throws RecognizerFileError on anything unknown, missing or out of range.
  static RecognizerSet from_json(std::string_view text);
  // userdata/accountident.zuna when it reads as a set, else the built-in set, silently.
  static RecognizerSet load(const std::filesystem::path& userdata);
  // The same, with the reason the file was not used (none when it was, or when there is none).
  static RecognizerSet load(const std::filesystem::path& userdata, std::optional<std::string>& refused);

  std::string to_json() const;
  int file_version() const;
  std::vector<std::string> account_types() const;

  // Defined with the recognition in account_ident.cpp. Throws RecognitionError.
  Recognition account_info_identifier(const std::filesystem::path& file) const;
  std::string get_acctype_fullname(const std::string& account_type, const std::filesystem::path& file) const;

  const std::vector<Recognizer>& recognizers() const { return recognizers_; }
  const std::map<std::string, ImportInfo>& import_infos() const { return import_infos_; }
  const std::map<std::string, std::string>& full_names() const { return full_names_; }
  const std::vector<ResultMapping>& result_mappings() const { return result_mappings_; }
  const std::vector<BankRefinement>& bank_refinements() const { return bank_refinements_; }
  const std::string& unknown_account() const { return unknown_account_; }

  bool operator==(const RecognizerSet&) const = default;

 private:
  std::string full_name_of(const std::string& account_type,
                           const std::function<std::optional<std::string>(const BankRefinement&)>& cell_text) const;

  std::vector<Recognizer> recognizers_;
  std::map<std::string, ImportInfo> import_infos_;
  std::map<std::string, std::string> full_names_;
  std::vector<ResultMapping> result_mappings_;
  std::vector<BankRefinement> bank_refinements_;
  std::string unknown_account_;
};

}  // namespace zuna::importer
