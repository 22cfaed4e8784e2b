/*
 * Fills the category rules and the training texts in the database from two seed files. Both
 * importers take the same path: read_seed_rows yields the file's rows as optional texts or
 * nothing, value_or puts the built-in list in place of nothing, and the records built from it go
 * to storage in one call. The fallback swaps the whole list, so file rows and built-in rows never
 * mix.
 */
#include "import/seed_import.hpp"

#include <optional>
#include <vector>

#include "core/error.hpp"
#include "import/csv_reader.hpp"
#include "storage/database.hpp"

namespace zuna::importer {
namespace {

using Row = std::vector<std::optional<std::string>>;

// The cells stand in the order catclassification_import indexes them; the line breaks are part of
// the category names.
const std::vector<Row> BUILTIN_RULES = {
    {"urlaub", "Urlaub in\nXYZ", "Urlaub &\nReisen"},
    {"altersvorsorge", "Altersvorsorge", "Investments &\nAltersvorsorge"},
    {"Mieteinzug", "Miete inkl.\nNebenkosten", "Wohnen & gr.\nAnschaffungen"},
};

const std::vector<Row> BUILTIN_TRAINING = {
    {"Lastschrift Edeka", "Supermarkt"},
    {"Lastschrift Hornbach", "Möbel & Wohn-\nbedarf"},
    {"Überweisung Lohn/Gehalt", "Lohn / Gehalt"},
};

std::optional<std::string> text_of(const core::Cell& cell) {
  if (const auto* text = std::get_if<std::string>(&cell)) return *text;
  return std::nullopt;
}

// The file's rows as texts, or nothing when it cannot be read or has another column count.
std::optional<std::vector<Row>> read_seed_rows(const std::filesystem::path& file, std::size_t columns) {
  CsvOptions options;
  options.encoding = Encoding::Utf8;
  // text_of keeps only string cells, so a search text like "2024" would be lost if it were read as
  // a number.
  options.recognise_numbers = false;
  core::RawTable table;
  try {
    table = read_csv(file, options);
  } catch (const Error&) {
    return std::nullopt;
  }
  // A file with the right columns but no data rows passes and yields an empty list, so the
  // built-in rows do not step in for it.
  if (table.columns.size() != columns) return std::nullopt;
  std::vector<Row> rows;
  rows.reserve(table.rows.size());
  for (const auto& cells : table.rows) {
    Row row;
    for (const auto& cell : cells) row.push_back(text_of(cell));
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

void catclassification_import(storage::Connection& conn, const std::filesystem::path& file,
                              const std::string& language) {
  const auto rows = read_seed_rows(file, 3).value_or(BUILTIN_RULES);
  std::vector<storage::Categories> rules;
  for (const auto& row : rows) rules.push_back({0, row[0], row[1], row[2], false, language});
  storage::add_categories(conn, rules);
}

void traindata_import(storage::Connection& conn, const std::filesystem::path& file, const std::string& language) {
  const auto rows = read_seed_rows(file, 2).value_or(BUILTIN_TRAINING);
  std::vector<storage::Machine_Traindata> texts;
  for (const auto& row : rows) texts.push_back({0, row[0], row[1], language});
  storage::write_csv_training_data_to_db(conn, texts);
}

}  // namespace zuna::importer
