/*
 * Reads camt XML reports and checks the three things that come out: the account, a raw table in
 * file order, and a table of bookings sorted by date. Inputs are either fixture files or reports
 * generated from EntryParts, where a case replaces only the XML fragment it is about and the rest
 * stays valid. The generated text goes through write_file into a temporary directory and from
 * there through read, or through code_of where only the error code counts. Err01 to Err04 are
 * compared as strings, so they are part of the behaviour that these tests hold fixed.
 */
#include "import/camt_import.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <regex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "import/import_error.hpp"
#include "support/cell_printing.hpp"
#include "support/temp_dir.hpp"

namespace zuna::importer {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using core::Cell;

// What a raw cell holds when the report gives no value. It is a different alternative from an
// empty string, so the two do not compare equal.
const Cell MISSING{core::Missing{}};
Cell text(const char* value) { return Cell(std::string(value)); }
Cell date(year_month_day day) { return Cell(sys_seconds(sys_days(day))); }

fs::path fixture(const std::string& name) { return fs::path(ZUNA_TEST_FIXTURES_DIR) / "import" / "camt" / name; }

// The dictionary is static so that it is built once and references into it stay valid after the
// call returns.
const core::DictLanguage& language(const std::string& code) {
  static const core::LanguageDictionary dictionary;
  return dictionary.language(code);
}

// German is the default, which is why most expected kinds of booking are German words.
CamtReport read(const fs::path& file, const std::string& language_code = "deu") {
  return read_camt_report(file, language(language_code));
}

// The code of the ImportError that reading throws, or "" when it reads.
std::string code_of(const fs::path& file) {
  try {
    // Only ImportError is turned into a code. Any other exception leaves this function and fails
    // the test, so it cannot pass for a report that reads.
    read(file);
  } catch (const ImportError& error) {
    return error.code();
  }
  return "";
}

// The fields a booking gets from a report, comparable as a whole.
using BookingFields = std::tuple<std::optional<sys_days>, std::optional<sys_days>, std::optional<sys_days>,
                                 std::optional<std::string>, std::optional<std::string>, std::optional<double>>;
// Category fields are left out of the tuple, so a test that cares about them has to check them
// separately.
BookingFields fields(const core::Booking& b) { return {b.time1, b.time2, b.month, b.act, b.text, b.val}; }
// The month is derived as the first day of the booking date's month, not of the value date's: a
// booking of 2024-05-30 belongs to 2024-05-01.
BookingFields booking(year_month_day time1, year_month_day time2, const char* act, const char* text, double val) {
  const sys_days day1(time1);
  return {day1, sys_days(time2), sys_days(time1.year() / time1.month() / 1), act, text, val};
}
// Keeps the order of the table, so comparing two results also compares how they are sorted.
std::vector<BookingFields> fields(const core::TransactionTable& table) {
  std::vector<BookingFields> all;
  for (const auto& b : table) all.push_back(fields(b));
  return all;
}

// One entry of a generated report; each case changes the part it is about.
struct EntryParts {
  // Amount and indicator share one part because several cases depend on their order or number.
  // Unchanged, this entry reads as -12.5.
  std::string amount = R"(<Amt Ccy="EUR">12.50</Amt><CdtDbtInd>DBIT</CdtDbtInd>)";
  std::string booking_date = "<BookgDt><Dt>2024-05-03</Dt></BookgDt>";
  std::string value_date = "<ValDt><Dt>2024-05-03</Dt></ValDt>";
  // Domain, family and sub-family code together select the kind of booking; this triple reads as
  // "Überweisung" in German.
  std::string codes = "<Cd>PMNT</Cd><Fmly><Cd>ICDT</Cd><SubFmlyCd>ESCT</SubFmlyCd></Fmly>";
  std::string parties = "<Dbtr><Nm>Jürgen Weiß</Nm></Dbtr><Cdtr><Nm>Bäckerei Öztürk</Nm></Cdtr>";
  std::string remittance = "<RmtInf><Ustrd>Rechnung 4711</Ustrd></RmtInf>";
  std::string details;  // when set, replaces the NtryDtls built from codes, parties and remittance
};
using Part = std::string EntryParts::*;
// Pointers to members let a case name the fragment it replaces, so entry() needs no parameter for
// each of them.
constexpr Part AMOUNT = &EntryParts::amount;
constexpr Part BOOKING_DATE = &EntryParts::booking_date;
constexpr Part VALUE_DATE = &EntryParts::value_date;
constexpr Part CODES = &EntryParts::codes;
constexpr Part PARTIES = &EntryParts::parties;
constexpr Part REMITTANCE = &EntryParts::remittance;
constexpr Part DETAILS = &EntryParts::details;

// Changes are applied in order, so the last one wins if a part is listed twice. Without arguments
// it gives the valid default entry.
EntryParts entry(std::initializer_list<std::pair<Part, std::string>> changes = {}) {
  EntryParts parts;
  for (const auto& [part, xml] : changes) parts.*part = xml;
  return parts;
}

std::string entry_xml(const EntryParts& p) {
  // Once details are set, the entry's codes, parties and remittance have no effect, so a case
  // should not change both.
  const std::string details = !p.details.empty()
                                  ? p.details
                                  : "<NtryDtls>\n<TxDtls>\n<BkTxCd><Domn>" + p.codes + "</Domn></BkTxCd>\n<RltdPties>" +
                                        p.parties + "</RltdPties>\n" + p.remittance + "\n</TxDtls>\n</NtryDtls>";
  return "<Ntry>\n" + p.amount + "\n<Sts><Cd>BOOK</Cd></Sts>\n" + p.booking_date + "\n" + p.value_date + "\n" +
         details + "\n</Ntry>\n";
}

// `before` is put in front of each entry it has a text for.
std::string report_xml(const std::vector<EntryParts>& entries, const std::vector<std::string>& before = {}) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.052.001.08\">\n<BkToCstmrAcctRpt>\n<Rpt>\n"
      "<Acct><Id><IBAN>DE02120300000000202051</IBAN></Id></Acct>\n";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The list may be shorter than the entries, and an empty text adds nothing; the default is
    // therefore a plain report.
    if (i < before.size()) xml += before[i];
    xml += entry_xml(entries[i]);
  }
  return xml + "</Rpt>\n</BkToCstmrAcctRpt>\n</Document>\n";
}

// The name is fixed, so a second report in the same directory overwrites the first; the loops
// below create a directory for each case. Binary mode keeps line ends as they are, and the
// temporary stream is closed before the path is returned, so the reader finds the complete file.
fs::path write_file(const test::TempDir& dir, const std::string& xml) {
  const auto file = dir.path() / "report.xml";
  std::ofstream(file, std::ios::binary) << xml;
  return file;
}

fs::path write_report(const test::TempDir& dir, const std::vector<EntryParts>& entries) {
  return write_file(dir, report_xml(entries));
}

TEST(CamtImport, ReadsEveryEntryIntoTheRawTableAndTheSortedBookings) {
  const auto report = read(fixture("camt052_v08_namespaced.xml"));

  EXPECT_EQ(report.account_id, "DE02120300000000202051");
  EXPECT_EQ(report.raw.columns, (std::vector<std::string>{"time1", "time2", "val", "ccy", "Dbtr", "Crdt", "rmmtncetext",
                                                          "dmncd", "fmlycd", "subfmlycd"}));
  // Rows stay in the order of the file, with May 30 ahead of May 3 and June 28 ahead of June 15.
  // Parts that the report lacks are MISSING here, while the booking text below spells them as
  // "Undefined Code".
  const std::vector<std::vector<Cell>> raw_rows = {
      {date(2024y / May / 30), date(2024y / May / 31), Cell(2500.0), text("EUR"), text("Müller & Söhne GmbH"),
       text("Jürgen Weiß"), text("Lohn/Gehalt Mai 2024"), text("PMNT"), text("RCDT"), text("ESCT")},
      {date(2024y / May / 3), date(2024y / May / 3), Cell(-12.5), text("EUR"), text("Jürgen Weiß"),
       text("Bäckerei Öztürk"), text("Rechnung 4711 Kundennr. 0815"), text("PMNT"), text("ICDT"), text("ESCT")},
      {date(2024y / June / 2), date(2024y / June / 2), Cell(-37.37), text("EUR"), text("Jürgen Weiß"),
       text("REWE Markt GmbH"), MISSING, text("PMNT"), text("CCRD"), text("POSD")},
      {date(2024y / June / 28), date(2024y / June / 30), Cell(-4.95), text("EUR"), text("Jürgen Weiß"), MISSING,
       MISSING, text("ACMT"), text("OPCL"), text("ACCC")},
      {date(2024y / June / 15), date(2024y / June / 14), Cell(100.0), text("EUR"), text("Finanzamt München"),
       text("Jürgen Weiß"), text("Steuererstattung 2023"), text("XTND"), text("NTAV"), text("NTAV")},
  };
  EXPECT_EQ(report.raw.rows, raw_rows);

  // The same five entries, now ordered by booking date. A code triple without a known kind, such
  // as PMNT/CCRD/POSD, still becomes a booking, with "Undefined Code" as its kind.
  EXPECT_EQ(fields(report.table), (std::vector<BookingFields>{
                                      booking(2024y / May / 3, 2024y / May / 3, "Überweisung",
                                              "Jürgen Weiß || Bäckerei Öztürk || Rechnung 4711 Kundennr. 0815", -12.5),
                                      booking(2024y / May / 30, 2024y / May / 31, "Gutschrift",
                                              "Müller & Söhne GmbH || Jürgen Weiß || Lohn/Gehalt Mai 2024", 2500.0),
                                      booking(2024y / June / 2, 2024y / June / 2, "Undefined Code",
                                              "Jürgen Weiß || REWE Markt GmbH || Undefined Code", -37.37),
                                      booking(2024y / June / 15, 2024y / June / 14, "Sonstige Buchung",
                                              "Finanzamt München || Jürgen Weiß || Steuererstattung 2023", 100.0),
                                      booking(2024y / June / 28, 2024y / June / 30, "Abschluss",
                                              "Jürgen Weiß || Undefined Code || Undefined Code", -4.95),
                                  }));
  // Reading a report assigns no categories; the tuples compared above would not show it if it did.
  for (const auto& b : report.table) {
    EXPECT_FALSE(b.cat);
    EXPECT_FALSE(b.main_cat);
  }
}

TEST(CamtImport, NamespacePrefixAndVersionDoNotChangeWhatIsRead) {
  // The first test pins this file's content in full, so equality with it is enough for the
  // variants.
  const auto expected = read(fixture("camt052_v08_namespaced.xml"));
  for (const char* name : {"camt052_v08_without_namespace.xml", "camt052_v02_prefixed.xml"}) {
    SCOPED_TRACE(name);
    const auto report = read(fixture(name));
    EXPECT_EQ(report.account_id, expected.account_id);
    EXPECT_EQ(report.raw.columns, expected.raw.columns);
    EXPECT_EQ(report.raw.rows, expected.raw.rows);
    EXPECT_EQ(fields(report.table), fields(expected.table));
  }
}

TEST(CamtImport, KindsOfBookingAndRawHeaderFollowTheLanguage) {
  // The language changes the kinds of booking and the display header only.
  struct Case {
    const char* language;
    std::vector<std::string> kinds;  // in booking-date order
    std::vector<std::string> header;
  };
  const Case cases[] = {
      {"deu",
       {"Überweisung", "Gutschrift", "Undefined Code", "Sonstige Buchung", "Abschluss"},
       {"Buchungsdatum", "Wertstellung", "Betrag", "Währung", "Auftraggeber", "Empfänger", "Verwendungszweck",
        "Domain Code", "Family Code", "Subfamily Code"}},
      {"eng",
       {"Issued Credit Transfers", "Received Credit Transfers", "Undefined Code", "Other posting", "Opening & Closing"},
       {"booking date", "valuta date", "amount", "currency", "debtor", "creditor", "remittance info", "Domain Code",
        "Family Code", "Subfamily Code"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    const auto report = read(fixture("camt052_v08_namespaced.xml"), c.language);
    std::vector<std::string> kinds;
    for (const auto& b : report.table) kinds.push_back(b.act.value_or("<missing>"));
    EXPECT_EQ(kinds, c.kinds);
    EXPECT_EQ(report.raw_header, c.header);
    // The raw table keeps its internal column names in either language, so code that looks columns
    // up by name does not depend on the language.
    EXPECT_EQ(report.raw.columns.front(), "time1");
  }
}

TEST(CamtImport, FilesThatAreNoReadableReportFailWithTheirCode) {
  // Err01 stands for input that cannot be read as XML, including a path that does not exist; Err02
  // for XML without the expected structure; Err03 for a report without usable entries.
  const std::pair<const char*, const char*> cases[] = {
      {"camt053_account_statement.xml", "Err02"},
      {"camt052_booking_date_with_time.xml", "Err02"},
      {"camt052_without_entries.xml", "Err03"},
      {"external_entity.xml", "Err01"},
      {"billion_laughs.xml", "Err01"},
      {"not_xml_but_csv.xml", "Err01"},
      {"no_such_file.xml", "Err01"},
  };
  for (const auto& [name, code] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(code_of(fixture(name)), code);
  }
  test::TempDir dir;
  // Opening and closing the stream leaves a file of zero bytes, which has to give the same code as
  // text that is not XML.
  std::ofstream(dir.path() / "empty.xml").close();
  EXPECT_EQ(code_of(dir.path() / "empty.xml"), "Err01");
}

TEST(CamtImport, ADocumentTypeDeclarationIsRefusedBeforeAnyEntityIsRead) {
  try {
    read(fixture("external_entity.xml"));
    // Reached only if reading succeeds. FAIL records the failure and returns, so the handler below
    // does not see it.
    FAIL() << "read";
  } catch (const ImportError& error) {
    EXPECT_EQ(error.code(), "Err01");
    // The code alone would not tell this refusal from any other parse error, so the message has to
    // name the document type. The next check makes sure that no content fetched through the entity
    // ends up in the message.
    EXPECT_NE(std::string(error.what()).find("document type"), std::string::npos) << error.what();
    EXPECT_EQ(std::string(error.what()).find("root:"), std::string::npos) << error.what();
  }
}

TEST(CamtImport, EntryFaultsFailWithTheCodeOfTheirStep) {
  // Dt is closed by the end tag of its parent, which makes the whole file ill-formed and not just
  // the entry.
  const std::string bad_tag = "<BookgDt><Dt>2024-05-03</BookgDt>";
  struct Case {
    const char* fault;
    std::vector<EntryParts> entries;
    const char* code;
  };
  // The codes follow the steps of reading: syntax first, then the structure of the entries, then
  // whether any amount exists, then the dates. A syntax error therefore wins even if an earlier
  // entry is broken, as in the case with a value date gone from the first entry and a bad tag in
  // the second. One bad entry fails the whole report: a valid entry ahead of the one dated
  // 2024-02-30 does not help.
  const Case cases[] = {
      {"mismatched end tag", {entry({{BOOKING_DATE, bad_tag}})}, "Err01"},
      {"undeclared prefix",
       {entry({{AMOUNT, R"(<x:Amt Ccy="EUR">12.50</x:Amt><CdtDbtInd>DBIT</CdtDbtInd>)"}})},
       "Err01"},
      {"syntax error after a broken entry", {entry({{VALUE_DATE, ""}}), entry({{BOOKING_DATE, bad_tag}})}, "Err01"},
      {"no value date", {entry({{VALUE_DATE, ""}})}, "Err02"},
      {"two amounts",
       {entry({{AMOUNT, R"(<Amt Ccy="EUR">1.00</Amt><CdtDbtInd>DBIT</CdtDbtInd><Amt Ccy="EUR">2.00</Amt>)"}})},
       "Err02"},
      {"indicator before the first amount",
       {entry({{AMOUNT, R"(<CdtDbtInd>DBIT</CdtDbtInd><Amt Ccy="EUR">1.00</Amt>)"}})},
       "Err02"},
      {"decimal comma", {entry({{AMOUNT, R"(<Amt Ccy="EUR">12,50</Amt><CdtDbtInd>DBIT</CdtDbtInd>)"}})}, "Err02"},
      {"no debtor name",
       {entry({{PARTIES, "<Dbtr><PstlAdr><Ctry>DE</Ctry></PstlAdr></Dbtr><Cdtr><Nm>REWE</Nm></Cdtr>"}})},
       "Err02"},
      {"no creditor outside ACMT", {entry({{PARTIES, "<Dbtr><Nm>Jürgen Weiß</Nm></Dbtr>"}})}, "Err02"},
      {"no sub-family code", {entry({{CODES, "<Cd>PMNT</Cd><Fmly><Cd>ICDT</Cd></Fmly>"}})}, "Err02"},
      {"NtryDtls without TxDtls",
       {entry({{DETAILS, "<NtryDtls><Btch><NbOfTxs>2</NbOfTxs></Btch></NtryDtls>"}})},
       "Err02"},
      {"no NtryDtls", {entry({{DETAILS, "<AddtlNtryInf>Umbuchung</AddtlNtryInf>"}})}, "Err02"},
      {"structured remittance beside a line",
       {entry({{REMITTANCE,
                "<RmtInf><Ustrd>Rechnung 4711</Ustrd>\n<Strd>\n  <CdtrRefInf><Ref>RF18539007547034</Ref>"
                "</CdtrRefInf>\n</Strd></RmtInf>"}})},
       "Err02"},
      {"no entry has an amount",
       {entry({{AMOUNT, R"(<Amt Ccy="EUR"/><CdtDbtInd>DBIT</CdtDbtInd>)"}}),
        entry({{AMOUNT, R"(<Amt Ccy="EUR"></Amt>)"}})},
       "Err03"},
      {"German booking date", {entry({{BOOKING_DATE, "<BookgDt><Dt>03.05.2024</Dt></BookgDt>"}})}, "Err04"},
      {"two-digit year", {entry({{BOOKING_DATE, "<BookgDt><Dt>24-05-03</Dt></BookgDt>"}})}, "Err04"},
      {"value date that does not exist",
       {entry(), entry({{VALUE_DATE, "<ValDt><Dt>2024-02-30</Dt></ValDt>"}})},
       "Err04"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    test::TempDir dir;
    EXPECT_EQ(code_of(write_report(dir, c.entries)), c.code);
  }
}

// A report of several megabytes is read in two parts at once, split at an entry near its middle.
// Whatever lies at or behind the split, the outcome is that of reading the file in one pass.
TEST(CamtImport, LargeReportsGiveTheOutcomeOfOnePassWhereverTheyAreSplit) {
  constexpr std::size_t ENTRIES = 10'000;
  std::vector<EntryParts> plain(ENTRIES);
  // Every entry carries its own number, so a row that is lost, doubled or out of place at the
  // split shows up in the checks at the end.
  for (std::size_t i = 0; i < ENTRIES; ++i)
    plain[i] = entry({{REMITTANCE, "<RmtInf><Ustrd>Rechnung " + std::to_string(i) + "</Ustrd></RmtInf>"}});
  const std::string plain_xml = report_xml(plain);
  // Holds the report above 4 MiB, or about 420 bytes per entry. If the default entry or the number
  // of entries shrinks, this stops the test before it passes on a file too small for its purpose.
  ASSERT_GT(plain_xml.size(), std::size_t{4} << 20);
  // The first entry that starts behind the middle byte.
  std::size_t middle = 0;
  // Counts the entries that start before the middle byte, which equals the zero-based index of the
  // first one at or behind it: with three starts before the middle, the index is 3. The loop also
  // ends when no further entry is found, because npos is larger than any position.
  for (std::size_t at = plain_xml.find("<Ntry>"); at < plain_xml.size() / 2; at = plain_xml.find("<Ntry>", at + 1))
    ++middle;
  // Works on a copy, so each case starts from the same plain entries. A change replaces the entire
  // entry, including its number in the remittance; cases that are expected to read have to supply
  // that number again.
  const auto changed = [&](std::initializer_list<std::pair<std::size_t, EntryParts>> changes) {
    auto entries = plain;
    for (const auto& [i, parts] : changes) entries[i] = parts;
    return entries;
  };
  const std::string unsigned_amount = R"(<Amt Ccy="EUR">12.50</Amt>)";
  // The entry before the middle has no indicator and this one has two. As indicators are matched
  // to amounts by position, the first signs the amount of the entry before and the second signs
  // its own, and all later pairs line up again.
  const std::string two_indicators = unsigned_amount + "<CdtDbtInd>DBIT</CdtDbtInd><CdtDbtInd>DBIT</CdtDbtInd>";
  const std::string bad_tag = "<BookgDt><Dt>2024-05-03</BookgDt>";
  std::vector<std::string> comments(ENTRIES);
  // Puts commented-out entries on both sides of the middle, so that the middle byte of the longer
  // file still falls among them. Their "<Ntry>" is text inside a comment and must not count as an
  // entry. The default entry can be commented out because it contains no double hyphen.
  for (std::size_t i = middle - 3; i <= middle + 3; ++i) comments[i] = "<!-- " + entry_xml(entry()) + " -->\n";
  // Turns <Ntry> into <c:Ntry> and </Ntry> into </c:Ntry>. The XML declaration is left alone
  // because a question mark, not a letter, follows its bracket.
  std::string prefixed = std::regex_replace(plain_xml, std::regex("<(/?)([A-Za-z])"), "<$1c:$2");
  // Binds the new prefix to the namespace; with only the default namespace declared, every
  // prefixed name would be an error.
  prefixed = std::regex_replace(prefixed, std::regex("<c:Document xmlns="), "<c:Document xmlns:c=");

  struct Case {
    const char* what;
    std::string xml;
    const char* code;     // "" where the report is read
    std::string message;  // part of the error's text
  };
  const std::string second_part_syntax = report_xml(changed({{middle + 5, entry({{BOOKING_DATE, bad_tag}})}}));
  // Lines count from one, so the result is the number of line feeds before the first occurrence
  // plus one. The part has to occur in the text. Since bad_tag contains no line feed, the error
  // lies on the line where it starts.
  const auto line_of = [](const std::string& xml, const std::string& part) {
    return std::to_string(1 + std::count(xml.begin(), xml.begin() + static_cast<std::ptrdiff_t>(xml.find(part)), '\n'));
  };
  // Positions in messages refer to the whole file, even if the fault lies behind the split.
  // Entries are counted from one there, so the entry with index middle + 5 is reported as middle +
  // 6. In the last case entry 10 alone would give Err02, but the syntax error further back takes
  // precedence, as it would in a single pass.
  const Case cases[] = {
      {"plain", plain_xml, "", ""},
      {"prefixed names", prefixed, "", ""},
      {"entries commented out around the middle", report_xml(plain, comments), "", ""},
      {"an indicator signs the amount before the middle from behind it",
       report_xml(changed({{middle - 1, entry({{AMOUNT, unsigned_amount},
                                               {REMITTANCE, "<RmtInf><Ustrd>Rechnung " + std::to_string(middle - 1) +
                                                                "</Ustrd></RmtInf>"}})},
                           {middle, entry({{AMOUNT, two_indicators},
                                           {REMITTANCE, "<RmtInf><Ustrd>Rechnung " + std::to_string(middle) +
                                                            "</Ustrd></RmtInf>"}})}})),
       "", ""},
      {"syntax error behind the middle", second_part_syntax, "Err01", "line " + line_of(second_part_syntax, bad_tag)},
      {"entry fault behind the middle", report_xml(changed({{middle + 5, entry({{AMOUNT, ""}})}})), "Err02",
       "entry " + std::to_string(middle + 6) + " has no Amt"},
      {"entry fault before, syntax error behind the middle",
       report_xml(changed({{10, entry({{VALUE_DATE, ""}})}, {middle + 5, entry({{BOOKING_DATE, bad_tag}})}})),
       "Err01", "not well-formed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    const auto file = write_file(dir, c.xml);
    // An empty code marks a report that is expected to read; the others have to throw, and their
    // message is checked as well as the code.
    if (*c.code != '\0') {
      try {
        read(file);
        ADD_FAILURE() << "read";
      } catch (const ImportError& error) {
        EXPECT_EQ(error.code(), c.code);
        EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
      }
      continue;
    }
    const auto report = read(file);
    // The size has to be right before rows are indexed. The checks in the loop are assertions too,
    // so a shift by one row stops at the first wrong entry and does not report thousands of them.
    ASSERT_EQ(report.raw.rows.size(), ENTRIES);
    for (std::size_t i = 0; i < ENTRIES; ++i) {
      // Column 6 is the remittance text and column 2 the amount, in the order of raw.columns.
      ASSERT_EQ(report.raw.rows[i][6], Cell("Rechnung " + std::to_string(i))) << "entry " << i;
      ASSERT_EQ(report.raw.rows[i][2], Cell(-12.5)) << "entry " << i;
    }
  }
}

TEST(CamtImport, BookingTextJoinsDebtorCreditorAndRemittanceWithUndefinedCodeForMissingParts) {
  struct Case {
    const char* what;
    EntryParts entry;
    const char* act;
    const char* text;
  };
  // An empty element counts like an absent one, and several unstructured lines are joined with a
  // blank. A purely structured remittance is treated as none, whereas structured data beside a
  // line is an Err02 in the test of entry faults. For ACMT without a creditor the remittance is
  // dropped even though the entry has one. Where parties, RmtInf or TxDtls are repeated, the first
  // one counts, and nothing is filled in from the second: the last case has no remittance although
  // its second TxDtls does.
  const Case cases[] = {
      {"two unstructured lines",
       entry({{REMITTANCE, "<RmtInf>\n  <Ustrd>Miete Juni</Ustrd>\n  <Ustrd>Wohnung 3. OG</Ustrd>\n</RmtInf>"}}),
       "Überweisung", "Jürgen Weiß || Bäckerei Öztürk || Miete Juni Wohnung 3. OG"},
      {"no remittance element", entry({{REMITTANCE, ""}}), "Überweisung",
       "Jürgen Weiß || Bäckerei Öztürk || Undefined Code"},
      {"empty RmtInf", entry({{REMITTANCE, "<RmtInf>\n</RmtInf>"}}), "Überweisung",
       "Jürgen Weiß || Bäckerei Öztürk || Undefined Code"},
      {"only a structured remittance",
       entry({{REMITTANCE,
               "<RmtInf>\n  <Strd>\n    <CdtrRefInf><Ref>RF18539007547034</Ref></CdtrRefInf>\n  </Strd>\n"
               "</RmtInf>"}}),
       "Überweisung", "Jürgen Weiß || Bäckerei Öztürk || Undefined Code"},
      {"ACMT without creditor, remittance ignored",
       entry({{CODES, "<Cd>ACMT</Cd><Fmly><Cd>OPCL</Cd><SubFmlyCd>ACCC</SubFmlyCd></Fmly>"},
              {PARTIES, "<Dbtr><Nm>Jürgen Weiß</Nm></Dbtr>"}}),
       "Abschluss", "Jürgen Weiß || Undefined Code || Undefined Code"},
      {"unlisted code triple", entry({{CODES, "<Cd>PMNT</Cd><Fmly><Cd>RDDT</Cd><SubFmlyCd>ESDD</SubFmlyCd></Fmly>"}}),
       "Undefined Code", "Jürgen Weiß || Bäckerei Öztürk || Rechnung 4711"},
      {"empty domain code", entry({{CODES, "<Cd/><Fmly><Cd>ICDT</Cd><SubFmlyCd>ESCT</SubFmlyCd></Fmly>"}}),
       "Undefined Code", "Jürgen Weiß || Bäckerei Öztürk || Rechnung 4711"},
      {"empty debtor name", entry({{PARTIES, "<Dbtr><Nm></Nm></Dbtr><Cdtr><Nm>Bäckerei Öztürk</Nm></Cdtr>"}}),
       "Überweisung", "Undefined Code || Bäckerei Öztürk || Rechnung 4711"},
      {"names inside Pty, the first one counts",
       entry({{PARTIES,
               "<Dbtr><Pty><Nm>Jürgen Weiß</Nm></Pty></Dbtr><Cdtr><Pty><Nm>Bäckerei Öztürk</Nm></Pty></Cdtr>"
               "<UltmtCdtr><Nm>Öztürk Holding</Nm></UltmtCdtr><Cdtr><Nm>Zweiter Empfänger</Nm></Cdtr>"}}),
       "Überweisung", "Jürgen Weiß || Bäckerei Öztürk || Rechnung 4711"},
      {"references, CDATA and a comment",
       entry({{PARTIES,
               "<Dbtr><Nm>M&#252;ller &amp; S&#xF6;hne</Nm></Dbtr><Cdtr><Nm><![CDATA[A&O <Markt>]]></Nm></Cdtr>"},
              {REMITTANCE, "<RmtInf><Ustrd>Rechnung<!-- intern --> 4711</Ustrd></RmtInf>"}}),
       "Überweisung", "Müller & Söhne || A&O <Markt> || Rechnung 4711"},
      {"only the first RmtInf counts",
       entry({{REMITTANCE, "<RmtInf><Ustrd>Rechnung 4711</Ustrd></RmtInf><RmtInf><Ustrd>Mahnung</Ustrd></RmtInf>"}}),
       "Überweisung", "Jürgen Weiß || Bäckerei Öztürk || Rechnung 4711"},
      {"only the first TxDtls counts",
       entry({{DETAILS,
               "<NtryDtls><TxDtls><BkTxCd><Domn><Cd>PMNT</Cd><Fmly><Cd>RCDT</Cd><SubFmlyCd>ESCT</SubFmlyCd>"
               "</Fmly></Domn></BkTxCd><RltdPties><Dbtr><Nm>A</Nm></Dbtr><Cdtr><Nm>B</Nm></Cdtr></RltdPties>"
               "</TxDtls><TxDtls><BkTxCd><Domn><Cd>ACMT</Cd><Fmly><Cd>OPCL</Cd><SubFmlyCd>ACCC</SubFmlyCd>"
               "</Fmly></Domn></BkTxCd><RltdPties><Dbtr><Nm>C</Nm></Dbtr></RltdPties>"
               "<RmtInf><Ustrd>D</Ustrd></RmtInf></TxDtls></NtryDtls>"}}),
       "Gutschrift", "A || B || Undefined Code"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    const auto report = read(write_report(dir, {c.entry}));
    // Guards the access to the first booking below.
    ASSERT_EQ(report.table.size(), 1u);
    EXPECT_EQ(report.table[0].act, c.act);
    EXPECT_EQ(report.table[0].text, c.text);
  }
}

TEST(CamtImport, TheAccountIsTheFirstReportsAndMustBeThere) {
  // From here on the name entry means this string and hides the helper function, which is why the
  // default parts are written as EntryParts{}.
  const std::string entry = entry_xml(EntryParts{});
  const std::string acct = "<Acct><Id><IBAN>DE44500105175407324931</IBAN></Id></Acct>";
  struct Case {
    const char* what;
    std::string reports;
    const char* code;
  };
  // An account in the second report does not make up for one that the first lacks. Without any
  // report the code is Err02 for the account, not Err03 for the entries. These files have neither
  // an XML declaration nor a namespace, and the last case shows that such a file reads.
  const Case cases[] = {
      {"first report without Acct", "<Rpt>" + entry + "</Rpt><Rpt>" + acct + entry + "</Rpt>", "Err02"},
      {"account without IBAN text", "<Rpt><Acct><Id><Othr><Id>4711</Id></Othr></Id></Acct>" + entry + "</Rpt>",
       "Err02"},
      {"no report at all", "", "Err02"},
      {"account of the first report", "<Rpt>" + acct + entry + "</Rpt><Rpt>" + acct + entry + "</Rpt>", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    const auto file = dir.path() / "report.xml";
    std::ofstream(file, std::ios::binary)
        << "<Document><BkToCstmrAcctRpt>" << c.reports << "</BkToCstmrAcctRpt></Document>";
    EXPECT_EQ(code_of(file), c.code);
  }
}

TEST(CamtImport, TheKthIndicatorSignsTheKthAmountAcrossEntries) {
  // The first entry has no indicator, so the second entry's DBIT negates the first amount.
  test::TempDir dir;
  // The amounts also cover accepted spellings: a leading plus sign and blanks around the number.
  const auto report =
      read(write_report(dir, {entry({{AMOUNT, R"(<Amt Ccy="EUR">10.00</Amt>)"}}),
                              entry({{AMOUNT, R"(<Amt Ccy="EUR">20.00</Amt><CdtDbtInd>DBIT</CdtDbtInd>)"}}),
                              entry({{AMOUNT, R"(<Amt Ccy="USD">+0.5</Amt><AddtlNtryInf>CRDT</AddtlNtryInf>)"}}),
                              entry({{AMOUNT, R"(<Amt Ccy="EUR"> 7 </Amt><CdtDbtInd>DBIT</CdtDbtInd>)"}})}));
  std::vector<Cell> amounts, currencies;
  for (const auto& row : report.raw.rows) {
    amounts.push_back(row[2]);
    currencies.push_back(row[3]);
  }
  // The second entry's DBIT signs 10, the CRDT in the third entry's AddtlNtryInf takes the second
  // place and leaves 20 positive, and the fourth entry's DBIT signs 0.5. Nothing is left for 7,
  // and an amount without an indicator stays positive.
  EXPECT_EQ(amounts, (std::vector<Cell>{Cell(-10.0), Cell(20.0), Cell(-0.5), Cell(7.0)}));
  EXPECT_EQ(currencies, (std::vector<Cell>{text("EUR"), text("EUR"), text("USD"), text("EUR")}));
}

TEST(CamtImport, AmountsWithoutCurrencyOrValueStayMissing) {
  test::TempDir dir;
  const auto report = read(write_report(dir, {entry({{AMOUNT, R"(<Amt>3.10</Amt><CdtDbtInd>CRDT</CdtDbtInd>)"}}),
                                              entry({{AMOUNT, R"(<Amt Ccy="EUR"/><CdtDbtInd>DBIT</CdtDbtInd>)"}})}));
  // An entry without a value keeps its row as long as another entry has an amount; if none has,
  // the report fails with Err03.
  ASSERT_EQ(report.raw.rows.size(), 2u);
  EXPECT_EQ(report.raw.rows[0][2], Cell(3.1));
  EXPECT_EQ(report.raw.rows[0][3], MISSING);
  EXPECT_EQ(report.raw.rows[1][2], MISSING);
  EXPECT_EQ(report.raw.rows[1][3], text("EUR"));
  ASSERT_EQ(report.table.size(), 2u);
  // Both entries have the same date and so keep their order, which makes index 1 the entry without
  // a value.
  EXPECT_EQ(report.table[1].val, std::nullopt);
}

TEST(CamtImport, AMissingBookingDateTakesTheValueDateAndEntriesWithoutDatesAreNoBookings) {
  test::TempDir dir;
  // The first entry has only a value date, the second has no date, and the third has only a
  // booking date, written with blanks around it and a one-digit month.
  const auto report = read(write_report(
      dir, {entry({{BOOKING_DATE, "<BookgDt><Dt/></BookgDt>"}, {VALUE_DATE, "<ValDt><Dt>2024-05-04</Dt></ValDt>"}}),
            entry({{BOOKING_DATE, "<BookgDt><Dt></Dt></BookgDt>"}, {VALUE_DATE, "<ValDt><Dt/></ValDt>"}}),
            entry({{BOOKING_DATE, "<BookgDt><Dt> 2024-4-30 </Dt></BookgDt>"}, {VALUE_DATE, "<ValDt><Dt/></ValDt>"}})}));
  ASSERT_EQ(report.raw.rows.size(), 3u);
  // The raw table shows the date as the report has it; the value date is filled in only for the
  // booking.
  EXPECT_EQ(report.raw.rows[0][0], MISSING);
  EXPECT_EQ(report.raw.rows[0][1], date(2024y / May / 4));
  EXPECT_EQ(report.raw.rows[1][0], MISSING);
  EXPECT_EQ(report.raw.rows[2][0], date(2024y / April / 30));

  // Three rows give two bookings: the entry without dates is dropped, and April 30 sorts ahead of
  // May 4, which comes from the first entry's value date. The reverse does not hold: a booking
  // without a value date keeps time2 empty.
  ASSERT_EQ(report.table.size(), 2u);
  EXPECT_EQ(report.table[0].time1, sys_days(2024y / April / 30));
  EXPECT_EQ(report.table[0].time2, std::nullopt);
  EXPECT_EQ(report.table[0].month, sys_days(2024y / April / 1));
  EXPECT_EQ(report.table[1].time1, sys_days(2024y / May / 4));
  EXPECT_EQ(report.table[1].time2, sys_days(2024y / May / 4));
  EXPECT_EQ(report.table[1].month, sys_days(2024y / May / 1));
}

TEST(CamtImport, BookingsOfTheSameDayKeepTheReportsOrder) {
  // Enough entries that an unstable sort would reorder them.
  test::TempDir dir;
  std::vector<EntryParts> entries;
  std::vector<std::string> expected_late, expected_early;
  for (int i = 0; i < 40; ++i) {
    // Entries 0, 3, 6 and so on up to 39 are booked a day later, which makes 14 late and 26 early
    // ones, mixed throughout the file. All keep the default value date, so sorting by that would
    // leave the order of the file and fail.
    const bool is_early = i % 3 != 0;
    const std::string line = "Rechnung " + std::to_string(i);
    entries.push_back(entry(
        {{BOOKING_DATE, is_early ? "<BookgDt><Dt>2024-05-03</Dt></BookgDt>" : "<BookgDt><Dt>2024-05-04</Dt></BookgDt>"},
         {REMITTANCE, "<RmtInf><Ustrd>" + line + "</Ustrd></RmtInf>"}}));
    (is_early ? expected_early : expected_late).push_back("Jürgen Weiß || Bäckerei Öztürk || " + line);
  }
  const auto report = read(write_report(dir, entries));
  std::vector<std::string> texts;
  for (const auto& b : report.table) texts.push_back(b.text.value_or(""));
  // The expected order is all early entries followed by all late ones, each group in the order of
  // the report.
  expected_early.insert(expected_early.end(), expected_late.begin(), expected_late.end());
  EXPECT_EQ(texts, expected_early);
}

// The process locale is global; each test leaves it as it found it.
class GermanLocaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The returned text may be overwritten by the next setlocale call, so it is copied into a
    // string before the locale changes.
    saved_ = std::setlocale(LC_ALL, nullptr);
    // A failed call leaves the locale as it was. TearDown also runs after a skip, and then merely
    // sets the same locale again.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  }
  void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }

 private:
  std::string saved_;
};

// The German locale uses a comma as decimal mark, so a conversion that follows the process locale
// would stop at the point and read 12.50 as 12.
TEST_F(GermanLocaleTest, AmountsReadThePointAsDecimalMark) {
  const auto report = read(fixture("camt052_v08_namespaced.xml"));
  ASSERT_EQ(report.raw.rows.size(), 5u);
  EXPECT_EQ(report.raw.rows[1][2], Cell(-12.5));
  EXPECT_EQ(report.raw.rows[2][2], Cell(-37.37));
}

}  // namespace
}  // namespace zuna::importer
