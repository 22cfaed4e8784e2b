#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "core/raw_table.hpp"
#include "import/csv_reader.hpp"
#include "import/fixup_steps.hpp"

namespace zuna::importer {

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

struct ReadingVariant {
  std::string name;
  Encoding encoding = Encoding::Iso8859_15;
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

// Tells banks sharing a layout apart by words in the first field of the file's first line.
struct BankRefinement {
  std::string account_type;
  std::vector<ResultMapping> words;
  std::string otherwise;
  bool operator==(const BankRefinement&) const = default;
};

struct Recognition {
  std::string account_type;
  std::string full_name;
  core::RawTable raw;
  ImportInfo info;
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
  static constexpr int FILE_VERSION = 1;

  static RecognizerSet builtin();
  // Throws RecognizerFileError on anything unknown, missing or out of range.
  static RecognizerSet from_json(std::string_view text);
  // userdata/accountident.zuna when it reads as a set, else the built-in set, silently.
  static RecognizerSet load(const std::filesystem::path& userdata);
  // Chosen at the first call, so a file changed later takes effect at the next start.
  static const RecognizerSet& for_process(const std::filesystem::path& userdata);

  std::string to_json() const;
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
  std::vector<Recognizer> recognizers_;
  std::map<std::string, ImportInfo> import_infos_;
  std::map<std::string, std::string> full_names_;
  std::vector<ResultMapping> result_mappings_;
  std::vector<BankRefinement> bank_refinements_;
  std::string unknown_account_;
};

}  // namespace zuna::importer
