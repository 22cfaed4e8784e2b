/*
 * Moves the category rules and training texts of one language between the database and CSV files.
 * An import reads the whole file as text, checks the column count and builds all records before
 * its single storage call, so a file refused here never reaches the database. An export fetches
 * the language's records and passes them to the CSV writer under a fixed header.
 */
#include "runtime/rules_transfer.hpp"

#include "core/error.hpp"
#include "import/csv_reader.hpp"
#include "import/csv_writer.hpp"
#include "storage/database.hpp"

namespace zuna::runtime {
namespace {

const std::vector<std::string> RULES_HEADER = {"search_string", "category", "main_category", "income_cattype"};
const std::vector<std::string> TRAINING_HEADER = {"text", "category"};

// A cell that holds no string becomes nullopt, so it goes into the record as a missing value and
// not as an empty text.
std::optional<std::string> text_of(const core::Cell& cell) {
  if (const auto* text = std::get_if<std::string>(&cell)) return *text;
  return std::nullopt;
}

core::RawTable read_text_table(const std::filesystem::path& file) {
  importer::CsvOptions options;
  // Number recognition is off so that a search string made of digits stays text. As a number it
  // would come out of text_of as nullopt, and a flag of 1 would be read as missing.
  options.encoding = importer::Encoding::Utf8;
  options.recognise_numbers = false;
  return importer::read_csv(file, options);
}

bool income_flag(const std::optional<std::string>& text, const std::filesystem::path& file, std::size_t row) {
  // A missing flag counts as 0. The message counts rows from 1, so row index 4 is reported as row
  // 5.
  if (!text || *text == "0") return false;
  if (*text == "1") return true;
  throw Error(file.string() + ": row " + std::to_string(row + 1) + ": income flag must be 1 or 0, not '" + *text + "'");
}

}  // namespace

void import_rules_file(storage::Connection& conn, const std::filesystem::path& file, const std::string& language) {
  const auto table = read_text_table(file);
  const auto columns = table.columns.size();
  if (columns != 3 && columns != 4)
    throw Error(file.string() + ": expected 3 or 4 columns (search string, category, main category, income flag)");
  std::vector<storage::Categories> rules;
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    const auto& cells = table.rows[r];
    // The column test comes first because a three-column file has no cells[3]; its rules all get
    // income false.
    const bool income = columns == 4 && income_flag(text_of(cells[3]), file, r);
    rules.push_back({0, text_of(cells[0]), text_of(cells[1]), text_of(cells[2]), income, language});
  }
  storage::save_category_adaptions(conn, language, rules);
}

void export_rules_file(storage::Connection& conn, const std::filesystem::path& file, const std::string& language) {
  std::vector<std::vector<std::optional<std::string>>> rows;
  // The flag column is written for every rule, as the 1 or 0 that income_flag accepts, so the four
  // columns fit import_rules_file.
  for (const auto& rule : storage::get_categories(conn, language))
    rows.push_back({rule.search_string, rule.category, rule.main_category, rule.income_cattype ? "1" : "0"});
  importer::write_csv(file, RULES_HEADER, rows);
}

void import_training_file(storage::Connection& conn, const std::filesystem::path& file, const std::string& language) {
  const auto table = read_text_table(file);
  if (table.columns.size() != 2) throw Error(file.string() + ": expected 2 columns (text, category)");
  std::vector<storage::Machine_Traindata> texts;
  for (const auto& cells : table.rows) texts.push_back({0, text_of(cells[0]), text_of(cells[1]), language});
  storage::write_csv_training_data_to_db(conn, texts);
}

void export_training_file(storage::Connection& conn, const std::filesystem::path& file, const std::string& language) {
  std::vector<std::vector<std::optional<std::string>>> rows;
  for (const auto& text : storage::get_training_data(conn, language)) rows.push_back({text.scan_text, text.category});
  importer::write_csv(file, TRAINING_HEADER, rows);
}

}  // namespace zuna::runtime
