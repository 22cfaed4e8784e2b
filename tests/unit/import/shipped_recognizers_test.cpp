// The recognizer file installed with the program: today's bank layouts, each from a small file
// written as the bank writes it, normalised into bookings.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "import/datafile_handler.hpp"
#include "import/recognizer_set.hpp"

namespace zuna::importer {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

fs::path layout_file(const std::string& name) { return fs::path(ZUNA_TEST_FIXTURES_DIR) / "import" / "layouts" / name; }

// The file is parsed at the first call and the set is then shared by the tests, which get it as
// const. If parsing throws, the static stays uninitialised and the next call tries again.
const RecognizerSet& shipped_set() {
  static const RecognizerSet set = [] {
    std::ifstream in(fs::path(ZUNA_SUPPLDATA_DIR_FOR_TESTS) / "accountident.zuna", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return RecognizerSet::from_json(text.str());
  }();
  return set;
}

// What is compared of a single booking: its date in time1, its joined text and its amount.
struct Expected {
  sys_days time1;
  std::string text;
  double val;
};

// Filled by position, so the order of the fields matters. The numbers after the two bookings are
// the sum, then pending, then skipped: "-296.86, 1" means one pending row, while "16.94, 0, 1"
// means none pending and one skipped.
struct LayoutCase {
  std::string file;
  std::string account_type;
  std::string full_name;
  // Counts the rows that become bookings; pending and skipped rows are not among them.
  std::size_t bookings;
  Expected first;
  // The last row of the normalised table, which need not be the oldest: the N26 case starts on 4
  // August and ends on 6 August.
  Expected last;
  // Covers the rows between first and last, which are not compared one by one. In the first case
  // -62.30 and -1234.56 make -1296.86, so a sum of -296.86 requires the middle booking to be
  // 1000.00.
  double sum;
  std::size_t pending = 0;
  std::size_t skipped = 0;
};

sys_days day(int y, unsigned m, unsigned d) { return sys_days(year(y) / month(m) / d); }

TEST(ShippedRecognizers, ImportEveryCurrentLayout) {
  // Some layouts appear twice, with another separator, encoding or decimal sign. Those pairs carry
  // the same expected values, because the way a file is written must not change its bookings.
  const std::vector<LayoutCase> cases = {
      {"dkb_giro_since_2023_12_semicolon.csv", "dkb2_giro", "DKB Girokonto", 3,
       {day(2025, 12, 5), "Erika Muster || Backstube Lindner || Brot und Kuchen", -62.3},
       {day(2025, 12, 1), "Erika Muster || Wohnbau eG || Miete Dezember", -1234.56}, -296.86, 1},
      {"dkb_giro_since_2023_12_comma.csv", "dkb2_giro", "DKB Girokonto", 3,
       {day(2025, 12, 5), "Erika Muster || Backstube Lindner || Brot und Kuchen", -62.3},
       {day(2025, 12, 1), "Erika Muster || Wohnbau eG || Miete Dezember", -1234.56}, -296.86, 1},
      {"dkb_giro_2023_08.csv", "dkb2023_giro", "DKB Girokonto", 3,
       {day(2023, 9, 15), "Erika Muster || Buchladen am Markt || Romane", -10.22},
       {day(2023, 9, 13), "Erika Muster || Tankstelle Ost || Diesel", -45.10}, 99944.68},
      // The pending card row has no value date; the booking date is the value date.
      {"dkb_credit_card_2024.csv", "dkb2_credit", "DKB Kreditkarte", 3, {day(2024, 4, 18), "DAS FUTTERHAUS", -52.97},
       {day(2024, 4, 11), "GUTSCHRIFT", 150}, 94.54, 1},
      // The US-dollar row stays in the raw table only.
      {"sparkasse_csv_camt.csv", "spkcamt_giro", "Sparkasse Girokonto", 3,
       {day(2025, 8, 4), "TINA PILZ || Rückzahlung Auslage", 5.0}, {day(2025, 8, 8), "Hausrat AG || Versicherung", -12.40},
       -61.34, 1},
      {"ing_7_columns_utf8.csv", "ing_giro", "ING Girokonto", 3,
       {day(2025, 12, 9), "VISA Drogerie || NR XXXX 4025 KAUFUMSATZ 05.12 13.98", -13.98},
       {day(2025, 11, 20), "Versand AG || Bestellung 4711", -1234.56}, 1399.20},
      {"ing_7_columns_latin1.csv", "ing_giro", "ING Girokonto", 3,
       {day(2025, 12, 9), "VISA Drogerie || NR XXXX 4025 KAUFUMSATZ 05.12 13.98", -13.98},
       {day(2025, 11, 20), "Versand AG || Bestellung 4711", -1234.56}, 1399.20},
      {"ing_9_columns_latin1.csv", "ing9_giro", "ING Girokonto", 2, {day(2021, 2, 26), "Buchhandlung || Kalender", -19.90},
       {day(2021, 2, 15), "Erika Muster || Umbuchung", 500.0}, 480.10},
      {"comdirect_giro_without_balance_line.csv", "comdirect_giro", "Comdirect Girokonto", 2,
       {day(2023, 10, 6), "Auftraggeber: Stadtwerke Buchungstext: Strom Ref. ABC/0815", -40.01},
       {day(2023, 10, 2), "Auftraggeber: Arbeitgeber Buchungstext: Gehalt", 2100.0}, 2059.99, 1},
      // Only the first account of an export of all accounts; the next table is reported.
      {"comdirect_all_accounts.csv", "comdirect_giro", "Comdirect Girokonto", 2,
       {day(2023, 10, 6), "Auftraggeber: Stadtwerke Buchungstext: Strom", -40.01},
       {day(2023, 10, 2), "Auftraggeber: Arbeitgeber Buchungstext: Gehalt", 56.95}, 16.94, 0, 1},
      {"commerzbank_since_2024_12.csv", "commerz2024_giro", "Commerzbank Girokonto", 3,
       {day(2024, 12, 31), "Kontoführung Grundpreis 9,90- EUR", -10.7},
       {day(2024, 12, 15), "Supermarkt Einkauf || Lebensmittel", -35.25}, -45.95},
      {"commerzbank_2018.csv", "commerz2018_giro", "Commerzbank Girokonto", 2, {day(2018, 5, 2), "Telefon Mai", -29.99},
       {day(2018, 5, 1), "Gehalt April", 1850.0}, 1820.01},
      {"postbank_giro.csv", "dbpb_giro", "Postbank Girokonto", 3,
       {day(2026, 1, 2), "Streamingdienst GmbH || RED260105397", -4.99}, {day(2025, 12, 1), "Vermieter || Miete", -74.8},
       2608.36},
      // Purposes of digits only make a whole-number column in a small file; joined as written.
      {"deutsche_bank_giro_latin1.csv", "dbpb_giro", "Deutsche Bank Girokonto", 2,
       {day(2025, 12, 15), "Arbeitgeber AG || 148054", 2688.15}, {day(2025, 12, 1), "Vermieter || 990017", -74.8},
       2613.35},
      {"cooperative_bank_sparda.csv", "coop_giro", "Sparda-Bank Girokonto", 3,
       {day(2025, 11, 28), "Abschluss per 30.11.2025", -6.0}, {day(2025, 11, 24), "Arbeitgeber eG || Lohn", 14846.94},
       14821.74},
      {"cooperative_bank_vr_bank.csv", "coop_giro", "VR Bank Girokonto", 1, {day(2025, 12, 2), "Bäckerei || Brötchen", -4.5},
       {day(2025, 12, 2), "Bäckerei || Brötchen", -4.5}, -4.5},
      {"consorsbank_8_columns.csv", "consors8_giro", "Consorsbank Girokonto", 2, {day(2018, 7, 3), "Musikladen || Noten", -13.99},
       {day(2018, 7, 2), "Erika Muster || Umbuchung", 250.0}, 236.01},
      {"n26_since_2024_09.csv", "n26_giro", "N26 Girokonto", 3, {day(2024, 8, 4), "A company", -324.83},
       {day(2024, 8, 6), "Café Zentral", -14.0}, 895.71},
      {"targobank_without_header.csv", "targo_giro", "Targobank Girokonto", 3,
       {day(2025, 11, 4), "Entgelt Kontoführung   für Oktober 2025", -6.95},
       {day(2025, 11, 7), "Kartenzahlung   Supermarkt   Einkauf", -23.17}, 2369.88},
      {"targobank_without_header_decimal_point.csv", "targo_giro", "Targobank Girokonto", 3,
       {day(2025, 11, 4), "Entgelt Kontoführung   für Oktober 2025", -6.95},
       {day(2025, 11, 7), "Kartenzahlung   Supermarkt   Einkauf", -23.17}, 2369.88},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const Recognition recognition = shipped_set().account_info_identifier(layout_file(c.file));
    EXPECT_EQ(recognition.account_type, c.account_type);
    // Checked besides the account type because banks can share one: dbpb_giro stands for both
    // Postbank and Deutsche Bank, and coop_giro for both Sparda-Bank and VR Bank. The full name
    // tells them apart.
    EXPECT_EQ(recognition.full_name, c.full_name);
    // Starts with the rows that recognition has already skipped and with no pending ones.
    // normalise_statement then records here what it leaves out itself, so the counts below cover
    // both stages.
    LeftOutRows left_out{recognition.skipped, 0};
    const auto table = normalise_statement(recognition, "Kreditkartentransaktion", left_out);
    EXPECT_EQ(left_out.pending, c.pending);
    EXPECT_EQ(left_out.skipped.size(), c.skipped);
    // Fatal, because front() and back() on an empty table would be undefined behaviour.
    ASSERT_EQ(table.size(), c.bookings);
    // With a single booking, as in the VR Bank file, both ends are the same row, so that case
    // gives the same values twice.
    for (const auto& [booking, expected] : {std::pair{table.front(), c.first}, std::pair{table.back(), c.last}}) {
      EXPECT_EQ(booking.time1, expected.time1);
      EXPECT_EQ(booking.text, expected.text);
      // A booking without an amount counts as 0 and fails here, since none of the expected amounts
      // is zero.
      EXPECT_DOUBLE_EQ(booking.val.value_or(0), expected.val);
    }
    const double sum = std::accumulate(table.begin(), table.end(), 0.0,
                                       [](double s, const core::Booking& b) { return s + b.val.value_or(0); });
    // Adding decimal amounts as doubles leaves small rounding errors. The tolerance accepts these
    // but is far smaller than one cent.
    EXPECT_NEAR(sum, c.sum, 1e-6);
  }
}

TEST(ShippedRecognizers, MalformedRowsAreLeftOutWithTheirLineAndReason) {
  // The file is recognised despite its bad rows; these cost only themselves, not the whole import.
  const Recognition recognition = shipped_set().account_info_identifier(layout_file("dkb_giro_malformed_rows.csv"));
  LeftOutRows left_out{recognition.skipped, 0};
  const auto table = normalise_statement(recognition, "x", left_out);
  // Fatal, because the next line reads two rows by index.
  ASSERT_EQ(table.size(), 2u);
  EXPECT_DOUBLE_EQ(*table[0].val + *table[1].val, -50.0);
  // Listed in the order of the file, with line number and reason. The three rows show different
  // faults: a field too many for the 12 columns, a day that February 2025 does not have, and a
  // word in place of an amount.
  const std::vector<SkippedRow> expected = {{7, "has 13 fields, more than the 12 of the header"},
                                            {8, "\"31.02.25\" is no date"},
                                            {9, "amount \"zwanzig\" is no number"}};
  // Compares the complete list, so a further skipped row would fail the test as well.
  EXPECT_EQ(left_out.skipped, expected);
}

// A version 2 file keeps the order in which its recognizers are written. With the built-in ones in
// front, those added by the shipped file come after them and do not take their place.
TEST(ShippedRecognizers, KeepsTheBuiltInRecognizersFirstAndUnchanged) {
  const RecognizerSet builtin = RecognizerSet::builtin();
  const auto& shipped = shipped_set();
  // The shipped file must add recognizers of its own. Being fatal, this check also keeps the index
  // below within the shipped list.
  ASSERT_GT(shipped.recognizers().size(), builtin.recognizers().size());
  for (std::size_t i = 0; i < builtin.recognizers().size(); ++i) {
    EXPECT_EQ(shipped.recognizers()[i], builtin.recognizers()[i]);
  }
  // Looks from the built-in set into the shipped one, which may hold further entries. A missing
  // type makes at() throw, which fails the test.
  for (const auto& [type, info] : builtin.import_infos()) EXPECT_EQ(shipped.import_infos().at(type), info) << type;
  for (const auto& [type, name] : builtin.full_names()) EXPECT_EQ(shipped.full_names().at(type), name) << type;
  EXPECT_EQ(shipped.file_version(), 2);
}

}  // namespace
}  // namespace zuna::importer
