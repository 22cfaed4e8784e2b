/*
 * Runs bank statements, CAMT reports, prepared workbooks and cash books through the import and
 * checks what reaches the database. Items go from a test through the fixture's run helper, which
 * uses one handler and one categoriser for the whole list, and come back as one outcome per item
 * plus a map of error codes by dataset name. The tests then read datasets, bookings and raw tables
 * back through the storage functions. The fixture gives each of its tests a database of its own in
 * a temporary folder and sets up tables and categories before the first import. Two tests need no
 * database and call plain functions.
 */
#include "import/datafile_handler.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <xlsxwriter.h>

#include <fstream>

#include "storage/database.hpp"
#include "storage/statement.hpp"
#include "support/temp_dir.hpp"
#include "unit/import/pipe_watcher.hpp"

namespace zuna::importer {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

fs::path bank_fixture(const std::string& name) { return fs::path(ZUNA_TEST_FIXTURES_DIR) / "import" / "banks" / name; }
fs::path camt_fixture(const std::string& name) { return fs::path(ZUNA_TEST_FIXTURES_DIR) / "import" / "camt" / name; }

// A cell of a written workbook: a text, a number, a date or nothing.
using SheetCell = std::variant<std::monostate, std::string, double, year_month_day>;

// Writes one sheet the way a user's spreadsheet program or our exporter would.
void write_workbook(const fs::path& file, const std::string& sheet_name, const std::vector<std::vector<SheetCell>>& rows) {
  lxw_workbook* workbook = workbook_new(file.c_str());
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, sheet_name.c_str());
  lxw_format* date_format = workbook_add_format(workbook);
  // Excel keeps a date as a serial number; only the cell's number format marks it as a date, so
  // without this one the day would look like a plain amount to a reader.
  format_set_num_format(date_format, "dd.mm.yyyy");
  // Rows may be shorter than the header. The cells a row does not list are simply not written,
  // which the tests use for missing accounts and amounts.
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const auto row = static_cast<lxw_row_t>(r);
      const auto col = static_cast<lxw_col_t>(c);
      const auto& cell = rows[r][c];
      // An empty variant matches none of the three branches, so its cell is left out while the
      // cells after it keep their column.
      if (const auto* text = std::get_if<std::string>(&cell)) {
        worksheet_write_string(sheet, row, col, text->c_str(), nullptr);
      } else if (const auto* number = std::get_if<double>(&cell)) {
        worksheet_write_number(sheet, row, col, *number, nullptr);
      } else if (const auto* day = std::get_if<year_month_day>(&cell)) {
        // The calendar types convert only explicitly, month and day only to unsigned, hence the
        // double casts to the int fields. The three zeros set the time of day to midnight.
        lxw_datetime when = {static_cast<int>(day->year()), static_cast<int>(static_cast<unsigned>(day->month())),
                             static_cast<int>(static_cast<unsigned>(day->day())), 0, 0, 0};
        worksheet_write_datetime(sheet, row, col, &when, date_format);
      }
    }
  }
  // Closing writes the file and frees the workbook with its sheet and format, so it has to come
  // last. ASSERT_EQ returns from the enclosing function, which must therefore be void; a failure
  // here leaves this helper but does not end the calling test.
  ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);
}

// The cells of the prepared rows below follow this order by position: two dates, the month, the
// kind of booking, text, amount, category, main category and account.
const std::vector<SheetCell> PREPARED_HEADER = {std::string("Buchungstag"), std::string("Wertstellung (Valuta)"),
                                                std::string("Monat"), std::string("Vorgang"),
                                                std::string("Buchungsinformationen"), std::string("Umsatzbetrag"),
                                                std::string("Kategorie"), std::string("Hauptkategorie"),
                                                std::string("Kontozuordnung")};
// Date, text, amount, category, account and cash category; a row that stops after its text
// therefore has no amount.
const std::vector<SheetCell> CASHBOOK_HEADER = {std::string("Datum"), std::string("Text"), std::string("Betrag"),
                                                std::string("Kategorie"), std::string("Konto"),
                                                std::string("Bargeldkategorie")};

// Holds what an import needs besides the items: the open database, the dictionaries and the
// recognizers. The helpers differ only in which part of run's result they hand on.
class DataFileHandlerTest : public ::testing::Test {
 protected:
  // Must stay ahead of conn: members are built in this order and destroyed in reverse, so the
  // folder exists before the database is opened in it and outlives the connection.
  test::TempDir dir;
  storage::Connection conn{dir.path() / "zuna.db", storage::PassPhrase("0123456789abcdef")};
  core::LanguageDictionary dictionary;
  RecognizerSet recognizers = RecognizerSet::builtin();

  // The tables have to exist before the categories go in. The two search strings decide later
  // results: a text with EDEKA gives "Supermarkt" under "Lebenshaltung", and a wage booking gives
  // "Lohn / Gehalt". Both are entered for "deu" only.
  void SetUp() override {
    storage::create_tables(conn);
    storage::add_categories(conn, {{0, "edeka", "Supermarkt", "Lebenshaltung", false, "deu"},
                                   {0, "lohn", "Lohn / Gehalt", "Einkommen", true, "deu"}});
  }

  // One handler for all items, as the data worker runs one import request.
  std::pair<std::vector<ImportOutcome>, std::map<std::string, std::string>> run(const std::vector<ImportItem>& items,
                                                                                const std::string& language = "deu") {
    classify::ClassificationProcess categoriser(language, dictionary.language(language), ZUNA_SUPPLDATA_DIR_FOR_TESTS,
                                                conn);
    // Created once per call and not once per item, so its error codes gather over the list. A
    // second call to run starts with an empty map.
    DataFileHandler handler(dictionary.language(language), recognizers);
    std::vector<ImportOutcome> outcomes;
    // Pushed in the order of the items, so outcomes[i] belongs to items[i] even when two items
    // have the same name.
    for (const auto& item : items) outcomes.push_back(handler.process_data(item, categoriser, conn));
    return {outcomes, handler.error_codes};
  }

  // Hands on the codes alone. Items that went through have no entry, so an empty map means that
  // the whole list was imported.
  std::map<std::string, std::string> import(const std::vector<ImportItem>& items, const std::string& language = "deu") {
    return run(items, language).second;
  }

  // The outcome is copied out of run's temporary result before that result is destroyed, so the
  // caller may keep it.
  ImportOutcome import_one(const ImportItem& item, const std::string& language = "deu") {
    return run({item}, language).first.front();
  }

  // Expects a query that yields a row with an integer in its first column, such as count(*). The
  // step must come first because it moves the statement onto that row.
  std::int64_t count(const std::string& sql) {
    storage::Statement st(conn, sql);
    st.step();
    return st.column_int(0);
  }
};

// The name is reduced to its letters and digits, put in lower case and given the suffix: "Umsätze
// 2021-01 (DKB)" loses spaces, hyphen and brackets and becomes "umsätze202101dkb_raw". Umlauts are
// kept and lower-cased too. Different names can meet in one table, as both Giro spellings do, and
// a name of punctuation alone leaves just "_raw". Quotes and semicolons go as well, so a name
// cannot end the quoted identifier in an SQL statement.
TEST(RawTableName, DropsPunctuationAndSpaceAndLowerCases) {
  const std::pair<const char*, const char*> cases[] = {
      {"Umsätze 2021-01 (DKB)", "umsätze202101dkb_raw"},
      {"Giro-2021", "giro2021_raw"},
      {"giro 2021", "giro2021_raw"},
      {"ÜBERSICHT_März", "übersichtmärz_raw"},
      {"!!!", "_raw"},
      {"a\"b; DROP TABLE x", "abdroptablex_raw"},
  };
  for (const auto& [name, table] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(raw_table_name(name), table);
  }
}

// Follows one file through all stages: recognised as a Sparkasse account, stored as a dataset, its
// bookings categorised, and its original rows kept in a table named after the dataset.
TEST_F(DataFileHandlerTest, AStatementIsNormalisedCategorisedAndStoredWithItsRawRows) {
  const auto outcome = import_one({"Sparkasse April", bank_fixture("sparkasse.csv"), "csv_rawdata"});
  EXPECT_EQ(outcome.code, "");
  EXPECT_EQ(outcome.account, "Sparkasse Girokonto");
  EXPECT_EQ(outcome.added, 2u);
  const auto datafile = storage::get_datafile(conn, "Sparkasse April");
  ASSERT_TRUE(datafile);
  EXPECT_EQ(datafile->account_name, "Sparkasse Girokonto");
  EXPECT_EQ(datafile->rawdata_table, "sparkasseapril_raw");
  EXPECT_EQ(datafile->process_type, "session");

  const auto rows = storage::get_cleaned_data(conn, "Sparkasse April");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].time1, sys_days(2024y / April / 11));
  // The month is stored as its first day, so the booking of 11 April falls under 1 April.
  EXPECT_EQ(rows[0].month, sys_days(2024y / April / 1));
  EXPECT_EQ(rows[0].booking_value, 1876.0);
  EXPECT_EQ(rows[0].category, "Lohn / Gehalt");
  EXPECT_EQ(rows[1].category, "Supermarkt");
  EXPECT_EQ(rows[1].main_category, "Lebenshaltung");

  const auto raw = storage::get_rawdata(conn, "sparkasseapril_raw");
  EXPECT_EQ(raw.rows.size(), 2u);
  // The raw table ends with a column the bank file does not have; it carries the names of the
  // file's columns, as the next test shows.
  EXPECT_EQ(raw.columns.back(), "col_names");
}

// The import information's header renames columns the bank leaves unnamed or the fix-ups add,
// and the raw-data sheet of the workbook shows these names.
TEST_F(DataFileHandlerTest, TheRawTableKeepsTheHeaderOfTheImportInformation) {
  // Ties a fixture to the key under which the recognizers keep its import information.
  struct HeaderCase {
    const char* fixture;
    const char* account_type;
    const char* renamed;  // a name the file itself does not give
  };
  const HeaderCase cases[] = {{"standard1_volksbank.csv", "standform1_giro", "Soll/Haben"},
                              {"standard2_deutsche_bank.csv", "standform2_giro", "Umsatz in EUR"},
                              {"hypovereinsbank.csv", "hypobank_giro", "Vorgang"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    // The fixture's file name doubles as the dataset name, so raw_table_name gives the table to
    // read back below. An empty map of codes means the file was recognised.
    EXPECT_TRUE(import({{c.fixture, bank_fixture(c.fixture), "csv_rawdata"}}).empty());
    // Taken from the recognizers, so the test follows a changed header; at() throws if the account
    // type is not known there.
    const auto& header = recognizers.import_infos().at(c.account_type).raw_header;
    std::string joined;
    // Puts the bar between names and not before the first: "A" and "B" give "A|B".
    for (const auto& name : header) joined += (joined.empty() ? "" : "|") + name;
    EXPECT_THAT(joined, HasSubstr(c.renamed));
    const auto raw = storage::get_rawdata(conn, raw_table_name(c.fixture));
    // Without a row the loop below would check nothing and still pass.
    ASSERT_FALSE(raw.rows.empty());
    // One more than the header because of the added col_names column.
    EXPECT_EQ(raw.columns.size(), header.size() + 1);
    // Each row repeats the whole joined header in its last cell. std::get throws if that cell
    // holds anything but a text.
    for (const auto& row : raw.rows) EXPECT_EQ(std::get<std::string>(row.back()), joined);
  }
}

TEST_F(DataFileHandlerTest, ImportingTwiceAddsNothingAndNamesDifferingInPunctuationShareTheRawTable) {
  import({{"Giro-2021", bank_fixture("dkb_giro.csv"), "csv_rawdata"}});
  import({{"Giro-2021", bank_fixture("dkb_giro.csv"), "csv_rawdata"}});
  // The file holds two bookings. Its second import finds both already stored, and the raw table
  // does not grow either.
  EXPECT_EQ(count("SELECT count(*) FROM cleaned_data"), 2);
  EXPECT_EQ(count("SELECT count(*) FROM \"giro2021_raw\""), 2);

  import({{"giro 2021", bank_fixture("sparkasse.csv"), "csv_rawdata"}});
  // Datasets are told apart by their exact name, so "Giro-2021" and "giro 2021" are two of them,
  // although both names reduce to giro2021_raw.
  EXPECT_EQ(storage::get_all_datafiles(conn).size(), 2u);
  // The shared table now starts with a Sparkasse column: its layout is that of the file imported
  // last, not of the one that first made it.
  EXPECT_EQ(storage::get_rawdata(conn, "giro2021_raw").columns.front(), "Auftragskonto");
}

TEST_F(DataFileHandlerTest, CardStatementsGetTheCardKindOfTheLanguage) {
  import({{"Karte", bank_fixture("dkb_credit.csv"), "csv_rawdata"}});
  import({{"Card", bank_fixture("dkb_credit.csv"), "csv_rawdata"}}, "eng");
  // Both datasets come from the same file, so the differing text can only stem from the language
  // given to the run.
  EXPECT_EQ(storage::get_cleaned_data(conn, "Karte").at(0).act, "Kreditkartentransaktion");
  EXPECT_EQ(storage::get_cleaned_data(conn, "Card").at(0).act, "Credit card");
}

TEST_F(DataFileHandlerTest, FailuresGetTheirCodeAndStoreNothing) {
  std::ofstream(dir.path() / "empty.csv") << "";
  // The length is needed because the first byte is zero: built from the bare literal, the string
  // would end there and the file would be empty like the one above. The nine bytes are four binary
  // ones, "junk" and the line end.
  std::ofstream(dir.path() / "junk.csv", std::ios::binary) << std::string("\x00\xff\xfe\x01junk\n", 9);
  // The good file comes last to show that four failures before it do not stop the run or spoil its
  // result.
  const auto [outcomes, codes] = run({{"missing", dir.path() / "missing.xyz", "unknow data file"},
                                      {"new layout", bank_fixture("dkb_2023.csv"), "csv_rawdata"},
                                      {"empty", dir.path() / "empty.csv", "csv_rawdata"},
                                      {"junk", dir.path() / "junk.csv", "csv_rawdata"},
                                      {"good", bank_fixture("dkb_giro.csv"), "csv_rawdata"}});
  // An import type nobody knows gives Err00 even though its file does not exist either, so the
  // type is judged before the file. The other three have a known type but no usable content. The
  // good item has no entry.
  EXPECT_EQ(codes, (std::map<std::string, std::string>{
                       {"missing", "Err00"}, {"new layout", "Err01"}, {"empty", "Err01"}, {"junk", "Err01"}}));
  // One dataset and one raw table, both from the good file: a failed item leaves neither behind.
  EXPECT_EQ(storage::get_all_datafiles(conn).size(), 1u);
  EXPECT_EQ(count("SELECT count(*) FROM sqlite_master WHERE name LIKE '%_raw'"), 1);

  // Listed in the order of the items above, since the loop uses the index for both lists. The good
  // item, index 4, is checked on its own further down.
  const char* const failed[] = {"missing", "new layout", "empty", "junk"};
  for (std::size_t i = 0; i < std::size(failed); ++i) {
    SCOPED_TRACE(failed[i]);
    EXPECT_EQ(outcomes[i].code, codes.at(failed[i]));
    EXPECT_EQ(outcomes[i].added, 0u);
    EXPECT_EQ(outcomes[i].account, "");
  }
  // Users are told what is wrong in words, never by the recognizers' internal names.
  // The caller shows the file beside the reason.
  EXPECT_THAT(outcomes[1].reason, StartsWith("no supported bank format recognised"));
  for (const auto& outcome : outcomes) EXPECT_THAT(outcome.reason, Not(HasSubstr("unknown_account")));
  EXPECT_EQ(outcomes[4].code, "");
  EXPECT_EQ(outcomes[4].reason, "");
}

// Checked before any reader opens the file: a named pipe would keep a reader waiting for a
// writer, and a missing file would look like a file of an unknown format.
TEST_F(DataFileHandlerTest, AFileThatCannotBeOpenedIsReportedAsSuchForEveryImportType) {
  // A folder with a data file's ending, so that the name alone does not give it away.
  const fs::path folder = dir.path() / "folder.csv";
  fs::create_directory(folder);
  const fs::path pipe = dir.path() / "pipe.csv";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const fs::path locked = dir.path() / "locked.csv";
  fs::copy_file(bank_fixture("dkb_giro.csv"), locked);
  // Permissions go only after the copy is complete; from then on an ordinary user cannot open the
  // file.
  fs::permissions(locked, fs::perms::none);

  struct FileCase {
    fs::path path;
    const char* reason;
  };
  // A missing file and a missing folder on the way to it give the same reason.
  std::vector<FileCase> cases = {{dir.path() / "missing.csv", "cannot be opened: no such file"},
                                 {dir.path() / "no folder" / "x.csv", "cannot be opened: no such file"},
                                 {folder, "cannot be opened: is a directory"},
                                 {pipe, "cannot be opened: is not a regular file"}};
  // The superuser reads a file whatever its permissions say.
  if (::geteuid() != 0) cases.push_back({locked, "cannot be opened: permission denied"});

  // Has to exist after the pipe is made and before the first run, so that it sees any attempt to
  // open the pipe for reading. Its verdict is asked for once all runs are done.
  test::PipeWatcher watcher(pipe);
  // The reasons do not depend on the import type, so each file is tried with all four: 16 runs for
  // the superuser, 20 for others.
  for (const char* type : {"csv_rawdata", "xml_rawdata", "xls_rawdata", "xls_cashbook"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(type) + " " + c.path.string());
      const auto [outcomes, codes] = run({{"Datei", c.path, type}});
      EXPECT_EQ(outcomes.front().code, "Err01");
      EXPECT_EQ(outcomes.front().reason, c.reason);
      EXPECT_EQ(codes, (std::map<std::string, std::string>{{"Datei", "Err01"}}));
    }
  }
  EXPECT_FALSE(watcher.opened_for_reading()) << "the named pipe was opened for reading";
  EXPECT_TRUE(storage::get_all_datafiles(conn).empty());
}

// Files of the same name from two folders share one dataset; each is reported on its own.
TEST_F(DataFileHandlerTest, EachFileOfOneImportGetsItsOwnOutcomeAlsoWhenNamesRepeat) {
  fs::create_directories(dir.path() / "2023");
  fs::create_directories(dir.path() / "2024");
  fs::copy_file(bank_fixture("dkb_giro.csv"), dir.path() / "2023" / "Umsätze.csv");
  fs::copy_file(bank_fixture("sparkasse.csv"), dir.path() / "2024" / "Umsätze.csv");
  // Four items under one dataset name: two different files, the first file again, and a path whose
  // folder was not created.
  const auto [outcomes, codes] = run({{"Umsätze", dir.path() / "2023" / "Umsätze.csv", "csv_rawdata"},
                                      {"Umsätze", dir.path() / "2024" / "Umsätze.csv", "csv_rawdata"},
                                      {"Umsätze", dir.path() / "2023" / "Umsätze.csv", "csv_rawdata"},
                                      {"Umsätze", dir.path() / "2025" / "Umsätze.csv", "csv_rawdata"}});
  ASSERT_EQ(outcomes.size(), 4u);
  // What one item should report; added counts the bookings new to the dataset, not those found in
  // the file.
  struct Expected {
    const char* code;
    const char* account;
    std::size_t added;
  };
  // The dataset keeps the account of the file that made it.
  const Expected expected[] = {{"", "DKB Girokonto", 2}, {"", "DKB Girokonto", 2}, {"", "DKB Girokonto", 0},
                               {"Err01", "", 0}};
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(outcomes[i].code, expected[i].code);
    EXPECT_EQ(outcomes[i].account, expected[i].account);
    EXPECT_EQ(outcomes[i].added, expected[i].added);
  }
  // 2 from the first file, 2 from the second, 0 from the repeat and 0 from the missing one make 4.
  EXPECT_EQ(storage::get_cleaned_data(conn, "Umsätze").size(), 4u);
  // The map is keyed by name, so it holds one entry for four items and cannot tell that three of
  // them went through. Only the outcomes show that.
  EXPECT_EQ(codes, (std::map<std::string, std::string>{{"Umsätze", "Err01"}}));
}

TEST_F(DataFileHandlerTest, AReportIsStoredUnderItsAccountWithRawNamesOfTheLanguage) {
  EXPECT_TRUE(import({{"Bericht Mai", camt_fixture("camt052_v08_namespaced.xml"), "xml_rawdata"}}).empty());
  const auto datafile = storage::get_datafile(conn, "Bericht Mai");
  ASSERT_TRUE(datafile);
  EXPECT_EQ(datafile->rawdata_table, "berichtmai_raw");
  // The report is filed under an account beginning with DE, as a German IBAN does, not under a
  // bank's product name like the CSV files.
  EXPECT_TRUE(datafile->account_name && datafile->account_name->starts_with("DE"));
  EXPECT_FALSE(storage::get_cleaned_data(conn, "Bericht Mai").empty());
  const auto raw = storage::get_rawdata(conn, "berichtmai_raw");
  ASSERT_FALSE(raw.rows.empty());
  // The last raw cell again holds the joined header. The adjacent literals form one text, so
  // "Family " and "Code" belong together.
  EXPECT_EQ(std::get<std::string>(raw.rows[0].back()),
            "Buchungsdatum|Wertstellung|Betrag|Währung|Auftraggeber|Empfänger|Verwendungszweck|Domain Code|Family "
            "Code|Subfamily Code");

  // Two failures with different codes: a camt.053 account statement gets Err02, apart from the
  // general Err01 that the file of nested entities gets.
  const auto codes = import({{"Auszug", camt_fixture("camt053_account_statement.xml"), "xml_rawdata"},
                             {"Bombe", camt_fixture("billion_laughs.xml"), "xml_rawdata"}});
  EXPECT_EQ(codes, (std::map<std::string, std::string>{{"Auszug", "Err02"}, {"Bombe", "Err01"}}));
}

TEST_F(DataFileHandlerTest, AWorkbookOfOursIsImportedWithItsCategoriesAndAccount) {
  const auto file = dir.path() / "Auswertung.xlsx";
  // The first row names a main category that does not fit its category. The second ends after the
  // category, so it has neither main category nor account.
  write_workbook(file, "Aufbereitete Daten",
                 {PREPARED_HEADER,
                  {2024y / May / 3, 2024y / May / 3, 2024y / May / 1, std::string("Lastschrift"),
                   std::string("EDEKA Köln"), -23.5, std::string("Supermarkt"), std::string("egal"),
                   std::string("Girokonto Anna")},
                  {2024y / May / 2, 2024y / May / 2, 2024y / May / 1, std::string("Gutschrift"),
                   std::string("Gehalt"), 2100.0, std::string("Eigene Kategorie")}});
  EXPECT_TRUE(import({{"Auswertung", file, "xls_rawdata"}}).empty());
  const auto datafile = storage::get_datafile(conn, "Auswertung");
  ASSERT_TRUE(datafile);
  // Only the first row names an account, and the dataset takes it from there.
  EXPECT_EQ(datafile->account_name, "Girokonto Anna");
  // A workbook in our own layout is stored without a raw table.
  EXPECT_FALSE(datafile->rawdata_table);
  const auto rows = storage::get_cleaned_data(conn, "Auswertung");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].time1, sys_days(2024y / May / 3));
  EXPECT_EQ(rows[0].category, "Supermarkt");
  // The sheet says "egal", but the main category stored with "Supermarkt" in the database wins.
  EXPECT_EQ(rows[0].main_category, "Lebenshaltung");
  // A category the database does not know is kept as the user wrote it.
  EXPECT_EQ(rows[1].category, "Eigene Kategorie");

  // The same workbook read by an English session has no sheet of that name.
  EXPECT_EQ(import({{"Evaluation", file, "xls_rawdata"}}, "eng"),
            (std::map<std::string, std::string>{{"Evaluation", "Err01"}}));
}

TEST_F(DataFileHandlerTest, ACashBookReplacesTheStoredOneAndAFaultyOneChangesNothing) {
  const auto first = dir.path() / "Haushaltsbuch 2024.xlsx";
  // The first row leaves its category empty so that the search strings have to find it; the second
  // brings its own.
  write_workbook(first, "Haushaltsbuch",
                 {CASHBOOK_HEADER,
                  {2024y / March / 10, std::string("EDEKA Wochenmarkt"), 30.0, std::monostate{}, std::string("Giro"),
                   std::string("Bargeld")},
                  {2024y / April / 2, std::string("Kino"), 20.0, std::string("Freizeit"), std::string("Giro"),
                   std::string("Bargeld")}});
  const auto second = dir.path() / "Haushaltsbuch neu.xlsx";
  write_workbook(second, "Haushaltsbuch",
                 {CASHBOOK_HEADER,
                  {2024y / June / 1, std::string("EDEKA"), 12.0, std::monostate{}, std::string("Giro"),
                   std::string("Bargeld")}});
  // Its only entry stops after the text and thus has no amount.
  const auto faulty = dir.path() / "kaputt.xlsx";
  write_workbook(faulty, "Haushaltsbuch",
                 {CASHBOOK_HEADER, {2024y / June / 2, std::string("ohne Betrag")}});

  const auto stored = import_one({"Haushaltsbuch 2024", first, "xls_cashbook"});
  EXPECT_EQ(stored.code, "");
  EXPECT_EQ(stored.added, 2u);
  auto entries = storage::get_cashbook_data(conn);
  ASSERT_EQ(entries.size(), 2u);
  // Entries come back newest first, so the March row, written first, is at index 1. The sheet
  // gives spending as a positive 30.0, which is stored as -30.0.
  EXPECT_EQ(entries[1].booking_value, -30.0);
  EXPECT_EQ(entries[1].act, "Bargeldzahlung\n(Haushaltsbuch)");
  EXPECT_EQ(entries[1].category, "Supermarkt");  // found by its search string
  EXPECT_EQ(entries[0].category, "Freizeit");
  EXPECT_EQ(entries[0].cash_category, "Bargeld");
  EXPECT_EQ(storage::get_datafile(conn, "Haushaltsbuch 2024")->process_type, "cashbook");

  EXPECT_EQ(import({{"kaputt", faulty, "xls_cashbook"}}), (std::map<std::string, std::string>{{"kaputt", "Err01"}}));
  // The faulty book is turned down before it touches the stored entries; both are still there.
  EXPECT_EQ(storage::get_cashbook_data(conn).size(), 2u);

  EXPECT_TRUE(import({{"Haushaltsbuch neu", second, "xls_cashbook"}}).empty());
  entries = storage::get_cashbook_data(conn);
  // The new book has one entry and the two old ones are gone: entries are replaced, not added to.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].booking_text, "EDEKA");
  // Replacing concerns the entries only. The records of the first and the second book both remain,
  // while the faulty one got none.
  EXPECT_EQ(count("SELECT count(*) FROM datafiles WHERE process_type = 'cashbook'"), 2);
}

// Each row stands for one rule: a plain EUR booking, a foreign currency, a missing booking day
// with an integer amount, and a row without any date.
TEST(NormaliseStatement, EuroFilterJoinDropOrderAndDates) {
  Recognition recognition;
  // Adding zero seconds turns the day into a time point counted in seconds, the form in which a
  // cell holds dates.
  const auto day = [](int d) { return core::Cell{sys_days(2024y / May / d) + seconds(0)}; };
  recognition.raw.columns = {"Buchungstag", "Valuta", "Name", "Zweck", "Betrag", "Währung"};
  recognition.raw.rows = {
      {day(3), day(4), std::string("EDEKA"), std::string("Einkauf"), -12.5, std::string("EUR")},
      {day(5), day(5), std::string("Hotel"), core::Missing{}, -80.0, std::string("USD")},
      {core::Missing{}, day(7), core::Missing{}, core::Missing{}, std::int64_t{20}, std::string("EUR")},
      {core::Missing{}, core::Missing{}, std::string("x"), std::string("y"), 1.0, std::string("EUR")},
  };
  recognition.info.join = true;
  recognition.info.join_columns = {2, 3};
  recognition.info.drop = true;
  // These positions count in the original six columns. Dropping name, purpose and currency leaves
  // day, value date and amount at 0 to 2, with the joined text behind them at 3.
  recognition.info.drop_columns = {2, 3, 5};
  recognition.info.new_order = {0, 1, 3, 2};  // time1, time2, joined text, amount

  const auto table = normalise_statement(recognition, "Kreditkartentransaktion");
  // The USD row and the row without dates are left out. The currency must be looked at before its
  // column, 5, is dropped.
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].text, "EDEKA || Einkauf");
  EXPECT_EQ(table[0].act, "Kreditkartentransaktion");
  EXPECT_EQ(table[0].val, -12.5);
  // The booking day is missing here, so the value date, 7 May, takes its place.
  EXPECT_EQ(table[1].time1, sys_days(2024y / May / 7));
  // Two missing parts join to an empty text, without the " || " between them.
  EXPECT_EQ(table[1].text, "");
  EXPECT_EQ(table[1].val, 20.0);

  // Joining takes texts and missing cells only. A number is not turned into text but ends the
  // whole call with an Error.
  recognition.raw.rows[0][3] = 4.0;  // a number among the joined texts
  EXPECT_THROW(normalise_statement(recognition, "x"), Error);
}

}  // namespace
}  // namespace zuna::importer
