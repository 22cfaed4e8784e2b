#include "import/camt_import.hpp"

#include <libxml/parser.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <exception>
#include <fstream>
#include <future>
#include <limits>
#include <optional>
#include <system_error>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "import/import_error.hpp"
#include "import/readable_file.hpp"
#include "import/xml_error_capture.hpp"
#include "import/xml_handles.hpp"

namespace zuna::importer {
namespace {

namespace fs = std::filesystem;
using std::chrono::sys_days;
using Text = std::optional<std::string>;
using TextView = std::optional<std::string_view>;
using Row = std::vector<core::Cell>;

constexpr std::array<std::string_view, 10> RAW_COLUMNS = {"time1", "time2",       "val",   "ccy",    "Dbtr",
                                                          "Crdt",  "rmmtncetext", "dmncd", "fmlycd", "subfmlycd"};
constexpr std::array<std::string_view, 10> RAW_HEADER_GERMAN = {
    "Buchungsdatum", "Wertstellung",     "Betrag",      "Währung",     "Auftraggeber",
    "Empfänger",     "Verwendungszweck", "Domain Code", "Family Code", "Subfamily Code"};
constexpr std::array<std::string_view, 10> RAW_HEADER_ENGLISH = {
    "booking date", "valuta date",     "amount",      "currency",    "debtor",
    "creditor",     "remittance info", "Domain Code", "Family Code", "Subfamily Code"};
constexpr std::size_t TIME1 = 0, TIME2 = 1, VAL = 2, CCY = 3, DBTR = 4, CRDT = 5, RMMTNCETEXT = 6, DMNCD = 7,
                      FMLYCD = 8, SUBFMLYCD = 9;

// The ISO 20022 bank transaction codes that name a kind of booking.
struct BookingKind {
  std::string_view domain, family, sub_family, german, english;
};
constexpr std::array<BookingKind, 4> BOOKING_KINDS = {{
    {"PMNT", "ICDT", "ESCT", "Überweisung", "Issued Credit Transfers"},
    {"PMNT", "RCDT", "ESCT", "Gutschrift", "Received Credit Transfers"},
    {"ACMT", "OPCL", "ACCC", "Abschluss", "Opening & Closing"},
    {"XTND", "NTAV", "NTAV", "Sonstige Buchung", "Other posting"},
}};
constexpr std::string_view UNDEFINED_CODE = "Undefined Code";
// An account closing has neither creditor nor remittance text.
constexpr std::string_view CLOSING_DOMAIN = "ACMT";

constexpr std::size_t CHUNK_SIZE = 1 << 16;

struct ParsedReport {
  std::string account_id;
  std::vector<Row> rows;
};

Text to_text(TextView view) { return view ? Text(std::in_place, *view) : std::nullopt; }
core::Cell cell_of(Text&& text) { return text ? core::Cell(std::move(*text)) : core::Cell(core::Missing{}); }
core::Cell cell_of(std::optional<double> amount) { return amount ? core::Cell(*amount) : core::Cell(core::Missing{}); }

// The first element met on a path, and its text.
struct FirstMatch {
  bool found = false;
  Text text;

  void offer(TextView candidate) {
    if (found) return;
    found = true;
    text = to_text(candidate);
  }
};

// The lines of RmtInf joined by spaces as they come, and the first line without text of its own.
struct RemittanceLines {
  int count = 0;
  int first_without_text = 0;
  std::string joined;

  void add(TextView line) {
    ++count;
    if (!line) {
      if (first_without_text == 0) first_without_text = count;
      return;
    }
    if (count > 1) joined += ' ';
    joined += *line;
  }
};

// What an entry's NtryDtls gives; only its first TxDtls counts, and only that one's first RmtInf.
struct EntryDetails {
  int transactions = 0;
  int remittance_infos = 0;
  FirstMatch debtor, creditor, domain, family, sub_family;
  RemittanceLines remittance;
};

// The entry being read, and how often each of its parts came: each must come once.
struct PendingEntry {
  int amounts = 0, booking_dates = 0, value_dates = 0, details = 0;
  Row row;
};

// What an element is to the report, known from its parent's role and its own local name, so the
// camt version's namespace and any prefix do not matter.
enum class Role {
  Outside,  // nothing the report reads
  Root,
  ReportList,  // BkToCstmrAcctRpt
  Report,      // Rpt
  Account,     // Acct of the first Rpt
  AccountId,
  AccountIdChild,
  Entry,      // Ntry
  EntryPart,  // a child of Ntry other than the four below; only a credit/debit indicator counts
  Amount,
  BookingDate,
  ValueDate,
  Details,      // NtryDtls
  Date,         // Dt of BookgDt or ValDt
  Transaction,  // the first TxDtls
  Parties,
  Debtor,
  DebtorParty,
  DebtorName,
  Creditor,
  CreditorParty,
  CreditorName,
  TransactionCode,
  Domain,
  DomainCode,
  Family,
  FamilyCode,
  SubFamilyCode,
  Remittance,  // the first RmtInf
  RemittanceLine,
};

bool reads_text(Role role) {
  switch (role) {
    case Role::EntryPart:
    case Role::Amount:
    case Role::BookingDate:
    case Role::ValueDate:
    case Role::Details:
    case Role::Date:
    case Role::AccountIdChild:
    case Role::DebtorName:
    case Role::CreditorName:
    case Role::DomainCode:
    case Role::FamilyCode:
    case Role::SubFamilyCode:
    case Role::RemittanceLine:
      return true;
    default:
      return false;
  }
}

struct OpenElement {
  Role role = Role::Outside;
  std::string text;  // character data before the first child element, where the role reads it
  bool has_child = false;
  const xmlChar* prefix = nullptr;  // both in the parser's dictionary
  const xmlChar* local_name = nullptr;
};

bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_xml_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_xml_space(text.back())) text.remove_suffix(1);
  return text;
}

// Blanks before a child element are indentation, not text.
TextView own_text(const OpenElement& element) {
  if (element.text.empty() || (element.has_child && trimmed(element.text).empty())) return std::nullopt;
  return std::string_view(element.text);
}

std::string_view as_view(const xmlChar* text) { return reinterpret_cast<const char*>(text); }

// SAX2 gives five pointers per attribute: local name, prefix, URI, value start, value end.
TextView attribute(const xmlChar** attributes, int count, std::string_view local_name) {
  for (int i = 0; i < count; ++i) {
    const xmlChar** a = attributes + 5 * i;
    if (as_view(a[0]) == local_name)
      return std::string_view(reinterpret_cast<const char*>(a[3]), static_cast<std::size_t>(a[4] - a[3]));
  }
  return std::nullopt;
}

// "." is the decimal mark whatever the locale; a leading "+" is allowed as in XML decimals.
std::optional<double> parse_amount(std::string_view text) {
  text = trimmed(text);
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) return std::nullopt;
  }
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Year-month-day, "2024-06-28"; month and day may have one digit.
std::optional<sys_days> parse_date(std::string_view text) {
  text = trimmed(text);
  auto digits = [&text](std::size_t min, std::size_t max, auto& value) {
    std::size_t n = 0;
    while (n < text.size() && n < max && text[n] >= '0' && text[n] <= '9') ++n;
    if (n < min) return false;
    std::from_chars(text.data(), text.data() + n, value);
    text.remove_prefix(n);
    return true;
  };
  auto dash = [&text] {
    if (!text.starts_with('-')) return false;
    text.remove_prefix(1);
    return true;
  };
  int year = 0;
  unsigned month = 0, day = 0;
  if (!(digits(4, 4, year) && dash() && digits(1, 2, month) && dash() && digits(1, 2, day) && text.empty()))
    return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}};
  if (!date.ok()) return std::nullopt;
  return sys_days(date);
}

// Follows the parser's events through one document and collects the report's entries. libxml2
// calls it from C, so nothing leaves it: it keeps the first failure and stops collecting, and the
// parse runs on, so that a syntax error further down still makes the file "Err01".
class ReportReader {
 public:
  void attach(xmlParserCtxt* context) { context_ = context; }

  void start_element(const xmlChar* local_name, const xmlChar* prefix, const xmlChar** attributes,
                     int attribute_count) {
    const std::string_view name = as_view(local_name);
    const Role parent = depth_ > 0 ? open_[depth_ - 1].role : Role::Outside;
    if (depth_ > 0) open_[depth_ - 1].has_child = true;
    if (open_.size() == depth_) open_.emplace_back();
    OpenElement& element = open_[depth_++];
    element.text.clear();
    element.has_child = false;
    element.prefix = prefix;
    element.local_name = local_name;
    if (depth_ == 1) {
      element.role = Role::Root;
    } else {
      element.role = collecting_ ? enter(parent, name, attributes, attribute_count) : Role::Outside;
    }
  }

  void end_element() {
    const OpenElement& element = open_[depth_ - 1];
    if (collecting_) leave(element.role, own_text(element));
    --depth_;
  }

  void characters(std::string_view text) {
    if (depth_ == 0) return;
    OpenElement& element = open_[depth_ - 1];
    if (!element.has_child && reads_text(element.role)) element.text.append(text);
  }

  // Refused before its declarations are read, so no entity is ever expanded or fetched.
  void refuse_document_type() {
    document_type_ = true;
    xmlStopParser(context_);
  }

  void keep_error(const xmlError& error) {
    if (error.level < XML_ERR_ERROR || !syntax_error_.empty()) return;
    syntax_error_ =
        "line " + std::to_string(error.line) + ": " + std::string(trimmed(error.message ? error.message : ""));
  }

  void keep_exception(std::exception_ptr failure) noexcept {
    if (!failure_) failure_ = std::move(failure);
    xmlStopParser(context_);
  }

  bool stopped() const { return document_type_ || !syntax_error_.empty() || failure_; }

  // Within a report of the first report list, outside its entries, with nothing wrong so far, the
  // account known, and every amount read signed by as many indicators: what follows can be read
  // on its own behind the same opening.
  bool between_entries() const {
    return depth_ == 3 && open_[1].role == Role::ReportList && open_[2].role == Role::Report && !stopped() &&
           collecting_ && !problem_ && account_.text && amounts_.size() == rows_.size() &&
           indicators_ == amounts_.size();
  }

  // The end tags of the open elements, innermost first.
  std::string end_tags() const {
    std::string tags;
    for (std::size_t d = depth_; d-- > 0;) {
      tags += "</";
      if (open_[d].prefix) tags.append(as_view(open_[d].prefix)).append(":");
      tags.append(as_view(open_[d].local_name)).append(">");
    }
    return tags;
  }

  // `parser_error` is what libxml2 reported outside the document's syntax, such as bytes that are
  // not valid in the declared encoding; the parse stops there, so the entries are incomplete.
  ParsedReport result(const std::string& file_name, bool well_formed, const std::string& parser_error) {
    if (failure_) std::rethrow_exception(failure_);
    if (document_type_) throw ImportError("Err01", file_name + ": refused, it has a document type declaration");
    if (!syntax_error_.empty() || !well_formed)
      throw ImportError("Err01", file_name + " is not well-formed XML: " + syntax_error_);
    if (!parser_error.empty())
      throw ImportError("Err01", file_name + ": cannot be read to its end (" + parser_error +
                                     "); nothing of it is imported: export the report from your bank again");
    if (!is_account_report_)
      throw ImportError("Err02", file_name + " holds no camt.052 account report (BkToCstmrAcctRpt)");
    if (problem_) throw ImportError("Err02", file_name + ": " + *problem_);
    if (!account_.text) throw ImportError("Err02", file_name + ": the first report names no account (Acct/Id)");
    if (amounts_.size() != rows_.size())
      throw ImportError("Err02", file_name + ": the report has not one amount per entry");
    for (std::size_t i = 0; i < rows_.size(); ++i) rows_[i][VAL] = cell_of(amounts_[i]);
    return {std::move(*account_.text), std::move(rows_)};
  }

 private:
  Role enter(Role parent, std::string_view name, const xmlChar** attributes, int attribute_count) {
    switch (parent) {
      case Role::Root:
        if (name != "BkToCstmrAcctRpt") break;
        is_account_report_ = true;
        return Role::ReportList;
      case Role::ReportList:
        if (name != "Rpt") break;
        ++reports_;
        return Role::Report;
      case Role::Report:
        if (name == "Ntry") {
          pending_ = PendingEntry{};
          pending_.row.resize(RAW_COLUMNS.size());
          return Role::Entry;
        }
        if (name == "Acct" && reports_ == 1) return Role::Account;
        break;
      case Role::Account:
        if (name == "Id") return Role::AccountId;
        break;
      case Role::AccountId:
        return Role::AccountIdChild;
      case Role::Entry:
        return enter_entry_part(name, attributes, attribute_count);
      case Role::BookingDate:
      case Role::ValueDate:
        if (name == "Dt") return Role::Date;
        break;
      case Role::Details:
        if (name == "TxDtls" && ++details_.transactions == 1) return Role::Transaction;
        break;
      case Role::Transaction:
        if (name == "RltdPties") return Role::Parties;
        if (name == "BkTxCd") return Role::TransactionCode;
        if (name == "RmtInf" && ++details_.remittance_infos == 1) return Role::Remittance;
        break;
      case Role::Parties:
        if (name == "Dbtr") return Role::Debtor;
        if (name == "Cdtr") return Role::Creditor;
        break;
      // Newer versions wrap the party's name in Pty.
      case Role::Debtor:
        if (name == "Pty") return Role::DebtorParty;
        [[fallthrough]];
      case Role::DebtorParty:
        if (name == "Nm") return Role::DebtorName;
        break;
      case Role::Creditor:
        if (name == "Pty") return Role::CreditorParty;
        [[fallthrough]];
      case Role::CreditorParty:
        if (name == "Nm") return Role::CreditorName;
        break;
      case Role::TransactionCode:
        if (name == "Domn") return Role::Domain;
        break;
      case Role::Domain:
        if (name == "Cd") return Role::DomainCode;
        if (name == "Fmly") return Role::Family;
        break;
      case Role::Family:
        if (name == "Cd") return Role::FamilyCode;
        if (name == "SubFmlyCd") return Role::SubFamilyCode;
        break;
      case Role::Remittance:
        return Role::RemittanceLine;
      default:
        break;
    }
    return Role::Outside;
  }

  Role enter_entry_part(std::string_view name, const xmlChar** attributes, int attribute_count) {
    if (name == "Amt") {
      currency_ = to_text(attribute(attributes, attribute_count, "Ccy"));
      return Role::Amount;
    }
    if (name == "BookgDt" || name == "ValDt") {
      date_ = {};
      return name == "BookgDt" ? Role::BookingDate : Role::ValueDate;
    }
    if (name == "NtryDtls") {
      details_ = {};
      return Role::Details;
    }
    return Role::EntryPart;
  }

  void leave(Role role, TextView text) {
    switch (role) {
      case Role::Entry:
        return finish_entry();
      case Role::EntryPart:
      case Role::Amount:
      case Role::BookingDate:
      case Role::ValueDate:
      case Role::Details:
        return finish_entry_part(role, text);
      case Role::Date:
        return date_.offer(text);
      case Role::AccountIdChild:
        return account_.offer(text);
      case Role::DebtorName:
        return details_.debtor.offer(text);
      case Role::CreditorName:
        return details_.creditor.offer(text);
      case Role::DomainCode:
        return details_.domain.offer(text);
      case Role::FamilyCode:
        return details_.family.offer(text);
      case Role::SubFamilyCode:
        return details_.sub_family.offer(text);
      case Role::RemittanceLine:
        return details_.remittance.add(text);
      default:
        return;
    }
  }

  // Whichever child of Ntry carries it, the k-th credit/debit indicator signs the k-th amount.
  void finish_entry_part(Role role, TextView text) {
    if (text == "CRDT" || text == "DBIT") apply_indicator(text == "DBIT");
    if (!collecting_) return;
    if (role == Role::Amount) add_amount(text);
    if (role == Role::BookingDate) add_date(TIME1, pending_.booking_dates, "BookgDt");
    if (role == Role::ValueDate) add_date(TIME2, pending_.value_dates, "ValDt");
    if (role == Role::Details) add_details();
  }

  void apply_indicator(bool is_debit) {
    if (indicators_ >= amounts_.size()) return fail(entry_label() + ": a credit/debit indicator precedes its amount");
    auto& amount = amounts_[indicators_++];
    if (is_debit && amount) amount = -*amount;
  }

  void add_amount(TextView text) {
    std::optional<double> amount;
    if (text) {
      amount = parse_amount(*text);
      if (!amount) return fail(entry_label() + ": the amount \"" + std::string(*text) + "\" is not a number");
    }
    amounts_.push_back(amount);
    pending_.row[CCY] = cell_of(std::move(currency_));
    currency_.reset();
    ++pending_.amounts;
  }

  void add_date(std::size_t column, int& count, std::string_view element) {
    if (!date_.found) return fail(entry_label() + ": " + std::string(element) + " has no Dt");
    pending_.row[column] = cell_of(std::move(date_.text));
    ++count;
  }

  void add_details() {
    if (details_.transactions == 0) return fail(entry_label() + ": NtryDtls has no TxDtls");
    if (!has(details_.debtor, "RltdPties/Dbtr/Nm") || !has(details_.domain, "BkTxCd/Domn/Cd") ||
        !has(details_.family, "BkTxCd/Domn/Fmly/Cd") || !has(details_.sub_family, "BkTxCd/Domn/Fmly/SubFmlyCd"))
      return;
    Row& row = pending_.row;
    if (details_.domain.text != CLOSING_DOMAIN) {
      if (!has(details_.creditor, "RltdPties/Cdtr/Nm")) return;
      Text remittance = remittance_text();
      if (!collecting_) return;
      row[CRDT] = cell_of(std::move(details_.creditor.text));
      row[RMMTNCETEXT] = cell_of(std::move(remittance));
    } else {
      row[CRDT] = row[RMMTNCETEXT] = core::Missing{};
    }
    row[DBTR] = cell_of(std::move(details_.debtor.text));
    row[DMNCD] = cell_of(std::move(details_.domain.text));
    row[FMLYCD] = cell_of(std::move(details_.family.text));
    row[SUBFMLYCD] = cell_of(std::move(details_.sub_family.text));
    ++pending_.details;
  }

  bool has(const FirstMatch& part, std::string_view path) {
    if (!part.found) fail(entry_label() + ": TxDtls has no " + std::string(path));
    return part.found;
  }

  // Lines joined by spaces. A lone structured element gives no text; beside others it is an error.
  Text remittance_text() {
    auto& lines = details_.remittance;
    if (lines.count == 0) return std::nullopt;
    if (lines.first_without_text != 0) {
      if (lines.count > 1)
        fail(entry_label() + ": remittance element " + std::to_string(lines.first_without_text) +
             " of RmtInf has no text");
      return std::nullopt;
    }
    return std::move(lines.joined);
  }

  // Exactly one of each part per entry keeps the columns from shifting against each other.
  void finish_entry() {
    const std::pair<int, const char*> parts[] = {{pending_.amounts, "Amt"},
                                                 {pending_.booking_dates, "BookgDt"},
                                                 {pending_.value_dates, "ValDt"},
                                                 {pending_.details, "NtryDtls"}};
    for (const auto& [count, element] : parts) {
      if (count != 1) return fail(entry_label() + (count == 0 ? " has no " : " has more than one ") + element);
    }
    rows_.push_back(std::move(pending_.row));
  }

  std::string entry_label() const { return "entry " + std::to_string(rows_.size() + 1); }

  void fail(std::string message) {
    if (!problem_) problem_ = std::move(message);
    collecting_ = false;
  }

  xmlParserCtxt* context_ = nullptr;
  std::vector<OpenElement> open_;  // kept at its deepest size, so texts reuse their memory
  std::size_t depth_ = 0;

  bool document_type_ = false;
  std::string syntax_error_;
  std::exception_ptr failure_;

  bool collecting_ = true;
  std::optional<std::string> problem_;
  bool is_account_report_ = false;
  int reports_ = 0;
  FirstMatch account_;
  std::vector<Row> rows_;
  std::vector<std::optional<double>> amounts_;  // apart from the rows: an indicator may sign an earlier entry's
  std::size_t indicators_ = 0;
  PendingEntry pending_;
  Text currency_;
  FirstMatch date_;
  EntryDetails details_;
};

ReportReader& reader_of(void* context) { return *static_cast<ReportReader*>(context); }

template <typename Event>
void guarded(void* context, Event&& event) noexcept {
  auto& reader = reader_of(context);
  try {
    event(reader);
  } catch (...) {
    reader.keep_exception(std::current_exception());
  }
}

void on_document_type(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
  guarded(context, [](ReportReader& reader) { reader.refuse_document_type(); });
}

void on_element_start(void* context, const xmlChar* local_name, const xmlChar* prefix, const xmlChar*, int,
                      const xmlChar**, int attribute_count, int, const xmlChar** attributes) {
  guarded(context,
          [&](ReportReader& reader) { reader.start_element(local_name, prefix, attributes, attribute_count); });
}

void on_element_end(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
  guarded(context, [](ReportReader& reader) { reader.end_element(); });
}

void on_characters(void* context, const xmlChar* text, int length) {
  guarded(context, [&](ReportReader& reader) {
    reader.characters(std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)));
  });
}

void on_error(void* context, xmlError* error) {
  guarded(context, [&](ReportReader& reader) { reader.keep_error(*error); });
}

// No DTD, entity or document callbacks: the parser builds nothing and a DOCTYPE ends the parse.
xmlSAXHandler report_events() {
  xmlSAXHandler events{};
  events.initialized = XML_SAX2_MAGIC;
  events.internalSubset = on_document_type;
  events.startElementNs = on_element_start;
  events.endElementNs = on_element_end;
  events.characters = on_characters;
  events.cdataBlock = on_characters;
  events.ignorableWhitespace = on_characters;
  events.serror = on_error;
  return events;
}

// One push parse of a report, with the reader that follows it and the messages libxml2 gives on
// its thread.
class ReportParse {
 public:
  ReportParse(const fs::path& file, const std::string& file_name)
      : events_(report_events()),
        context_(xmlCreatePushParserCtxt(&events_, &reader_, nullptr, 0, file.string().c_str())) {
    if (!context_) throw ImportError("Err01", file_name + ": the XML parser could not be set up");
    xmlCtxtUseOptions(context_.get(), XML_PARSE_NONET);
    reader_.attach(context_.get());
  }

  bool halted() const { return reader_.stopped() || errors_.has_error() || status_ < 0; }

  void feed(std::string_view bytes) {
    status_ = xmlParseChunk(context_.get(), bytes.data(), static_cast<int>(bytes.size()), 0);
  }

  void finish() {
    if (!halted()) status_ = xmlParseChunk(context_.get(), nullptr, 0, 1);
  }

  // Every byte given has been parsed but white space, and the parse stands between two entries
  // of a report. Input in another encoding than UTF-8 may still wait to be converted.
  bool between_entries() const {
    const xmlParserInput* input = context_->input;
    if (halted() || !reader_.between_entries() || context_->instate != XML_PARSER_CONTENT || input == nullptr ||
        input->buf == nullptr || input->buf->encoder != nullptr)
      return false;
    return std::all_of(input->cur, input->end, [](xmlChar c) { return is_xml_space(static_cast<char>(c)); });
  }

  // Closes the open elements as if the document ended here.
  void end_here() {
    const std::string tags = reader_.end_tags();
    feed(tags);
    finish();
  }

  ParsedReport result(const std::string& file_name) {
    // A conversion failure halts the parse without a syntax error: the status and the captured
    // messages tell it.
    std::string parser_error = errors_.first_error();
    if (parser_error.empty() && (status_ < 0 || status_ == XML_ERR_INVALID_ENCODING))
      parser_error = "the XML parser stopped with code " + std::to_string(status_);
    return reader_.result(file_name, context_->wellFormed != 0, parser_error);
  }

 private:
  XmlErrorCapture errors_;
  ReportReader reader_;
  xmlSAXHandler events_;
  XmlParserCtxtPtr context_;
  int status_ = 0;
};

// Feeds the parse from the stream's position to the end of the file, or to the offset `end`,
// unless it halts or is abandoned; returns the number of bytes fed.
std::uint64_t feed_from(std::istream& in, ReportParse& parse, std::optional<std::uint64_t> end = std::nullopt,
                        const std::atomic<bool>* abandoned = nullptr) {
  std::uint64_t left = std::numeric_limits<std::uint64_t>::max();
  if (end) {
    const auto at = in.tellg();
    if (at < 0) return 0;
    left = *end - std::min(*end, static_cast<std::uint64_t>(at));
  }
  std::vector<char> chunk(CHUNK_SIZE);
  std::uint64_t fed = 0;
  while (left > 0 && !parse.halted() && !(abandoned && *abandoned)) {
    const auto wanted = static_cast<std::streamsize>(std::min<std::uint64_t>(chunk.size(), left));
    const auto got = in.read(chunk.data(), wanted).gcount();
    if (got <= 0) break;
    fed += static_cast<std::uint64_t>(got);
    left -= static_cast<std::uint64_t>(got);
    parse.feed(std::string_view(chunk.data(), static_cast<std::size_t>(got)));
  }
  return fed;
}

std::string bytes_at(const fs::path& file, std::uint64_t offset, std::size_t count) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes(count, '\0');
  in.seekg(static_cast<std::streamoff>(offset));
  bytes.resize(static_cast<std::size_t>(in.read(bytes.data(), static_cast<std::streamsize>(count)).gcount()));
  return bytes;
}

bool is_name_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// The first start tag of an entry in the text, "<Ntry" with or without a prefix; with a name,
// only a tag of that name. Gives its offset and its name.
std::optional<std::pair<std::size_t, std::string>> find_entry_tag(std::string_view text, std::string_view name = {}) {
  constexpr std::string_view ENTRY = "Ntry";
  for (std::size_t at = text.find(ENTRY); at != std::string_view::npos; at = text.find(ENTRY, at + 1)) {
    const std::size_t after = at + ENTRY.size();
    if (at == 0 || after >= text.size()) continue;
    const char next = text[after];
    if (!is_xml_space(next) && next != '>' && next != '/') continue;
    std::size_t open = at - 1;
    if (text[open] == ':') {
      while (open > 0 && is_name_char(text[open - 1])) --open;
      if (open == 0 || open + 1 == at) continue;
      --open;
    }
    if (text[open] != '<') continue;
    const std::string_view tag = text.substr(open + 1, after - open - 1);
    if (name.empty() || tag == name) return std::pair{open, std::string(tag)};
  }
  return std::nullopt;
}

// A report this large is parsed in two parts at once.
constexpr std::uint64_t TWO_PARTS_FROM_BYTES = std::uint64_t{4} << 20;
// How far into the file, and past its middle, an entry's start tag is looked for.
constexpr std::size_t TAG_SEARCH_BYTES = std::size_t{1} << 20;

// The second part, from an entry near the middle on, is parsed on a thread of its own behind the
// report's opening up to its first entry, while `first` parses up to that entry. Where the first
// parse then stands between two entries of the same report, as it did where the second's opening
// ended, it is closed there and both parts' entries are the report's. Otherwise, or when either
// part met anything wrong, nothing is returned and `first` reads on from where it stopped: the
// outcome, message and line number included, is always that of one parse through the file.
std::optional<ParsedReport> parse_in_two_parts(const fs::path& file, const std::string& file_name, std::istream& in,
                                               ReportParse& first, std::uint64_t& fed) {
  std::error_code failed;
  const std::uint64_t size = fs::file_size(file, failed);
  if (failed || size < TWO_PARTS_FROM_BYTES) return std::nullopt;
  const auto first_entry = find_entry_tag(bytes_at(file, 0, TAG_SEARCH_BYTES));
  if (!first_entry) return std::nullopt;
  const auto [opening_end, entry_name] = *first_entry;
  fed += feed_from(in, first, opening_end);
  if (!first.between_entries()) return std::nullopt;
  const std::uint64_t middle = size / 2;
  const auto middle_entry = find_entry_tag(bytes_at(file, middle, TAG_SEARCH_BYTES), entry_name);
  if (!middle_entry || middle + middle_entry->first <= opening_end) return std::nullopt;
  const std::uint64_t split = middle + middle_entry->first;

  std::atomic<bool> abandoned = false;
  std::future<std::optional<ParsedReport>> second;
  try {
    second = std::async(std::launch::async, [&file, &file_name, &abandoned, opening_end = opening_end, split] {
      std::optional<ParsedReport> report;
      try {
        std::ifstream part(file, std::ios::binary);
        ReportParse parse(file, file_name);
        feed_from(part, parse, opening_end);
        part.seekg(static_cast<std::streamoff>(split));
        feed_from(part, parse, std::nullopt, &abandoned);
        if (abandoned) return report;
        parse.finish();
        if (!part.bad()) report = parse.result(file_name);
      } catch (...) {
        // anything wrong is found again by the one parse through the file
      }
      return report;
    });
  } catch (const std::system_error&) {
    return std::nullopt;  // no thread to be had: one parse
  }
  fed += feed_from(in, first, split);
  const bool between_entries = first.between_entries();
  abandoned = !between_entries;
  auto rest = second.get();
  if (!between_entries || !rest) return std::nullopt;
  first.end_here();
  auto report = first.result(file_name);
  report.rows.insert(report.rows.end(), std::make_move_iterator(rest->rows.begin()),
                     std::make_move_iterator(rest->rows.end()));
  return report;
}

// Steps 1 and 2: streamed, so memory holds the entries, never the document.
ParsedReport parse_report(const fs::path& file, const std::string& file_name) {
  if (const auto why = why_unreadable(file)) throw ImportError("Err01", file_name + " cannot be opened: " + *why);
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ImportError("Err01", file_name + " cannot be opened");
  ReportParse parse(file, file_name);
  std::uint64_t fed = 0;
  if (auto report = parse_in_two_parts(file, file_name, in, parse, fed)) return std::move(*report);
  fed += feed_from(in, parse);
  if (fed == 0) throw ImportError("Err01", file_name + " is empty");
  parse.finish();
  if (in.bad()) throw ImportError("Err01", file_name + ": cannot be read to its end");
  return parse.result(file_name);
}

void require_amounts(const core::RawTable& raw, const std::string& file_name) {
  if (raw.rows.empty()) throw ImportError("Err03", file_name + " holds no entry");
  if (std::none_of(raw.rows.begin(), raw.rows.end(),
                   [](const Row& row) { return std::holds_alternative<double>(row[VAL]); }))
    throw ImportError("Err03", file_name + ": no entry has an amount");
}

void read_dates(core::RawTable& raw, const std::string& file_name) {
  for (std::size_t i = 0; i < raw.rows.size(); ++i) {
    for (const std::size_t column : {TIME1, TIME2}) {
      core::Cell& cell = raw.rows[i][column];
      const auto* text = std::get_if<std::string>(&cell);
      if (!text) continue;
      const auto date = parse_date(*text);
      if (!date)
        throw ImportError("Err04", file_name + ": entry " + std::to_string(i + 1) + ": " +
                                       (column == TIME1 ? "BookgDt/Dt" : "ValDt/Dt") + " \"" + *text +
                                       "\" is not a date in the form year-month-day");
      cell = std::chrono::sys_seconds(*date);
    }
  }
}

std::optional<sys_days> date_of(const core::Cell& cell) {
  if (const auto* time = std::get_if<std::chrono::sys_seconds>(&cell))
    return std::chrono::floor<std::chrono::days>(*time);
  return std::nullopt;
}

std::string_view text_or_undefined(const core::Cell& cell) {
  const auto* text = std::get_if<std::string>(&cell);
  return text ? std::string_view(*text) : UNDEFINED_CODE;
}

std::string_view kind_of(const Row& row, bool is_german) {
  const auto* domain = std::get_if<std::string>(&row[DMNCD]);
  const auto* family = std::get_if<std::string>(&row[FMLYCD]);
  const auto* sub_family = std::get_if<std::string>(&row[SUBFMLYCD]);
  if (!domain || !family || !sub_family) return UNDEFINED_CODE;
  for (const auto& kind : BOOKING_KINDS) {
    if (kind.domain == *domain && kind.family == *family && kind.sub_family == *sub_family)
      return is_german ? kind.german : kind.english;
  }
  return UNDEFINED_CODE;
}

std::string booking_text(const Row& row) {
  constexpr std::string_view SEPARATOR = " || ";
  const auto debtor = text_or_undefined(row[DBTR]);
  const auto creditor = text_or_undefined(row[CRDT]);
  const auto remittance = text_or_undefined(row[RMMTNCETEXT]);
  std::string text;
  text.reserve(debtor.size() + creditor.size() + remittance.size() + 2 * SEPARATOR.size());
  text.append(debtor).append(SEPARATOR).append(creditor).append(SEPARATOR).append(remittance);
  return text;
}

sys_days first_of_month(sys_days day) {
  const std::chrono::year_month_day date(day);
  return sys_days(date.year() / date.month() / 1);
}

// Steps 4.2 to 4.6: a missing text or an unknown code triple becomes "Undefined Code". The rows
// are put in order before the bookings are made, so the sort moves pairs, not bookings.
core::TransactionTable bookings(const core::RawTable& raw, bool is_german) {
  std::vector<std::pair<sys_days, std::size_t>> order;  // booking date and row of each booking
  order.reserve(raw.rows.size());
  for (std::size_t i = 0; i < raw.rows.size(); ++i) {
    const auto time1 = date_of(raw.rows[i][TIME1]);
    const auto time2 = date_of(raw.rows[i][TIME2]);
    if (time1 || time2) order.emplace_back(time1 ? *time1 : *time2, i);
  }
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  core::TransactionTable table;
  table.reserve(order.size());
  for (const auto& [time1, i] : order) {
    const Row& row = raw.rows[i];
    core::Booking& booking = table.emplace_back();
    booking.time1 = time1;
    booking.time2 = date_of(row[TIME2]);
    booking.month = first_of_month(time1);
    booking.act = std::string(kind_of(row, is_german));
    booking.text = booking_text(row);
    if (const auto* amount = std::get_if<double>(&row[VAL])) booking.val = *amount;
  }
  return table;
}

bool in_german(const core::DictLanguage& dictionary) {
  return core::text(core::section(dictionary, "DataFile_Handler_vars"), "lang_used", 0) == "German";
}

std::vector<std::string> raw_header(bool is_german) {
  const auto& names = is_german ? RAW_HEADER_GERMAN : RAW_HEADER_ENGLISH;
  return {names.begin(), names.end()};
}

}  // namespace

CamtReport read_camt_entries(const std::filesystem::path& file, const core::DictLanguage& dictionary) {
  const std::string file_name = file.filename().string();
  auto parsed = parse_report(file, file_name);
  CamtReport report;
  report.account_id = std::move(parsed.account_id);
  report.raw.columns.assign(RAW_COLUMNS.begin(), RAW_COLUMNS.end());
  report.raw.rows = std::move(parsed.rows);
  report.raw_header = raw_header(in_german(dictionary));
  require_amounts(report.raw, file_name);
  read_dates(report.raw, file_name);
  return report;
}

core::TransactionTable camt_bookings(const core::RawTable& raw, const core::DictLanguage& dictionary) {
  return bookings(raw, in_german(dictionary));
}

CamtReport read_camt_report(const std::filesystem::path& file, const core::DictLanguage& dictionary) {
  auto report = read_camt_entries(file, dictionary);
  report.table = camt_bookings(report.raw, dictionary);
  return report;
}

}  // namespace zuna::importer
