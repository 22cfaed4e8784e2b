/*
 * Imports files of long-term bookings and checks the datasets made from them, one per account
 * named in the last column. Most tests write a small semicolon-separated file or take a fixture,
 * pass it with a dictionary to the import, and read datasets and bookings back from the database.
 * The dictionary supplies the prefix of the dataset names and the name of the holiday account.
 * Between them the tests fix how column layout, number notation and dates are recognised, and that
 * an unreadable file stores nothing. The date parser is also tested directly.
 */
#include "import/longterm_import.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "storage/database.hpp"
#include "support/temp_dir.hpp"

namespace zuna::importer {
namespace {

using namespace std::chrono;

const std::filesystem::path FIXTURES = std::filesystem::path(ZUNA_TEST_FIXTURES_DIR) / "import" / "longterm";

// The dictionary is static so that the returned reference stays valid after the call. It is built
// on first use.
const core::DictLanguage& german() {
  static const core::LanguageDictionary dictionary;
  return dictionary.language("deu");
}
const core::DictLanguage& english() {
  static const core::LanguageDictionary dictionary;
  return dictionary.language("eng");
}

// Builds an expected booking with the id left unset, since the database assigns it. Passing
// std::nullopt for a day stands for an empty date in the file.
storage::Account_data booking(std::optional<sys_days> time1, std::optional<sys_days> time2, sys_days month,
                              std::string act, std::string text, double value, std::string category,
                              std::string main_category, std::int64_t datafile_id) {
  storage::Account_data row;
  row.time1 = time1;
  row.time2 = time2;
  row.month = month;
  row.act = std::move(act);
  row.booking_text = std::move(text);
  row.booking_value = value;
  row.category = std::move(category);
  row.main_category = std::move(main_category);
  row.datafile_id = datafile_id;
  return row;
}

// Compares everything but the id the database gave.
void expect_bookings(const std::vector<storage::Account_data>& actual,
                     const std::vector<storage::Account_data>& expected) {
  // Guards the indexing below. On a mismatch it leaves only this helper, and the calling test goes
  // on.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    SCOPED_TRACE("booking " + std::to_string(i));
    EXPECT_EQ(actual[i].time1, expected[i].time1);
    EXPECT_EQ(actual[i].time2, expected[i].time2);
    EXPECT_EQ(actual[i].month, expected[i].month);
    EXPECT_EQ(actual[i].act, expected[i].act);
    EXPECT_EQ(actual[i].booking_text, expected[i].booking_text);
    EXPECT_EQ(actual[i].booking_value, expected[i].booking_value);
    EXPECT_EQ(actual[i].category, expected[i].category);
    EXPECT_EQ(actual[i].main_category, expected[i].main_category);
    EXPECT_EQ(actual[i].datafile_id, expected[i].datafile_id);
  }
}

// Unlike the statement import, these tests add no categories, because the files bring their own.
// The folder is declared before the connection so that it outlives it.
class LongtermImportTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  storage::Connection conn{dir.path() / "zuna.db", storage::PassPhrase("0123456789abcdef")};
  // Only a path; the file does not exist until a test calls write.
  std::filesystem::path file = dir.path() / "longterm_data.csv";

  void SetUp() override { storage::create_tables(conn); }
  // Replaces earlier content, so loops can reuse the one path. The temporary stream closes the
  // file at the end of the statement, before the import reads it, and binary mode keeps line ends
  // and odd bytes as given.
  void write(const std::string& content) { std::ofstream(file, std::ios::binary) << content; }
};

// Two layouts in two notations, one of the files with CRLF line ends, must all lead to the same
// datasets and bookings.
TEST_F(LongtermImportTest, EveryLayoutAndNotationGivesTheSameLongtermDatasets) {
  const char* fixtures[] = {
      "current_layout_iso_dates_point_decimals.csv",
      "current_layout_german_dates_comma_decimals.csv",
      "older_layout_iso_dates_point_decimals.csv",
      "older_layout_german_dates_comma_decimals_crlf.csv",
  };
  for (const char* fixture : fixtures) {
    SCOPED_TRACE(fixture);
    // Each fixture needs an empty database. In a shared one the bookings of the first would
    // already be there, and a later fixture could add nothing without being noticed.
    test::TempDir fresh_dir;
    storage::Connection fresh(fresh_dir.path() / "zuna.db", storage::PassPhrase("0123456789abcdef"));
    storage::create_tables(fresh);

    longtermdata_import(fresh, FIXTURES / fixture, german());

    const auto datafiles = storage::get_all_datafiles(fresh);
    ASSERT_EQ(datafiles.size(), 2u);
    EXPECT_EQ(datafiles[0].filename, "Langzeit_Girokonto");
    EXPECT_EQ(datafiles[0].account_name, "Girokonto");
    EXPECT_EQ(datafiles[0].rawdata_table, std::nullopt);
    EXPECT_EQ(datafiles[0].process_type, "longterm");
    EXPECT_EQ(datafiles[1].filename, "Langzeit_Urlaube");
    EXPECT_EQ(datafiles[1].account_name, "Urlaube");
    // "Urlaube" is the holiday account of the German dictionary, which gives its dataset a type of
    // its own.
    EXPECT_EQ(datafiles[1].process_type, "longterm_holiday");

    // The database assigns the ids, so they are read back before they go into the expected
    // bookings.
    const std::int64_t giro = datafiles[0].id;
    const std::int64_t holidays = datafiles[1].id;
    // Newest first. The second booking has no value date, and the last one's main category keeps
    // the line break within it.
    expect_bookings(storage::get_cleaned_data(fresh, "Langzeit_Girokonto"),
                    {
                        booking(2024y / 2 / 10, 2024y / 2 / 12, 2024y / 2 / 1, "Lastschrift", "Stadtwerke Gebühr",
                                -1234.56, "Energie", "Wohnen", giro),
                        booking(2024y / 1 / 15, std::nullopt, 2024y / 1 / 1, "Gutschrift", "Gehalt Januar", 2500.0,
                                "Lohn / Gehalt", "Einkommen", giro),
                        booking(2023y / 12 / 29, 2024y / 1 / 2, 2023y / 12 / 1, "Lastschrift", "REWE Markt Köln",
                                -45.99, "Lebensmittel", "Lebens-\nhaltung", giro),
                    });
    expect_bookings(storage::get_cleaned_data(fresh, "Langzeit_Urlaube"),
                    {booking(2024y / 2 / 3, 2024y / 2 / 3, 2024y / 2 / 1, "Kartenzahlung", "Hotel Südtirol", -320.5,
                             "Unterkunft", "Urlaub & Reisen", holidays)});
  }
}

TEST_F(LongtermImportTest, NamesAndHolidayAccountComeFromTheDictionaryPassedIn) {
  // The titles are mere letters, so columns are found by position. Both accounts look like
  // holidays, but only "Vacations" matches the English dictionary; "Urlaube" is an ordinary
  // account here.
  write("a;b;c;d;e;f;g;h;i\n"
        "2024-01-02;2024-01-02;2024-01-01;Lastschrift;Hotel;-10.5;Urlaub;Reisen;Vacations\n"
        "2024-01-03;2024-01-03;2024-01-01;Lastschrift;Hotel;-20.5;Urlaub;Reisen;Urlaube\n");
  longtermdata_import(conn, file, english());
  const auto datafiles = storage::get_all_datafiles(conn);
  ASSERT_EQ(datafiles.size(), 2u);
  EXPECT_EQ(datafiles[0].filename, "Long-term_Vacations");
  EXPECT_EQ(datafiles[0].process_type, "longterm_holiday");
  EXPECT_EQ(datafiles[1].filename, "Long-term_Urlaube");
  EXPECT_EQ(datafiles[1].process_type, "longterm");
}

TEST_F(LongtermImportTest, AnExistingLongtermDatasetIsExtendedAndNothingIsStoredTwice) {
  // Stands for a dataset from an earlier import, with one booking the fixture does not have.
  const auto giro = storage::add_datafile(conn, {0, "Langzeit_Girokonto", "Girokonto", std::nullopt, "longterm"});
  storage::add_cleaned_data(conn, {booking(2023y / 11 / 30, 2023y / 11 / 30, 2023y / 11 / 1, "Lastschrift", "Miete",
                                           -800.0, "Miete", "Wohnen", giro)});
  const auto fixture = FIXTURES / "current_layout_iso_dates_point_decimals.csv";
  longtermdata_import(conn, fixture, german());
  longtermdata_import(conn, fixture, german());

  const auto datafiles = storage::get_all_datafiles(conn);
  ASSERT_EQ(datafiles.size(), 2u);
  // The import found the dataset by its name and kept its id instead of making a second one.
  EXPECT_EQ(datafiles[0].id, giro);
  const auto bookings = storage::get_cleaned_data(conn, "Langzeit_Girokonto");
  // One booking from before plus three from the fixture; the second import of the same file adds
  // none. The rent of November 2023 is the oldest and so comes last.
  ASSERT_EQ(bookings.size(), 4u);
  EXPECT_EQ(bookings[3].booking_text, "Miete");
  EXPECT_EQ(storage::get_cleaned_data(conn, "Langzeit_Urlaube").size(), 1u);
}

TEST_F(LongtermImportTest, RowsWithoutAccountAreLeftOutAndUnreadableValuesStayEmpty) {
  // The first row is complete except for its account. The second has an account, but 31 February,
  // a word and a month 13 where dates belong, and no kind or category.
  write("a;b;c;d;e;f;g;h;i\n"
        "2024-01-02;;2024-01-01;Lastschrift;Ohne Konto;-1.5;X;Y;\n"
        "31.02.2024;gestern;2024-13;;Bäcker;-2.5;;;Girokonto\n");
  longtermdata_import(conn, file, german());
  const auto datafiles = storage::get_all_datafiles(conn);
  // The row without account does not lead to a dataset either.
  ASSERT_EQ(datafiles.size(), 1u);
  const auto bookings = storage::get_cleaned_data(conn, "Langzeit_Girokonto");
  ASSERT_EQ(bookings.size(), 1u);
  // A date that cannot be read costs only its own field; text and amount of the row are still
  // stored.
  EXPECT_EQ(bookings[0].time1, std::nullopt);
  EXPECT_EQ(bookings[0].time2, std::nullopt);
  EXPECT_EQ(bookings[0].month, std::nullopt);
  EXPECT_EQ(bookings[0].act, std::nullopt);
  EXPECT_EQ(bookings[0].booking_text, "Bäcker");
  EXPECT_EQ(bookings[0].booking_value, -2.5);
  EXPECT_EQ(bookings[0].category, std::nullopt);
}

// The notation is settled for the column as a whole, because "1.234" alone is ambiguous: next to
// "-0.5" it is 1.234, next to "-0,5" it is 1234.
TEST_F(LongtermImportTest, OneDecimalCommaMakesTheWholeAmountColumnGerman) {
  struct Case {
    const char* name;
    const char* amounts[2];
    std::optional<double> expected[2];
  };
  // In the mixed case "-3,25" makes the column German. There a point only separates groups of
  // three digits, so "12.5" is no number and its amount stays empty, while the booking is kept.
  const Case cases[] = {
      {"machine notation", {"1.234", "-0.5"}, {1.234, -0.5}},
      {"German notation", {"1.234", "-0,5"}, {1234.0, -0.5}},
      {"German thousands with decimals", {"1.234,56", "7"}, {1234.56, 7.0}},
      {"machine exponent", {"1e3", "-12.25"}, {1000.0, -12.25}},
      {"mixed: point decimal in a German column is no amount", {"12.5", "-3,25"}, {std::nullopt, -3.25}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir fresh_dir;
    storage::Connection fresh(fresh_dir.path() / "zuna.db", storage::PassPhrase("0123456789abcdef"));
    storage::create_tables(fresh);
    // The first row has the later date, so it comes back first and the index of an amount is also
    // that of its booking.
    write(std::string("a;b;c;d;e;f;g;h;i\n") +  //
          "2024-01-02;2024-01-02;2024-01-01;Lastschrift;Erste;" + c.amounts[0] + ";X;Y;Giro\n" +
          "2024-01-01;2024-01-01;2024-01-01;Lastschrift;Zweite;" + c.amounts[1] + ";X;Y;Giro\n");
    longtermdata_import(fresh, file, german());
    const auto bookings = storage::get_cleaned_data(fresh, "Langzeit_Giro");
    ASSERT_EQ(bookings.size(), 2u);
    EXPECT_EQ(bookings[0].booking_value, c.expected[0]);
    EXPECT_EQ(bookings[1].booking_value, c.expected[1]);
  }
}

// The older layout has kind, text, amount and month in columns three to six, the current one
// month, kind, text and amount. A test of the fifth column alone is not enough, since a booking
// text can consist of digits.
TEST_F(LongtermImportTest, TheOlderLayoutIsRecognisedByAmountsInTheFifthColumn) {
  struct Case {
    const char* name;
    const char* row;
    const char* text;
    std::optional<double> value;
  };
  // With "4711" in the fifth column and "-2.5" in the sixth, the sixth settles it: the row is in
  // the current layout. In the older one "2024-01" stands there, which is no amount. An empty
  // fifth column also means the current layout.
  const Case cases[] = {
      {"numbers in the fifth column", "2024-01-02;2024-01-02;Lastschrift;Bäcker;-2.5;2024-01;X;Y;Giro",
       "Bäcker", -2.5},
      {"text in the fifth column", "2024-01-02;2024-01-02;2024-01-01;Lastschrift;Bäcker;-2.5;X;Y;Giro",
       "Bäcker", -2.5},
      {"digits as booking text, amount in the sixth", "2024-01-02;2024-01-02;2024-01-01;Lastschrift;4711;-2.5;X;Y;Giro",
       "4711", -2.5},
      {"empty fifth column", "2024-01-02;2024-01-02;2024-01-01;Lastschrift;;-2.5;X;Y;Giro", nullptr, -2.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir fresh_dir;
    storage::Connection fresh(fresh_dir.path() / "zuna.db", storage::PassPhrase("0123456789abcdef"));
    storage::create_tables(fresh);
    write(std::string("a;b;c;d;e;f;g;h;i\n") + c.row + "\n");
    longtermdata_import(fresh, file, german());
    const auto bookings = storage::get_cleaned_data(fresh, "Langzeit_Giro");
    ASSERT_EQ(bookings.size(), 1u);
    EXPECT_EQ(bookings[0].act, "Lastschrift");
    // A null text in the case stands for a booking without text; it must not reach the string
    // constructor.
    EXPECT_EQ(bookings[0].booking_text, c.text ? storage::OptionalText(c.text) : std::nullopt);
    // The older row gives "2024-01", the current ones "2024-01-01"; both mean the first of
    // January.
    EXPECT_EQ(bookings[0].month, sys_days(2024y / 1 / 1));
    EXPECT_EQ(bookings[0].booking_value, c.value);
  }
}

TEST_F(LongtermImportTest, AFileThatCannotBeReadImportsNothing) {
  struct Case {
    const char* name;
    std::optional<std::string> content;  // nothing: no file at all
  };
  // Nine columns are required, so eight and ten are both refused, and one row with a field too
  // many turns down the whole file. The literal with \xE4 is split because the following c is a
  // hex digit and would be read as part of the escape.
  const Case cases[] = {
      {"missing file", std::nullopt},
      {"empty file", ""},
      {"header only", "a;b;c;d;e;f;g;h;i\n"},
      {"eight columns", "a;b;c;d;e;f;g;h\n2024-01-02;;2024-01-01;L;T;-1.5;X;Giro\n"},
      {"ten columns", ";a;b;c;d;e;f;g;h;i\n0;2024-01-02;;2024-01-01;L;T;-1.5;X;Y;Giro\n"},
      {"more fields than the header", "a;b;c;d;e;f;g;h;i\n2024-01-02;;2024-01-01;L;T;-1.5;X;Y;Giro;extra\n"},
      {"not UTF-8", "a;b;c;d;e;f;g;h;i\n2024-01-02;;2024-01-01;L;B\xE4""cker;-1.5;X;Y;Giro\n"},
      {"unclosed quote", "a;b;c;d;e;f;g;h;i\n2024-01-02;;2024-01-01;L;\"T;-1.5;X;Y;Giro\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the file of the previous case, so that a case without content really finds none.
    // Removing a file that is not there is no error.
    std::filesystem::remove(file);
    if (c.content) write(*c.content);
    EXPECT_NO_THROW(longtermdata_import(conn, file, german()));
    // One database serves all cases, as each must leave it empty.
    EXPECT_TRUE(storage::get_all_datafiles(conn).empty());
  }
}

TEST(LongtermDateTest, ReadsTheTextualFormsOfTheOldFiles) {
  struct Case {
    const char* text;
    std::optional<sys_days> date;
  };
  // A time of day is dropped but must be valid: 13:45:10 passes, 25:00:00 does not. A month alone
  // gives its first day. Digits are counted strictly, so "2024-1-31", a two-digit year and a sign
  // in the year are refused, as is text after the date. The days around 1970 make sure that day 0
  // and day -1 are not taken for a missing date.
  const Case cases[] = {
      {"2024-01-31", 2024y / 1 / 31},
      {"2024-01-31 00:00:00", 2024y / 1 / 31},
      {"2024-01-31 13:45:10", 2024y / 1 / 31},
      {"2024-01-31T08:15:00.000000", 2024y / 1 / 31},
      {"2024-01-31 08:15", 2024y / 1 / 31},
      {"31.01.2024", 2024y / 1 / 31},
      {"31.01.2024 00:00:00", 2024y / 1 / 31},
      {"2024-02", 2024y / 2 / 1},
      {"1970-01-01", 1970y / 1 / 1},
      {"1969-12-31", 1969y / 12 / 31},
      {"2024-02-29", 2024y / 2 / 29},
      {"2023-02-29", std::nullopt},
      {"2024-13-01", std::nullopt},
      {"2024-00", std::nullopt},
      {"32.01.2024", std::nullopt},
      {"31.01.24", std::nullopt},
      {"2024-1-31", std::nullopt},
      {"2024-01-31 25:00:00", std::nullopt},
      {"2024-01-31 00:00:00 garbage", std::nullopt},
      {"2024-01-31x", std::nullopt},
      {"+024-01-31", std::nullopt},
      {"", std::nullopt},
      {"gestern", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_longterm_date(c.text), c.date);
  }
}

}  // namespace
}  // namespace zuna::importer
