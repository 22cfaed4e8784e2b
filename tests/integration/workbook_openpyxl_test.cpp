/*
 * Exports a bank statement with the real command line tool and has openpyxl check the resulting
 * workbook, once for each locale. A Python script turns a workbook into JSON, and the small
 * helpers here pick sheets and cells out of it. The test then imports the exported workbook as a
 * second user, exports again and compares the bookings of both. The steps build on each other: the
 * roundies workbook and the re-import need the files of the first export.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/cli_runner.hpp"
#include "support/temp_dir.hpp"

namespace zuna {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::run_cli;

// The workbooks are read by openpyxl, which shares no code with our own reader.
const fs::path CHECKER = fs::path(ZUNA_TEST_FIXTURES_DIR).parent_path() / "integration" / "check_workbook.py";

// For the shell: the result folder's name itself holds a quote ("Ergebnisse_Dez'26").
std::string shell_quoted(const fs::path& path) {
  // Inside single quotes the shell takes everything literally except the quote itself, so each one
  // closes the string, adds an escaped quote and reopens it: a'b becomes 'a'\''b'.
  std::string text(1, '\'');
  for (const char c : path.string()) {
    if (c == '\'') text.append("'\\''");
    else text.push_back(c);
  }
  text.push_back('\'');
  return text;
}

// Debian's python3 with Debian's openpyxl, whatever other Python the PATH offers.
json read_with_openpyxl(const fs::path& workbook) {
  // The script's error output is dropped so that only its JSON reaches the parser.
  const std::string command =
      "/usr/bin/python3 " + shell_quoted(CHECKER) + " " + shell_quoted(workbook) + " 2>/dev/null";
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return {};
  std::array<char, 4096> buffer{};
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
  // A script that fails yields a null value, and output that is not JSON yields a discarded one
  // instead of an exception. Neither is an array, so callers test is_array() before they go on.
  if (::pclose(pipe) != 0) return {};
  return json::parse(out, nullptr, false);
}

// Keeps the order of the workbook, so comparing the result also checks the order of the sheets.
std::vector<std::string> sheet_names(const json& workbook) {
  std::vector<std::string> names;
  for (const auto& sheet : workbook) names.push_back(sheet["name"]);
  return names;
}

// The reference points into `workbook`, which must outlive it; do not pass a temporary.
const json& sheet_named(const json& workbook, const std::string& name) {
  for (const auto& sheet : workbook)
    if (sheet["name"] == name) return sheet;
  // Stands in for a missing sheet: it has no cells and no rows, so cell lookups find null and the
  // comparisons fail with a readable message.
  static const json none = {{"cells", json::object()}, {"rows", 0}};
  return none;
}

// Gives null for a cell that is absent. Because it returns a non-const value, indexing the result
// with "value" gives null again instead of throwing.
json cell(const json& sheet, const std::string& coordinate) { return sheet["cells"].value(coordinate, json()); }

// Holds for columns 0 to 25 only, A to Z; there are no two-letter columns here.
char column_letter(std::size_t column) { return static_cast<char>('A' + column); }

// Columns A to I of the data rows, in an order of their own: the import sorts by date.
std::vector<std::string> basis_rows(const json& sheet) {
  std::vector<std::string> rows;
  // Row 1 holds the headers, and "rows" is the number of the last row, so a value of 3 means two
  // bookings in rows 2 and 3.
  for (int row = 2; row <= sheet["rows"].get<int>(); ++row) {
    json values = json::array();
    for (std::size_t col = 0; col < 9; ++col) {
      const json content = cell(sheet, column_letter(col) + std::to_string(row));
      // `content` is const, and indexing a const null throws, so empty cells are caught first.
      values.push_back(content.is_null() ? json() : content["value"]);
    }
    rows.push_back(values.dump());
  }
  // Sorting the rows as text makes the comparison independent of their order, while duplicate
  // bookings still count separately.
  std::sort(rows.begin(), rows.end());
  return rows;
}

// Searches subfolders too and returns an empty path when nothing matches, which callers check with
// empty().
fs::path find_workbook(const fs::path& folder, const std::string& file_name) {
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.path().filename() == file_name) return entry.path();
  return {};
}

// What one locale is expected to produce. The test reads `sheets` by position, 0 to 3, so the
// order of its entries matters.
struct LocaleCase {
  std::string locale;
  std::string suffix;
  std::vector<std::string> sheets;  // raw, basis, main categories, categories
  std::vector<std::string> basis_headers;
  std::string balance_row;
  std::string roundies;             // dataset name
  std::string roundies_month_sheet;
  std::string date_format;
  std::string currency_format;
};

// GoogleTest finds this through the namespace of LocaleCase, so it has to stay beside the struct;
// failures then name the locale instead of dumping bytes.
void PrintTo(const LocaleCase& c, std::ostream* out) { *out << c.locale; }

const LocaleCase LOCALES[] = {
    {"de_DE",
     "_Auswertung",
     {"Rohdaten", "Aufbereitete Daten", "Aufstellung Hauptkategorien", "Aufstellung Kategorien"},
     {"Buchungstag", "Wertstellung (Valuta)", "Monat", "Vorgang", "Buchungsinformationen", "Umsatzbetrag", "Kategorie",
      "Hauptkategorie", "Kontozuordnung"},
     "Gesamtsaldo\nder Periode",
     "Sparcents",
     "Monatliche Sparcents",
     "dd.mm.yyyy",
     "_-* #,##0.00_-€;[Red]-* #,##0.00_-€"},
    {"en_US",
     "_evaluated",
     {"Raw data", "Processed Data", "Listing by main categories", "Listing by categories"},
     {"Booking date", "Valuta date", "Month", "Act", "Transction info", "Value", "Category", "Main category",
      "Account assignment"},
     "Total balance\nin period",
     "Roundies",
     "Roundies by month",
     "mm/dd/yyyy",
     "_-* $#,##0.00_-;[Red]-* $#,##0.00_-"},
};

class WorkbookOpenpyxlTest : public ::testing::TestWithParam<LocaleCase> {
 protected:
  // GoogleTest builds a new fixture for every test run, so each locale works in a folder of its
  // own.
  test::TempDir dir;

  // Options that go before the subcommand. Each user name gets its own data folder, which keeps
  // the second import apart from the first.
  std::string global(const std::string& user) const {
    return "--user-dir " + shell_quoted(dir.path() / user) + " --locale " + GetParam().locale;
  }

  fs::path results(const std::string& user) const { return dir.path() / (user + "-results"); }

  // The suffix depends on the locale: dataset dkb_giro is looked up as dkb_giro_Auswertung.xlsx
  // under de_DE and as dkb_giro_evaluated.xlsx under en_US.
  fs::path workbook_of(const std::string& user, const std::string& dataset) const {
    return find_workbook(results(user), dataset + GetParam().suffix + ".xlsx");
  }

  // Imports `file` into the user folder `user` and exports it as `dataset`; returns the workbook.
  fs::path import_and_export(const std::string& user, const fs::path& file, const std::string& dataset,
                             const std::string& steps = "") {
    const auto imported = run_cli(global(user) + " import " + shell_quoted(file));
    // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void. After
    // a failure the method goes on, and the caller notices a missing workbook by the empty path.
    EXPECT_EQ(imported.exit_code, 0) << imported.out;
    const auto exported = run_cli(global(user) + " analyse" + steps + " --export " + shell_quoted(dataset) + " --out " +
                                  shell_quoted(results(user)) + " --charts no_cat_vio");
    EXPECT_EQ(exported.exit_code, 0) << exported.out;
    return workbook_of(user, dataset);
  }
};

TEST_P(WorkbookOpenpyxlTest, AStatementWorkbookLooksAsTheLocaleWantsAndImportsBackUnchanged) {
  const LocaleCase& c = GetParam();
  // `steps` is pasted directly behind "analyse", hence the leading space in " --roundies". This
  // step also creates the roundies dataset read further down.
  const fs::path file = import_and_export("first", fs::path(ZUNA_TEST_FIXTURES_DIR) / "import/banks/dkb_giro.csv",
                                          "dkb_giro", " --roundies");
  ASSERT_FALSE(file.empty()) << "no workbook dkb_giro" << c.suffix << ".xlsx";
  const json workbook = read_with_openpyxl(file);
  ASSERT_TRUE(workbook.is_array()) << "openpyxl could not read " << file << " (python3-openpyxl missing?)";
  EXPECT_EQ(sheet_names(workbook), c.sheets);

  for (const auto& sheet : workbook) {
    SCOPED_TRACE(sheet["name"].get<std::string>());
    for (const auto& [coordinate, content] : sheet["cells"].items()) {
      // Cuts off the single column letter: "B1" leaves "1" and is a header, "B11" leaves "11" and
      // is not.
      const bool header = coordinate.substr(1) == "1";
      EXPECT_EQ(content["bold"].get<bool>(), header) << coordinate;
      if (!header) continue;
      EXPECT_EQ(content["horizontal"], "center") << coordinate;
      EXPECT_EQ(content["vertical"], "top") << coordinate;
      EXPECT_EQ(content["border"], json({"thin", "thin", "thin", "thin"})) << coordinate;
    }
  }
  // The same literal for both locales: the raw sheet keeps the bank's own column title, while the
  // processed sheet's headers are translated.
  EXPECT_EQ(cell(sheet_named(workbook, c.sheets[0]), "A1")["value"], "Buchungstag");

  // The file holds 27.03.2024 +25,00 and 25.03.2024 -39,90; the sheet lists the newest first.
  const json& basis = sheet_named(workbook, c.sheets[1]);
  for (std::size_t col = 0; col < c.basis_headers.size(); ++col) {
    EXPECT_EQ(cell(basis, column_letter(col) + std::string("1"))["value"], c.basis_headers[col]);
  }
  EXPECT_EQ(basis["rows"], 3);
  EXPECT_EQ(cell(basis, "A2")["value"], "2024-03-27");
  EXPECT_EQ(cell(basis, "A2")["format"], c.date_format);
  EXPECT_EQ(cell(basis, "B3")["value"], "2024-03-25");
  EXPECT_EQ(cell(basis, "B3")["format"], c.date_format);
  // The month is stored as a real date, the first of the month, and only the number format reduces
  // it to month and year.
  EXPECT_EQ(cell(basis, "C2")["value"], "2024-03-01");
  EXPECT_EQ(cell(basis, "C2")["format"], "mmm yyyy");
  EXPECT_EQ(cell(basis, "D3")["value"], "Lastschrift");
  EXPECT_NE(cell(basis, "E2")["value"].get<std::string>().find("Björn Müller"), std::string::npos);
  EXPECT_EQ(cell(basis, "F2")["value"], 25.0);
  EXPECT_EQ(cell(basis, "F3")["value"], -39.9);
  EXPECT_EQ(cell(basis, "F3")["format"], c.currency_format);
  EXPECT_EQ(cell(basis, "I2")["value"], "DKB Girokonto");
  // The account stands in the first data row only; the rows below leave the column empty.
  EXPECT_TRUE(cell(basis, "I3").is_null()) << cell(basis, "I3");

  // Amount columns are 10 characters wide; the file stores the width with the cell padding.
  const std::pair<std::string, const char*> amount_columns[] = {
      {c.sheets[1], "F"}, {c.sheets[2], "B"}, {c.sheets[2], "C"}, {c.sheets[3], "C"}, {c.sheets[3], "D"}};
  for (const auto& [name, column] : amount_columns) {
    const json width = sheet_named(workbook, name)["widths"].value(column, json());
    ASSERT_TRUE(width.is_number()) << name << " " << column;
    // Cutting off the fraction ignores the padding: a stored 10.7 still counts as 10.
    EXPECT_EQ(static_cast<int>(width.get<double>()), 10) << name << " " << column;
  }

  // Both summaries end with the balance of the period: 25,00 - 39,90.
  for (const auto& [name, amount_column] : {std::pair{c.sheets[2], 'B'}, std::pair{c.sheets[3], 'C'}}) {
    SCOPED_TRACE(name);
    const json& summary = sheet_named(workbook, name);
    const std::string last = std::to_string(summary["rows"].get<int>());
    // The label stands one column left of the amount: A beside B for the main categories, B beside
    // C for the categories.
    EXPECT_EQ(cell(summary, std::string(1, static_cast<char>(amount_column - 1)) + last)["value"], c.balance_row);
    const json total = cell(summary, amount_column + last);
    // The sum of binary fractions need not hit -14.9 exactly, so a small tolerance is allowed.
    EXPECT_NEAR(total["value"].get<double>(), -14.9, 1e-9);
    EXPECT_EQ(total["format"], c.currency_format);
  }

  // The roundies' month sheet shows its months as "mmm yyyy" too: 39,90 saves 0,10 in March.
  const json roundies = read_with_openpyxl(workbook_of("first", c.roundies));
  ASSERT_TRUE(roundies.is_array()) << "no workbook " << c.roundies << c.suffix << ".xlsx";
  const json& months = sheet_named(roundies, c.roundies_month_sheet);
  EXPECT_EQ(cell(months, "A2")["value"], "2024-03-01");
  EXPECT_EQ(cell(months, "A2")["format"], "mmm yyyy");
  EXPECT_NEAR(cell(months, "B2")["value"].get<double>(), 0.1, 1e-9);
  EXPECT_EQ(cell(months, "B2")["format"], c.currency_format);

  // Our own import reads the workbook back into the same bookings, account included.
  const std::string again = file.stem().string();
  const fs::path second = import_and_export("second", file, again);
  ASSERT_FALSE(second.empty()) << "no workbook of the re-imported " << again;
  const json reread = read_with_openpyxl(second);
  ASSERT_TRUE(reread.is_array());
  EXPECT_EQ(basis_rows(sheet_named(reread, c.sheets[1])), basis_rows(basis));
  const json datasets = json::parse(run_cli(global("second") + " datasets --json").out, nullptr, false);
  ASSERT_TRUE(datasets.is_array());
  const auto found = std::find_if(datasets.begin(), datasets.end(), [&](const json& d) { return d["name"] == again; });
  // Must stop the test here, since the lines below dereference the iterator.
  ASSERT_NE(found, datasets.end()) << datasets.dump();
  EXPECT_EQ((*found)["account"], "DKB Girokonto");
  EXPECT_EQ((*found)["bookings"], 2);
}

// The locale becomes the end of the test's name, so it must be unique and made of letters, digits
// and underscores, as in de_DE.
INSTANTIATE_TEST_SUITE_P(Locales, WorkbookOpenpyxlTest, ::testing::ValuesIn(LOCALES),
                         [](const ::testing::TestParamInfo<LocaleCase>& info) { return info.param.locale; });

}  // namespace
}  // namespace zuna
