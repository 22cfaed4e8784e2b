#include "import/datafile_handler.hpp"

#include <gtest/gtest.h>

#include <xlsxwriter.h>

#include <fstream>

#include "storage/database.hpp"
#include "storage/statement.hpp"
#include "support/temp_dir.hpp"

namespace zuna::importer {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

fs::path bank_fixture(const std::string& name) { return fs::path(ZUNA_TEST_FIXTURES_DIR) / "import" / "banks" / name; }
fs::path camt_fixture(const std::string& name) { return fs::path(ZUNA_TEST_FIXTURES_DIR) / "import" / "camt" / name; }

// A cell of a written workbook: a text, a number, a date or nothing.
using SheetCell = std::variant<std::monostate, std::string, double, year_month_day>;

// Writes one sheet the way a user's spreadsheet program or our exporter would.
void write_workbook(const fs::path& file, const std::string& sheet_name, const std::vector<std::vector<SheetCell>>& rows) {
  lxw_workbook* workbook = workbook_new(file.c_str());
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, sheet_name.c_str());
  lxw_format* date_format = workbook_add_format(workbook);
  format_set_num_format(date_format, "dd.mm.yyyy");
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const auto row = static_cast<lxw_row_t>(r);
      const auto col = static_cast<lxw_col_t>(c);
      const auto& cell = rows[r][c];
      if (const auto* text = std::get_if<std::string>(&cell)) {
        worksheet_write_string(sheet, row, col, text->c_str(), nullptr);
      } else if (const auto* number = std::get_if<double>(&cell)) {
        worksheet_write_number(sheet, row, col, *number, nullptr);
      } else if (const auto* day = std::get_if<year_month_day>(&cell)) {
        lxw_datetime when = {static_cast<int>(day->year()), static_cast<int>(static_cast<unsigned>(day->month())),
                             static_cast<int>(static_cast<unsigned>(day->day())), 0, 0, 0};
        worksheet_write_datetime(sheet, row, col, &when, date_format);
      }
    }
  }
  ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);
}

const std::vector<SheetCell> PREPARED_HEADER = {std::string("Buchungstag"), std::string("Wertstellung (Valuta)"),
                                                std::string("Monat"), std::string("Vorgang"),
                                                std::string("Buchungsinformationen"), std::string("Umsatzbetrag"),
                                                std::string("Kategorie"), std::string("Hauptkategorie"),
                                                std::string("Kontozuordnung")};
const std::vector<SheetCell> CASHBOOK_HEADER = {std::string("Datum"), std::string("Text"), std::string("Betrag"),
                                                std::string("Kategorie"), std::string("Konto"),
                                                std::string("Bargeldkategorie")};

class DataFileHandlerTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  storage::Connection conn{dir.path() / "zuna.db", storage::PassPhrase("0123456789abcdef")};
  core::LanguageDictionary dictionary;
  RecognizerSet recognizers = RecognizerSet::builtin();

  void SetUp() override {
    storage::create_tables(conn);
    storage::add_categories(conn, {{0, "edeka", "Supermarkt", "Lebenshaltung", false, "deu"},
                                   {0, "lohn", "Lohn / Gehalt", "Einkommen", true, "deu"}});
  }

  std::map<std::string, std::string> import(const std::vector<ImportItem>& items, const std::string& language = "deu") {
    classify::ClassificationProcess categoriser(language, dictionary.language(language), ZUNA_SUPPLDATA_DIR_FOR_TESTS,
                                                conn);
    DataFileHandler handler(dictionary.language(language), recognizers);
    for (const auto& item : items) handler.process_data(item, categoriser, conn);
    return handler.error_codes;
  }

  std::int64_t count(const std::string& sql) {
    storage::Statement st(conn, sql);
    st.step();
    return st.column_int(0);
  }
};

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

TEST_F(DataFileHandlerTest, AStatementIsNormalisedCategorisedAndStoredWithItsRawRows) {
  EXPECT_TRUE(import({{"Sparkasse April", bank_fixture("sparkasse.csv"), "csv_rawdata"}}).empty());
  const auto datafile = storage::get_datafile(conn, "Sparkasse April");
  ASSERT_TRUE(datafile);
  EXPECT_EQ(datafile->account_name, "Sparkasse Girokonto");
  EXPECT_EQ(datafile->rawdata_table, "sparkasseapril_raw");
  EXPECT_EQ(datafile->process_type, "session");

  const auto rows = storage::get_cleaned_data(conn, "Sparkasse April");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].time1, sys_days(2024y / April / 11));
  EXPECT_EQ(rows[0].month, sys_days(2024y / April / 1));
  EXPECT_EQ(rows[0].booking_value, 1876.0);
  EXPECT_EQ(rows[0].category, "Lohn / Gehalt");
  EXPECT_EQ(rows[1].category, "Supermarkt");
  EXPECT_EQ(rows[1].main_category, "Lebenshaltung");

  const auto raw = storage::get_rawdata(conn, "sparkasseapril_raw");
  EXPECT_EQ(raw.rows.size(), 2u);
  EXPECT_EQ(raw.columns.back(), "col_names");
}

TEST_F(DataFileHandlerTest, ImportingTwiceAddsNothingAndNamesDifferingInPunctuationShareTheRawTable) {
  import({{"Giro-2021", bank_fixture("dkb_giro.csv"), "csv_rawdata"}});
  import({{"Giro-2021", bank_fixture("dkb_giro.csv"), "csv_rawdata"}});
  EXPECT_EQ(count("SELECT count(*) FROM cleaned_data"), 2);
  EXPECT_EQ(count("SELECT count(*) FROM \"giro2021_raw\""), 2);

  import({{"giro 2021", bank_fixture("sparkasse.csv"), "csv_rawdata"}});
  EXPECT_EQ(storage::get_all_datafiles(conn).size(), 2u);
  EXPECT_EQ(storage::get_rawdata(conn, "giro2021_raw").columns.front(), "Auftragskonto");
}

TEST_F(DataFileHandlerTest, CardStatementsGetTheCardKindOfTheLanguage) {
  import({{"Karte", bank_fixture("dkb_credit.csv"), "csv_rawdata"}});
  import({{"Card", bank_fixture("dkb_credit.csv"), "csv_rawdata"}}, "eng");
  EXPECT_EQ(storage::get_cleaned_data(conn, "Karte").at(0).act, "Kreditkartentransaktion");
  EXPECT_EQ(storage::get_cleaned_data(conn, "Card").at(0).act, "Credit card");
}

TEST_F(DataFileHandlerTest, FailuresGetTheirCodeAndStoreNothing) {
  std::ofstream(dir.path() / "empty.csv") << "";
  std::ofstream(dir.path() / "junk.csv", std::ios::binary) << std::string("\x00\xff\xfe\x01junk\n", 9);
  const auto codes = import({{"missing", dir.path() / "missing.xyz", "unknow data file"},
                             {"new layout", bank_fixture("dkb_2023.csv"), "csv_rawdata"},
                             {"empty", dir.path() / "empty.csv", "csv_rawdata"},
                             {"junk", dir.path() / "junk.csv", "csv_rawdata"},
                             {"good", bank_fixture("dkb_giro.csv"), "csv_rawdata"}});
  EXPECT_EQ(codes, (std::map<std::string, std::string>{
                       {"missing", "Err00"}, {"new layout", "Err01"}, {"empty", "Err01"}, {"junk", "Err01"}}));
  EXPECT_EQ(storage::get_all_datafiles(conn).size(), 1u);
  EXPECT_EQ(count("SELECT count(*) FROM sqlite_master WHERE name LIKE '%_raw'"), 1);
}

TEST_F(DataFileHandlerTest, AReportIsStoredUnderItsAccountWithRawNamesOfTheLanguage) {
  EXPECT_TRUE(import({{"Bericht Mai", camt_fixture("camt052_v08_namespaced.xml"), "xml_rawdata"}}).empty());
  const auto datafile = storage::get_datafile(conn, "Bericht Mai");
  ASSERT_TRUE(datafile);
  EXPECT_EQ(datafile->rawdata_table, "berichtmai_raw");
  EXPECT_TRUE(datafile->account_name && datafile->account_name->starts_with("DE"));
  EXPECT_FALSE(storage::get_cleaned_data(conn, "Bericht Mai").empty());
  const auto raw = storage::get_rawdata(conn, "berichtmai_raw");
  ASSERT_FALSE(raw.rows.empty());
  EXPECT_EQ(std::get<std::string>(raw.rows[0].back()),
            "Buchungsdatum|Wertstellung|Betrag|Währung|Auftraggeber|Empfänger|Verwendungszweck|Domain Code|Family "
            "Code|Subfamily Code");

  const auto codes = import({{"Auszug", camt_fixture("camt053_account_statement.xml"), "xml_rawdata"},
                             {"Bombe", camt_fixture("billion_laughs.xml"), "xml_rawdata"}});
  EXPECT_EQ(codes, (std::map<std::string, std::string>{{"Auszug", "Err02"}, {"Bombe", "Err01"}}));
}

TEST_F(DataFileHandlerTest, AWorkbookOfOursIsImportedWithItsCategoriesAndAccount) {
  const auto file = dir.path() / "Auswertung.xlsx";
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
  EXPECT_EQ(datafile->account_name, "Girokonto Anna");
  EXPECT_FALSE(datafile->rawdata_table);
  const auto rows = storage::get_cleaned_data(conn, "Auswertung");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].time1, sys_days(2024y / May / 3));
  EXPECT_EQ(rows[0].category, "Supermarkt");
  EXPECT_EQ(rows[0].main_category, "Lebenshaltung");
  EXPECT_EQ(rows[1].category, "Eigene Kategorie");

  // The same workbook read by an English session has no sheet of that name.
  EXPECT_EQ(import({{"Evaluation", file, "xls_rawdata"}}, "eng"),
            (std::map<std::string, std::string>{{"Evaluation", "Err01"}}));
}

TEST_F(DataFileHandlerTest, ACashBookReplacesTheStoredOneAndAFaultyOneChangesNothing) {
  const auto first = dir.path() / "Haushaltsbuch 2024.xlsx";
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
  const auto faulty = dir.path() / "kaputt.xlsx";
  write_workbook(faulty, "Haushaltsbuch",
                 {CASHBOOK_HEADER, {2024y / June / 2, std::string("ohne Betrag")}});

  EXPECT_TRUE(import({{"Haushaltsbuch 2024", first, "xls_cashbook"}}).empty());
  auto entries = storage::get_cashbook_data(conn);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].booking_value, -30.0);
  EXPECT_EQ(entries[1].act, "Bargeldzahlung\n(Haushaltsbuch)");
  EXPECT_EQ(entries[1].category, "Supermarkt");  // found by its search string
  EXPECT_EQ(entries[0].category, "Freizeit");
  EXPECT_EQ(entries[0].cash_category, "Bargeld");
  EXPECT_EQ(storage::get_datafile(conn, "Haushaltsbuch 2024")->process_type, "cashbook");

  EXPECT_EQ(import({{"kaputt", faulty, "xls_cashbook"}}), (std::map<std::string, std::string>{{"kaputt", "Err01"}}));
  EXPECT_EQ(storage::get_cashbook_data(conn).size(), 2u);

  EXPECT_TRUE(import({{"Haushaltsbuch neu", second, "xls_cashbook"}}).empty());
  entries = storage::get_cashbook_data(conn);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].booking_text, "EDEKA");
  EXPECT_EQ(count("SELECT count(*) FROM datafiles WHERE process_type = 'cashbook'"), 2);
}

TEST(NormaliseStatement, EuroFilterJoinDropOrderAndDates) {
  Recognition recognition;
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
  recognition.info.drop_columns = {2, 3, 5};
  recognition.info.new_order = {0, 1, 3, 2};  // time1, time2, joined text, amount

  const auto table = normalise_statement(recognition, "Kreditkartentransaktion");
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].text, "EDEKA || Einkauf");
  EXPECT_EQ(table[0].act, "Kreditkartentransaktion");
  EXPECT_EQ(table[0].val, -12.5);
  EXPECT_EQ(table[1].time1, sys_days(2024y / May / 7));
  EXPECT_EQ(table[1].text, "");
  EXPECT_EQ(table[1].val, 20.0);

  recognition.raw.rows[0][3] = 4.0;  // a number among the joined texts
  EXPECT_THROW(normalise_statement(recognition, "x"), Error);
}

}  // namespace
}  // namespace zuna::importer
