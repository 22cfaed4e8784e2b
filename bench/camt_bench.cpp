// Reading a camt.052.001.08 account report of 100,000 entries (ten years, one report per month,
// about 100 MB) into the raw table and the bookings, as the XML import does before categorising.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

#include "import/camt_import.hpp"
#include "temp_folder.hpp"

namespace {

using namespace std::chrono;

// Spread over the 120 reports of MONTHS by write_report and compared with the table size in
// read_report, so changing it here keeps both in step.
constexpr int ENTRIES = 100'000;
constexpr int MONTHS = 120;
constexpr const char* OWNER = "Jürgen Weiß";
constexpr const char* OWN_IBAN = "DE02120300000000202051";

const char* const PAYEES[] = {"REWE Markt GmbH",    "EDEKA Center Müller",     "ALDI SÜD",
                              "Shell Deutschland",  "Stadtwerke München",      "Vodafone GmbH",
                              "Amazon EU S.a.r.l.", "Deutsche Bahn AG",        "Bäckerei Öztürk",
                              "Müller Drogerie",    "Allianz Versicherung AG", "Kaufland Lübeck"};
const char* const PAYERS[] = {"Müller & Söhne GmbH", "Finanzamt München", "Familienkasse Bayern Süd"};

// The members point at the string literals in CODES, which live for the whole run. write_entry
// compares them by content through string_view, because equal literals need not share an address.
struct Code {
  const char* domain;
  const char* family;
  const char* sub_family;
};
// Mostly card payments and transfers, as on a current account.
const Code CODES[] = {{"PMNT", "CCRD", "POSD"}, {"PMNT", "ICDT", "ESCT"}, {"PMNT", "RDDT", "ESDD"},
                      {"PMNT", "RCDT", "ESCT"}, {"ACMT", "OPCL", "ACCC"}, {"XTND", "NTAV", "NTAV"}};

// The two check digits are random like the rest, so the result has the 22 characters of a German
// IBAN but need not pass its checksum.
std::string iban(std::mt19937& rng) {
  std::string number = "DE";
  for (int i = 0; i < 20; ++i) number += static_cast<char>('0' + rng() % 10);
  return number;
}

// Replaces the ampersand alone, which is enough for the names above: "Müller & Söhne GmbH" is the
// one that needs it. A name with an angle bracket would need another case here.
std::string escaped(const std::string& text) {
  std::string xml;
  for (char c : text) xml += c == '&' ? std::string("&amp;") : std::string(1, c);
  return xml;
}

// The zero padding gives ten characters for a four-digit year, such as 2015-01-05, which fit the
// buffer with its terminator.
std::string iso_date(sys_days day) {
  const year_month_day date(day);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()));
  return text;
}

void write_entry(std::ofstream& out, std::mt19937& rng, sys_days day, int number) {
  // Draws 0 to 4 pick card payments directly and the other half picks evenly among the six codes.
  // Card payments therefore come to 1/2 + 1/12, about 58 percent, and every other code to 1/12.
  const Code& code = CODES[rng() % 10 < 5 ? 0 : rng() % std::size(CODES)];
  // RCDT entries are credits, XTND entries are credits half of the time, and the rest are debits.
  // The second draw happens for XTND alone, as the conditions short-circuit.
  const bool is_credit = std::string_view(code.family) == "RCDT" || (code.domain[0] == 'X' && rng() % 2);
  const bool is_closing = std::string_view(code.domain) == "ACMT";
  // Debits run from 1.00 to 200.99 and credits from 1.00 to 3000.99.
  const int cents = 100 + static_cast<int>(rng() % (is_credit ? 300000 : 20000));
  const std::string counterpart = is_credit ? PAYERS[rng() % std::size(PAYERS)] : PAYEES[rng() % std::size(PAYEES)];
  // The owner pays a debit and receives a credit. The two IBANs below are swapped by the same
  // flag, so name and account stay together.
  const std::string debtor = is_credit ? counterpart : OWNER;
  const std::string creditor = is_credit ? OWNER : counterpart;
  const std::string other_iban = iban(rng);
  const std::string date = iso_date(day);
  char amount[32];
  // Whole cents are split by integer division, so nothing is rounded: 12305 becomes 123.05, and
  // the padding keeps the zero.
  std::snprintf(amount, sizeof amount, "%d.%02d", cents / 100, cents % 100);
  // Built once because the same code block goes into the entry and again into its transaction
  // details.
  const std::string codes = std::string("<BkTxCd><Domn><Cd>") + code.domain + "</Cd><Fmly><Cd>" + code.family +
                            "</Cd><SubFmlyCd>" + code.sub_family + "</SubFmlyCd></Fmly></Domn></BkTxCd>";
  out << "      <Ntry>\n        <Amt Ccy=\"EUR\">" << amount << "</Amt>\n        <CdtDbtInd>"
      << (is_credit ? "CRDT" : "DBIT") << "</CdtDbtInd>\n        <Sts><Cd>BOOK</Cd></Sts>\n"
      << "        <BookgDt><Dt>" << date << "</Dt></BookgDt>\n        <ValDt><Dt>" << date << "</Dt></ValDt>\n"
      << "        <AcctSvcrRef>" << date << "-" << number << "</AcctSvcrRef>\n        " << codes << "\n"
      << "        <NtryDtls>\n          <TxDtls>\n            <Refs><EndToEndId>NOTPROVIDED</EndToEndId></Refs>\n"
      << "            " << codes << "\n            <RltdPties>\n"
      << "              <Dbtr><Pty><Nm>" << escaped(debtor) << "</Nm></Pty></Dbtr>\n"
      << "              <DbtrAcct><Id><IBAN>" << (is_credit ? other_iban : OWN_IBAN) << "</IBAN></Id></DbtrAcct>\n";
  // Closing entries are never credits, so their debtor is the owner. They carry no creditor block,
  // and the counterpart drawn above stays unwritten.
  if (!is_closing) {
    out << "              <Cdtr><Pty><Nm>" << escaped(creditor) << "</Nm></Pty></Cdtr>\n"
        << "              <CdtrAcct><Id><IBAN>" << (is_credit ? OWN_IBAN : other_iban) << "</IBAN></Id></CdtrAcct>\n";
  }
  out << "            </RltdPties>\n            <RmtInf>\n              <Ustrd>" << date << " Kartenzahlung "
      << rng() % 10000 << "</Ustrd>\n";
  // About a third of the entries get a second Ustrd line, so the reader meets both single and
  // repeated remittance lines.
  if (rng() % 3 == 0) out << "              <Ustrd>End-to-End-Ref.: E2E" << number << "</Ustrd>\n";
  out << "            </RmtInf>\n          </TxDtls>\n        </NtryDtls>\n      </Ntry>\n";
}

// Written entry by entry, so the bench itself never holds the document.
void write_report(const std::filesystem::path& file) {
  // With the fixed seed, and draws taken straight from the engine without a distribution, every
  // run writes the same entries.
  std::mt19937 rng(52);
  std::ofstream out(file, std::ios::binary);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.052.001.08\">\n  <BkToCstmrAcctRpt>\n"
      << "    <GrpHdr><MsgId>CAMT052-BENCH</MsgId><CreDtTm>2024-12-31T20:15:00+01:00</CreDtTm></GrpHdr>\n";
  int number = 0;
  for (int m = 0; m < MONTHS; ++m) {
    // Runs from January 2015 for m = 0 to December 2024 for m = 119.
    const year_month month = 2015y / January + months(m);
    out << "    <Rpt>\n      <Id>" << m << "</Id>\n      <Acct><Id><IBAN>" << OWN_IBAN
        << "</IBAN></Id><Ccy>EUR</Ccy></Acct>\n";
    // 100,000 / 120 is 833 with 40 left over, so the first 40 reports get 834 entries and the
    // other 80 get 833, which adds up to ENTRIES exactly.
    const int in_month = ENTRIES / MONTHS + (m < ENTRIES % MONTHS ? 1 : 0);
    const int days_in_month = static_cast<int>(static_cast<unsigned>((month / last).day()));
    // The day stays within the month because the draw is taken modulo its real length, 29 for
    // February 2016. The number runs on across the reports, so no two entries share a reference.
    for (int i = 0; i < in_month; ++i)
      write_entry(out, rng, sys_days(month / 1) + days(static_cast<int>(rng() % days_in_month)), number++);
    out << "    </Rpt>\n";
  }
  out << "  </BkToCstmrAcctRpt>\n</Document>\n";
}

void read_report(benchmark::State& state, const std::filesystem::path& report_file) {
  const zuna::core::LanguageDictionary dictionary;
  for (auto _ : state) {
    auto report = zuna::importer::read_camt_report(report_file, dictionary.language("deu"));
    state.PauseTiming();
    // Checked with the clock stopped, so that a reader that drops entries shows up as an error and
    // not as a fast run.
    if (report.table.size() != static_cast<std::size_t>(ENTRIES)) state.SkipWithError("not every entry was read");
    report = {};  // freeing the tables is not reading
    state.ResumeTiming();
  }
  state.counters["MB"] = static_cast<double>(std::filesystem::file_size(report_file)) / 1e6;
}

}  // namespace

// The report is written once, before the repetitions, so that no repetition reads while it is written.
int main(int argc, char** argv) {
  zuna::bench::TempFolder folder;
  const auto report_file = folder.path() / "Kontoumsätze camt052.xml";
  write_report(report_file);
  // Registered by a call because the path is known only at run time. This has to come before
  // RunSpecifiedBenchmarks, and folder must stay alive until that returns, since every repetition
  // opens the file again.
  benchmark::RegisterBenchmark("BM_read_camt_report_100k", read_report, report_file)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1)
      ->Repetitions(5);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
