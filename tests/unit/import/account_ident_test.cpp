/*
 * Runs the built-in recognizers over sample bank statements and compares what they report with
 * tables of expected values. Most tests go through a RecognizerSet, which picks the recognizer and
 * returns account type, full name, import info and raw table; others call one recognizer directly
 * through run_recognizer with a StatementFile, where results show that the set turns into
 * something else. The date parser is tested on its own with plain strings. Each table loop adds a
 * SCOPED_TRACE, so a failure names the file or text it belongs to.
 */
#include "import/account_ident.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "import/recognizer_set.hpp"
#include "support/cell_printing.hpp"

namespace zuna::importer {
namespace {

using core::Cell;
using namespace std::chrono;

std::filesystem::path bank_file(const std::string& name) {
  return std::filesystem::path(ZUNA_TEST_FIXTURES_DIR "/import/banks") / name;
}

// A date cell holds a time point in seconds, so an expected date is midnight of that day; a cell
// with any other time of day would not compare equal.
Cell day(int y, unsigned m, unsigned d) { return sys_seconds(sys_days(year(y) / month(m) / d)); }
Cell text(const char* value) { return std::string(value); }

// Looks a cell up by column name, taking the first column if a name occurs twice. The result
// refers into the table, so the table has to outlive it.
const Cell& cell(const core::RawTable& table, const std::string& column, std::size_t row) {
  const auto at = std::find(table.columns.begin(), table.columns.end(), column);
  if (at == table.columns.end() || row >= table.rows.size()) {
    // The failure is recorded without ending the test, and an empty static cell is returned
    // because a reference needs something to refer to. Without the recorded failure, a case that
    // expects an empty cell, such as "Unnamed: 11", would pass on a table that lacks the column.
    ADD_FAILURE() << "no cell " << column << "[" << row << "]";
    static const Cell none;
    return none;
  }
  return table.rows[row][static_cast<std::size_t>(at - table.columns.begin())];
}

// The row counts from zero over the data rows of the raw table.
struct ExpectedCell {
  std::string column;
  std::size_t row;
  Cell value;
};

// The account type doubles as the key into the set's import_infos. The list of cells may be empty,
// as for Norisbank, where only type, name and shape are checked.
struct BankCase {
  std::string file;
  std::string account_type;
  std::string full_name;
  std::size_t rows;
  std::vector<ExpectedCell> cells;
};

TEST(AccountInfoIdentifier, RecognisesEveryBuiltInFormat) {
  // Type and name vary independently: Deutsche Bank and Norisbank share standform2_giro but have
  // names of their own, and a standform1_giro file of an unlisted bank still gets its type, with
  // "Unknown bank account" as its name.
  const std::vector<BankCase> cases = {
      {"apobank.csv", "apobank_giro", "Apobank Girokonto", 2,
       {{"Buchungsdatum", 0, day(2024, 1, 2)},
        {"Vorgang", 0, text("Lastschrift")},
        {"Buchungstext", 0, text("Stadtwerke Köln Strom")},
        {"Umsatz in EUR", 0, -84.2},
        {"Umsatz in EUR", 1, 2500.0}}},
      {"comdirect_giro.csv", "comdi_giro", "Comdirect Girokonto", 2,
       {{"Wertstellung (Valuta)", 0, day(2024, 3, 15)},
        {"Buchungstext", 1, text("Empfänger: Jörg Weiß\nBuchungstext: Miete März")},
        {"Umsatz in EUR", 0, -12.4},
        {"Umsatz in EUR", 1, 1250.0}}},
      {"comdirect_credit.csv", "comdi_credit", "Comdirect Kreditkarte", 2,
       {{"Umsatztag", 0, day(2024, 3, 16)},
        {"Referenz", 0, text("Ref. 202403160001")},
        {"Buchungstext", 1, text("Bücherstube Köln")},
        {"Umsatz in EUR", 1, -23.5}}},
      {"commerzbank.csv", "commerz_giro", "Commerzbank Girokonto", 2,
       {{"Buchungstag", 0, day(2024, 3, 20)},
        {"Buchungstext", 0, text("REWE Markt Köln\nKarte 1234")},
        {"Betrag", 1, 1120.0}}},
      {"consorsbank.csv", "consors_giro", "Consorsbank Girokonto", 2,
       {{"Sender / Empfänger", 0, text("Jürgen Groß")}, {"Betrag in EUR", 1, -1045.1}}},
      {"dkb_giro.csv", "dkb_giro", "DKB Girokonto", 2,
       {{"Auftraggeber / Begünstigter", 0, text("Süddeutsche Zeitung GmbH")},
        {"Betrag (EUR)", 0, -39.9},
        {"Unnamed: 11", 0, Cell{}}}},
      {"dkb_credit.csv", "dkb_credit", "DKB Kreditkarte", 2,
       {{"Umsatz abgerechnet und nicht im Saldo enthalten", 0, text("Ja")},
        {"Wertstellung", 0, day(2024, 3, 26)},
        {"Belegdatum", 1, day(2024, 3, 27)},
        {"Beschreibung", 1, text("Bäckerei Öztürk")},
        {"Ursprünglicher Betrag", 0, text("-115,00 CHF")}}},
      {"fidorbank.csv", "fidorbank_giro", "Fidorbank Girokonto", 2,
       {{"Valutadatum", 1, day(2024, 4, 3)}, {"Vorgang", 0, text("Überweisung")}, {"Wert", 1, 40.5}}},
      {"fyrst.csv", "fyrst_business", "Fyrst Geschäftskonto", 2,
       {{"Buchungsdetails", 1, text("Miete Büro\nApril")},
        {"Auftraggeber", 0, text("Müller & Söhne GmbH")},
        {"Betrag (€)", 0, 1190.0},
        {"Betrag (€)", 1, -850.0}}},
      {"hypovereinsbank.csv", "hypobank_giro", "Hypovereinsbank Girokonto", 2,
       {{"Empfänger 1", 0, text("Stadtwerke München")},
        {"Währung", 0, text("EUR")},
        {"Valuta", 1, day(2024, 4, 9)},
        {"act", 0, text("SEPA-Lastschrift")},
        {"act", 1, text("Gutschrift Nebenkosten")}}},
      {"sparkasse.csv", "sparka_giro", "Sparkasse Girokonto", 2,
       {{"Buchungstag", 0, day(2024, 4, 10)},
        {"Begünstigter/Zahlungspflichtiger", 1, text("Bäckerei Krüger")},
        {"Betrag", 1, 1876.0}}},
      {"standard1_volksbank.csv", "standform1_giro", "Volksbank Girokonto", 2,
       {{"Buchungstag", 0, day(2024, 4, 15)},
        {"act", 0, text("Lastschrift")},
        {"Umsatz", 0, -78.0},
        {"Umsatz", 1, 2345.67}}},
      {"standard2_deutsche_bank.csv", "standform2_giro", "Deutsche Bank Girokonto", 2,
       {{"Begünstigter / Auftraggeber", 1, text("Hans Groß")}, {"val", 0, -39.95}, {"val", 1, 120.0}}},
      {"standard2_norisbank.csv", "standform2_giro", "Norisbank Girokonto", 2, {}},
      {"standard1_unknown_bank_two_digit_years.csv", "standform1_giro", "Unknown bank account", 2,
       {{"Valuta", 1, day(2021, 3, 15)}}},
  };
  const RecognizerSet set = RecognizerSet::builtin();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const Recognition found = set.account_info_identifier(bank_file(c.file));
    EXPECT_EQ(found.account_type, c.account_type);
    EXPECT_EQ(found.full_name, c.full_name);
    EXPECT_EQ(found.raw.rows.size(), c.rows);
    // The info is looked up under the expected type rather than the found one, so this check does
    // not lean on the result under test.
    EXPECT_EQ(found.info, set.import_infos().at(c.account_type));
    // Only the number of columns is compared with the raw header here; names are checked just for
    // the columns that the cases list.
    EXPECT_EQ(found.raw.columns.size(), found.info.raw_header.size());
    for (const auto& expected : c.cells) {
      SCOPED_TRACE(expected.column);
      EXPECT_EQ(cell(found.raw, expected.column, expected.row), expected.value);
    }
  }
}

// In this file the amounts have to be taken out of the booking text. The expected text ends in a
// blank because only the part behind it is cut off, so trimming the text would break the last
// check.
TEST(AccountInfoIdentifier, EmptyComdirectAmountsComeFromTheBookingTexts) {
  const auto found = RecognizerSet::builtin().account_info_identifier(bank_file("comdirect_giro_amounts_in_text.csv"));
  EXPECT_EQ(found.account_type, "comdi_giro");
  EXPECT_EQ(cell(found.raw, "Umsatz in EUR", 0), Cell(-12.4));
  EXPECT_EQ(cell(found.raw, "Umsatz in EUR", 1), Cell(1250.0));
  EXPECT_EQ(cell(found.raw, "Buchungstext", 0), text("Auftraggeber: Bäckerei Schäfer "));
}

// Calls single recognizers because their result types still end in _capy or _lowy, depending on
// how the year was read. The set reports sparka_giro for the same sparkasse.csv that gives
// sparka_capy here.
TEST(AccountInfoIdentifier, TwoDigitYearsAreReadAgainAndMarked) {
  struct Case {
    std::string recognizer;
    std::string file;
    std::string result_type;
    std::string date_column;
  };
  const std::vector<Case> cases = {
      {"sparkasse", "sparkasse_two_digit_years.csv", "sparka_lowy", "Buchungstag"},
      {"sparkasse", "sparkasse.csv", "sparka_capy", "Buchungstag"},
      {"standardbank_format1", "standard1_unknown_bank_two_digit_years.csv", "standform1_lowy", "Buchungstag"},
      {"standardbank_format1", "standard1_volksbank.csv", "standform1_capy", "Buchungstag"},
  };
  const RecognizerSet set = RecognizerSet::builtin();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // The iterator points into the set, so the set must stay alive while it is used, and each
    // recognizers() call has to refer to the same container.
    const auto recognizer = std::find_if(set.recognizers().begin(), set.recognizers().end(),
                                         [&](const Recognizer& r) { return r.name == c.recognizer; });
    ASSERT_NE(recognizer, set.recognizers().end());
    StatementFile file(bank_file(c.file));
    const RecognizerResult result = run_recognizer(*recognizer, file);
    EXPECT_EQ(result.result_type, c.result_type);
    const Cell& date = cell(result.raw, c.date_column, 0);
    // Must come before std::get, which throws when the cell holds another alternative, for example
    // a date left as text.
    ASSERT_TRUE(std::holds_alternative<sys_seconds>(date));
    // A calendar date can be built only from whole days, so the seconds are rounded down first.
    const year_month_day read{floor<days>(std::get<sys_seconds>(date))};
    // The expected year follows from the suffix: the two-digit samples are from 2021, the
    // four-digit ones from 2024. A two-digit year taken literally would give year 21 and fail
    // here.
    EXPECT_EQ(read.year(), c.result_type.ends_with("_lowy") ? year(2021) : year(2024));
  }
}

// At the level of the set, a file that cannot be opened ends in the same exception as one that no
// recognizer accepts.
TEST(AccountInfoIdentifier, FilesOfNoKnownFormatFail) {
  const std::vector<std::string> files = {"fyrst_without_marker.csv", "hypovereinsbank_utf8.csv", "dkb_2023.csv",
                                          "no_such_file.csv"};
  const RecognizerSet set = RecognizerSet::builtin();
  for (const auto& file : files) {
    SCOPED_TRACE(file);
    EXPECT_THROW(set.account_info_identifier(bank_file(file)), RecognitionError);
  }
}

// A single recognizer reports a mismatch through its result type and does not throw, even for a
// file that does not exist. That lets a caller go on to the next recognizer.
TEST(AccountInfoIdentifier, ARecognizerThatFailsCountsAsNoMatch) {
  const auto set = RecognizerSet::builtin();
  const auto apobank = std::find_if(set.recognizers().begin(), set.recognizers().end(),
                                    [](const Recognizer& r) { return r.name == "apobank"; });
  ASSERT_NE(apobank, set.recognizers().end());
  for (const auto* name : {"fyrst.csv", "no_such_file.csv"}) {
    StatementFile file(bank_file(name));
    EXPECT_EQ(run_recognizer(*apobank, file).result_type, OTHER_ACCTYPE);
  }
}

// Two recognizers accept Fidor files; the one listed first in the file sorts last by name.
TEST(AccountInfoIdentifier, TheRecognizerFirstByNameWins) {
  auto document = nlohmann::json::parse(RecognizerSet::builtin().to_json());
  // A reference into the document, so the assignment further down replaces the list that is
  // dumped.
  auto& recognizers = document["recognizers"];
  // Starts as JSON null and stays so if no recognizer has the name, which the assertion after the
  // loop detects.
  nlohmann::json fidor;
  for (const auto& r : recognizers) {
    if (r["name"] == "fidorbank") fidor = r;
  }
  ASSERT_FALSE(fidor.is_null());
  auto late = fidor;
  late["name"] = "zzz_fidor";
  // The two copies differ in result type, so the type that comes back tells which of them won.
  late["variants"][0]["result_type"] = "comdi_giro";
  auto early = fidor;
  early["name"] = "aaa_fidor";
  early["variants"][0]["result_type"] = "fidorbank_giro";
  // The late name is put first, so a set that kept the order of the list would answer comdi_giro.
  recognizers = nlohmann::json::array({late, early});
  const auto set = RecognizerSet::from_json(document.dump());
  EXPECT_EQ(set.account_info_identifier(bank_file("fidorbank.csv")).account_type, "fidorbank_giro");
}

// The file matters only for the two standard formats: dkb_credit keeps its name even with a
// Volksbank file. An unreadable file or an unknown type yields "Unknown bank account" and no
// exception.
TEST(GetAcctypeFullname, RefinesTheStandardFormatsByTheirFirstField) {
  struct Case {
    std::string account_type;
    std::string file;
    std::string full_name;
  };
  const std::vector<Case> cases = {
      {"standform1_giro", "standard1_volksbank.csv", "Volksbank Girokonto"},
      {"standform1_giro", "standard1_genossenschaft.csv", "Genossenschaftsbank Girokonto"},
      {"standform1_giro", "standard1_mlp.csv", "MLP Banking Girokonto"},
      {"standform1_giro", "standard1_triodos.csv", "Triodos Girokonto"},
      {"standform1_giro", "standard1_unknown_bank_two_digit_years.csv", "Unknown bank account"},
      {"standform2_giro", "standard2_norisbank.csv", "Norisbank Girokonto"},
      {"standform2_giro", "standard2_deutsche_bank.csv", "Deutsche Bank Girokonto"},
      {"standform2_giro", "no_such_file.csv", "Unknown bank account"},
      {"dkb_credit", "standard1_volksbank.csv", "DKB Kreditkarte"},
      {"fyrst_business", "fyrst.csv", "Fyrst Geschäftskonto"},
      {"Triodos Bank_giro", "fyrst.csv", "Triodos Girokonto"},
      {"no_such_type", "fyrst.csv", "Unknown bank account"},
  };
  const RecognizerSet set = RecognizerSet::builtin();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.account_type + " " + c.file);
    EXPECT_EQ(set.get_acctype_fullname(c.account_type, bank_file(c.file)), c.full_name);
  }
}

// Mode capy takes four-digit years and lowy two-digit ones, and neither accepts the other's:
// "15.03.21" is 2021-03-15 in lowy and nothing in capy. In lowy, 21 becomes 2021 and 99 becomes
// 1999. The whole text has to match, so one trailing blank is enough for no result, as is a day
// that does not exist, such as 31.02.2021.
TEST(Dateadjuster, ReadsFourOrTwoDigitYearsAndNeverFails) {
  struct Case {
    std::string text;
    std::string mode;
    std::optional<sys_days> expected;
  };
  const std::vector<Case> cases = {
      {"15.03.2021", "capy", sys_days(2021y / 3 / 15)},
      {"1.3.2021", "capy", sys_days(2021y / 3 / 1)},
      {"15.03.21", "capy", std::nullopt},
      {"15.03.21", "lowy", sys_days(2021y / 3 / 15)},
      {"15.03.99", "lowy", sys_days(1999y / 3 / 15)},
      {"15.03.2021", "lowy", std::nullopt},
      {"31.02.2021", "capy", std::nullopt},
      {"2021-03-15", "capy", std::nullopt},
      {"15.03.2021 ", "capy", std::nullopt},
      {"", "capy", std::nullopt},
      {"Anfangssaldo", "lowy", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " " + c.mode);
    EXPECT_EQ(dateadjuster(c.text, c.mode), c.expected);
  }
}

}  // namespace
}  // namespace zuna::importer
