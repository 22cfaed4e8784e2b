#include "import/datafile_handler.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "storage/database.hpp"
#include "storage/statement.hpp"
#include "support/temp_dir.hpp"

namespace zuna::importer {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

fs::path bank_fixture(const std::string& name) { return fs::path(ZUNA_TEST_FIXTURES_DIR) / "import" / "banks" / name; }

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
