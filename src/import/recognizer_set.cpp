/*
 * Supplies the descriptions by which bank exports are recognized and brought into a common table
 * layout, either from constants in the code or from a JSON file in the user's data directory. load
 * tries the file, from_json checks it field by field, and the first violation throws
 * RecognizerFileError, upon which load takes the built-in set as a whole instead. The readers
 * depend on order, since the version and the header widths found first bound what later fields may
 * hold. to_json is the way back and has to stay matched with the readers: file_version picks the
 * version whose field lists admit what gets written.
 */
#include "import/recognizer_set.hpp"

#include <algorithm>
#include <array>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

namespace zuna::importer {
namespace {

using Json = nlohmann::ordered_json;
using Names = std::vector<std::string>;
using Positions = std::vector<std::size_t>;

// Sets what the built-in variants share; anything not set here keeps the defaults of
// ReadingVariant until the caller changes it. The type for two-digit years is copied before
// result_type is moved into its member, because a string that was moved from has no dependable
// content. Callers overwrite it where the two year lengths need different types, and replace
// date_columns where the dates are not in columns 0 and 1.
ReadingVariant variant(std::string name, std::string result_type, Names signature) {
  ReadingVariant v;
  v.name = std::move(name);
  v.date_columns = {0, 1};
  v.signature = std::move(signature);
  v.result_type_two_digit_year = result_type;
  v.result_type = std::move(result_type);
  return v;
}

// The join and drop flags follow from whether their lists are empty, so a built-in entry cannot
// carry a flag that contradicts its list; each is taken before the list is moved away. Positions
// in join and drop count in the header, those in order count in what remains once the joined
// column was appended and the dropped ones were removed.
ImportInfo info(Names header, Positions join, Positions drop, Positions order, bool credit = false) {
  ImportInfo i;
  i.raw_header = std::move(header);
  i.join = !join.empty();
  i.join_columns = std::move(join);
  i.drop = !drop.empty();
  i.drop_columns = std::move(drop);
  i.new_order = std::move(order);
  i.account_subtype = credit ? "credit" : "giro";
  i.plot_info = credit ? "normal" : "complete";
  return i;
}

// Kept in order of name: from_json sorts a version 1 file by name, so file_version answers 2 for a
// set in another order, and a bank inserted out of place would change the version to_json writes.
// These entries do not pass the checks of variant_from, so their positions have to be kept in
// range by hand.
std::vector<Recognizer> builtin_recognizers() {
  using enum FixupStep;
  std::vector<Recognizer> all;

  auto apobank = variant("one", "apobank_giro",
                         {"Buchungsdatum", "Valutadatum", "Buchungstext", "Währung", "Gutschrift", "Belastung",
                          "Saldo in EUR"});
  apobank.skip_line_numbers = {1};
  apobank.footer_lines = 1;
  apobank.fixup_steps = {split_booking_text, amount_from_credit_debit};
  all.push_back({"apobank", {apobank}});

  auto comdi_giro = variant("current account", "comdi_giro",
                            {"Buchungstag", "Wertstellung (Valuta)", "Vorgang", "Buchungstext", "Umsatz in EUR"});
  comdi_giro.skip_leading_lines = 4;
  comdi_giro.footer_lines = 2;
  comdi_giro.drop_column = 5;
  comdi_giro.fixup_steps = {amount_from_text};
  // Starts as a copy, so the skipped lines, the footer and drop_column of the current account hold
  // for the credit card too, and a change to them above changes both. The fix-up steps and both
  // result types must be replaced, or a credit card export would be reported as comdi_giro.
  auto comdi_credit = comdi_giro;
  comdi_credit.name = "credit card";
  comdi_credit.signature = {"Buchungstag", "Umsatztag", "Vorgang", "Referenz", "Buchungstext", "Unnamed: 6"};
  // The signature is what is left of seven written columns after drop_column 5, which is why
  // "Unnamed: 6" stands at position 5. The second reading starts from all seven again and drops 6
  // instead. That leaves six columns with the amount at position 5, as the raw header of
  // comdi_credit has it.
  comdi_credit.reread = Reread{6, {0, 1}, 0};
  comdi_credit.fixup_steps = {prefix_reference};
  comdi_credit.result_type = comdi_credit.result_type_two_digit_year = "comdi_credit";
  all.push_back({"comdirect", {comdi_giro, comdi_credit}});

  auto commerz = variant("one", "commerz_giro",
                         {"Buchungstag", "Wertstellung", "Umsatzart", "Buchungstext", "Betrag", "Währung",
                          "Auftraggeberkonto", "Bankleitzahl Auftraggeberkonto", "IBAN Auftraggeberkonto",
                          "Kategorie"});
  commerz.encoding = Encoding::Utf8;
  all.push_back({"commerzbank", {commerz}});

  auto consors = variant("one", "consors_giro",
                         {"Buchung", "Valuta", "Sender / Empfänger", "IBAN / Konto-Nr.", "BIC / BLZ", "Buchungstext",
                          "Verwendungszweck", "Kategorie", "Stichwörter", "Umsatz geteilt", "Betrag in EUR"});
  consors.footer_lines = 3;
  all.push_back({"consorsbank", {consors}});

  auto dkb_giro = variant("current account", "dkb_giro",
                          {"Buchungstag", "Wertstellung", "Buchungstext", "Auftraggeber / Begünstigter",
                           "Verwendungszweck", "Kontonummer", "BLZ", "Betrag (EUR)", "Gläubiger-ID",
                           "Mandatsreferenz", "Kundenreferenz", "Unnamed: 11"});
  dkb_giro.skip_leading_lines = 6;
  auto dkb_credit = dkb_giro;
  dkb_credit.name = "credit card";
  dkb_credit.signature = {"Umsatz abgerechnet und nicht im Saldo enthalten", "Wertstellung", "Belegdatum",
                          "Beschreibung", "Betrag (EUR)", "Ursprünglicher Betrag", "Unnamed: 6"};
  // There is no drop_column here, so the first reading has the seven columns of the signature and
  // the second loses the last of them. Its dates are Wertstellung and Belegdatum at 1 and 2, not
  // the 0 and 1 taken over from the current account, and the check column moves to 1 because it
  // must be one of them.
  dkb_credit.reread = Reread{6, {1, 2}, 1};
  dkb_credit.result_type = dkb_credit.result_type_two_digit_year = "dkb_credit";
  all.push_back({"deutschekreditbank", {dkb_giro, dkb_credit}});

  auto fidor = variant("one", "fidorbank_giro", {"Datum", "Beschreibung", "Beschreibung2", "Wert"});
  fidor.encoding = Encoding::Utf8;
  // The export has a single date, so the two date columns set by variant must be replaced:
  // position 1 is Beschreibung. Valutadatum and Vorgang, which the raw header of fidorbank_giro
  // lists after these four columns, come from the fix-up steps.
  fidor.date_columns = {0};
  fidor.fixup_steps = {copy_booking_date, act_before_space};
  all.push_back({"fidorbank", {fidor}});

  auto fyrst = variant("one", "fyrst_business",
                       {"Buchungsdatum", "Wertstellung", "Umsatzart", "Buchungsdetails", "Auftraggeber", "Empfänger",
                        "Betrag (€)", "Saldo (€)"});
  fyrst.encoding = Encoding::Windows1250;
  fyrst.skip_leading_lines = 1;
  fyrst.header_marker = "gebuchte Umsätze;";
  // The signature has eight names at positions 0 to 7, so 8 is the ninth and last column of the
  // header as written. As it lies behind the others, dropping it shifts none of them, and column 6
  // of the converter is "Betrag (€)" before and after.
  fyrst.drop_column = 8;
  fyrst.amount_converter = AmountConverter{6, " €"};
  all.push_back({"fyrstbusiness", {fyrst}});

  auto hypo = variant("one", "hypobank_giro",
                      {"Kontonummer", "Buchungsdatum", "Valuta", "Empfaenger 1", "Empfaenger 2", "Verwendungszweck",
                       "Betrag", "Waehrung"});
  hypo.encoding = Encoding::Utf16Le;
  // Column 0 is the account number, so the dates are at 1 and 2. The check column has to move with
  // them, since it must be one of the date columns.
  hypo.date_columns = {1, 2};
  hypo.check_column = 1;
  // The signature spells the headers as the bank does, "Empfaenger 1" and "Waehrung". The raw
  // header of hypobank_giro has the umlauts, so the two lists differ on purpose and must not be
  // made equal.
  hypo.fixup_steps = {rename_umlaut_headers, act_before_slash};
  all.push_back({"hypovereinsbank", {hypo}});

  auto sparkasse = variant("one", "sparka_capy",
                           {"Auftragskonto", "Buchungstag", "Valutadatum", "Buchungstext", "Verwendungszweck",
                            "Beguenstigter/Zahlungspflichtiger", "Kontonummer", "BLZ", "Betrag", "Waehrung", "Info"});
  // Neither sparka_capy nor sparka_lowy has an import info of its own. Both contain "sparka",
  // which the result mapping in builtin ties to sparka_giro; a renamed type has to keep that part.
  // The standform1 types below work the same way.
  sparkasse.result_type_two_digit_year = "sparka_lowy";
  sparkasse.date_columns = {1, 2};
  sparkasse.check_column = 1;
  sparkasse.fixup_steps = {rename_umlaut_headers};
  all.push_back({"sparkasse", {sparkasse}});

  auto standard1 = variant("one", "standform1_capy",
                           {"Buchungstag", "Valuta", "Auftraggeber/Zahlungsempfänger", "Empfänger/Zahlungspflichtiger",
                            "Konto-Nr.", "IBAN", "BLZ", "BIC", "Vorgang/Verwendungszweck", "Kundenreferenz", "Währung",
                            "Umsatz", " "});
  standard1.result_type_two_digit_year = "standform1_lowy";
  standard1.skip_leading_lines = 12;
  standard1.footer_lines = 3;
  standard1.fixup_steps = {act_from_first_line, negate_debits};
  all.push_back({"standardbank_format1", {standard1}});

  auto standard2 = variant("one", "standform2",
                           {"Buchungstag", "Wert", "Umsatzart", "Begünstigter / Auftraggeber", "Verwendungszweck",
                            "IBAN", "BIC", "Kundenreferenz", "Mandatsreferenz ", "Gläubiger ID", "Fremde Gebühren",
                            "Betrag", "Abweichender Empfänger", "Anzahl der Aufträge", "Anzahl der Schecks", "Soll",
                            "Haben", "Währung"});
  standard2.skip_leading_lines = 4;
  standard2.footer_lines = 1;
  standard2.fixup_steps = {amount_from_debit_or_credit};
  all.push_back({"standardbank_format2", {standard2}});
  return all;
}

// Keyed by the types the result mapping yields, so there is sparka_giro but no sparka_capy.
// raw_header names the columns as they stand after the fix-up steps, which is why it can be longer
// than the signature of the variant or spell a name differently. A joined column gets the position
// after the last one of raw_header.
std::map<std::string, ImportInfo> builtin_import_infos() {
  std::map<std::string, ImportInfo> all;
  // Nine columns against seven in the signature: the last two come from the fix-up steps. Nothing
  // is joined. Without 3, 4, 5 and 6 there remain 0, 1, 2, 7 and 8, and the order {0, 1, 3, 2, 4}
  // swaps the middle pair so that Vorgang precedes Buchungstext.
  all["apobank_giro"] = info({"Buchungsdatum", "Valutadatum", "Buchungstext", "Währung", "Gutschrift", "Belastung",
                              "Saldo in EUR", "Vorgang", "Umsatz in EUR"},
                             {}, {3, 4, 5, 6}, {0, 1, 3, 2, 4});
  all["comdi_giro"] =
      info({"Buchungstag", "Wertstellung (Valuta)", "Vorgang", "Buchungstext", "Umsatz in EUR"}, {}, {}, {});
  all["comdi_credit"] = info({"Buchungstag", "Umsatztag", "Vorgang", "Referenz", "Buchungstext", "Umsatz in EUR"},
                             {3, 4}, {3}, {0, 1, 2, 3, 4}, true);
  // Ten columns, with 3 and 9 joined into an eleventh at position 10. Dropping 3, 5, 6, 7, 8 and 9
  // leaves 0, 1, 2, 4 and 10, now numbered 0 to 4. The order {0, 1, 2, 4, 3} then puts the joined
  // text before the amount: two dates, kind of booking, text, amount.
  all["commerz_giro"] = info({"Buchungstag", "Wertstellung", "Umsatzart", "Buchungstext", "Betrag", "Währung",
                              "Auftraggeberkonto", "Bankleitzahl Auftraggeberkonto", "IBAN Auftraggeberkonto",
                              "Kategorie"},
                             {3, 9}, {3, 5, 6, 7, 8, 9}, {0, 1, 2, 4, 3});
  all["consors_giro"] = info({"Buchung", "Valuta", "Sender / Empfänger", "IBAN / Konto-Nr.", "BIC / BLZ",
                              "Buchungstext", "Verwendungszweck", "Kategorie", "Stichwörter", "Umsatz geteilt",
                              "Betrag in EUR"},
                             {2, 6, 7}, {2, 3, 4, 6, 7, 8, 9}, {0, 1, 2, 4, 3});
  all["dkb_giro"] = info({"Buchungstag", "Wertstellung", "Buchungstext", "Auftraggeber / Begünstigter",
                          "Verwendungszweck", "Kontonummer", "BLZ", "Betrag (EUR)", "Gläubiger-ID", "Mandatsreferenz",
                          "Kundenreferenz", "Unnamed: 11"},
                         {3, 4, 5}, {3, 4, 5, 6, 8, 9, 10, 11}, {0, 1, 2, 4, 3});
  // Six columns less 0 and 5 leave four that are already in order: two dates, text, amount. The
  // layout has no kind of booking, unlike the five columns of the current accounts.
  all["dkb_credit"] = info({"Umsatz abgerechnet und nicht im Saldo enthalten", "Wertstellung", "Belegdatum",
                            "Beschreibung", "Betrag (EUR)", "Ursprünglicher Betrag"},
                           {}, {0, 5}, {0, 1, 2, 3}, true);
  // This order is no plain swap and shows how new_order reads: each number says where a column
  // comes from. After the join and the drop there are Datum, Wert, Valutadatum, Vorgang and the
  // joined text; {0, 2, 3, 4, 1} gives Datum, Valutadatum, Vorgang, text, Wert.
  all["fidorbank_giro"] = info({"Datum", "Beschreibung", "Beschreibung2", "Wert", "Valutadatum", "Vorgang"}, {1, 2},
                               {1, 2}, {0, 2, 3, 4, 1});
  all["fyrst_business"] = info({"Buchungsdatum", "Wertstellung", "Umsatzart", "Buchungsdetails", "Auftraggeber",
                                "Empfänger", "Betrag (€)", "Saldo (€)"},
                               {3, 4, 5}, {3, 4, 5, 7}, {0, 1, 2, 4, 3});
  all["hypobank_giro"] = info({"Kontonummer", "Buchungsdatum", "Valuta", "Empfänger 1", "Empfänger 2",
                               "Verwendungszweck", "Betrag", "Währung", "Vorgang"},
                              {3, 4, 5}, {0, 3, 4, 5, 7}, {0, 1, 3, 4, 2});
  all["sparka_giro"] = info({"Auftragskonto", "Buchungstag", "Valutadatum", "Buchungstext", "Verwendungszweck",
                             "Begünstigter/Zahlungspflichtiger", "Kontonummer", "BLZ", "Betrag", "Währung", "Info"},
                            {4, 5, 6}, {0, 4, 5, 6, 7, 9, 10}, {0, 1, 2, 4, 3});
  all["standform1_giro"] = info({"Buchungstag", "Valuta", "Auftraggeber/Zahlungsempfänger",
                                 "Empfänger/Zahlungspflichtiger", "Konto-Nr.", "IBAN", "BLZ", "BIC",
                                 "Vorgang/Verwendungszweck", "Kundenreferenz", "Währung", "Umsatz", "Soll/Haben",
                                 "Vorgang"},
                                {3, 8, 9}, {2, 3, 4, 5, 6, 7, 8, 9, 10, 12}, {0, 1, 3, 4, 2});
  // Nineteen columns and the joined one at 19. Dropping 3 to 17 leaves 0, 1, 2, 18 and 19. The
  // amount is taken from "Umsatz in EUR" at 18, which is not in the signature but comes from the
  // fix-up step, so Betrag, Soll and Haben can all go.
  all["standform2_giro"] = info({"Buchungstag", "Wert", "Umsatzart", "Begünstigter / Auftraggeber", "Verwendungszweck",
                                 "IBAN", "BIC", "Kundenreferenz", "Mandatsreferenz ", "Gläubiger ID", "Fremde Gebühren",
                                 "Betrag", "Abweichender Empfänger", "Anzahl der Aufträge", "Anzahl der Schecks",
                                 "Soll", "Haben", "Währung", "Umsatz in EUR"},
                                {3, 4, 5, 7}, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}, {0, 1, 2, 4, 3});
  return all;
}

// Also names types that no variant yields itself, such as noris_giro or Volksbank_giro: these come
// from the bank refinements and have a name here but no import info under their own key.
// account_types is drawn from this map, so a type without a name does not appear in it.
std::map<std::string, std::string> builtin_full_names() {
  return {
      {"apobank_giro", "Apobank Girokonto"},
      {"comdi_giro", "Comdirect Girokonto"},
      {"comdi_credit", "Comdirect Kreditkarte"},
      {"commerz_giro", "Commerzbank Girokonto"},
      {"consors_giro", "Consorsbank Girokonto"},
      {"deutsche_giro", "Deutsche Bank Girokonto"},
      {"dkb_giro", "DKB Girokonto"},
      {"dkb_credit", "DKB Kreditkarte"},
      {"fidorbank_giro", "Fidorbank Girokonto"},
      {"fyrst_business", "Fyrst Geschäftskonto"},
      {"Genossenschaft_giro", "Genossenschaftsbank Girokonto"},
      {"hypobank_giro", "Hypovereinsbank Girokonto"},
      {"MLP Banking_giro", "MLP Banking Girokonto"},
      {"noris_giro", "Norisbank Girokonto"},
      {"sparka_giro", "Sparkasse Girokonto"},
      {"Triodos Bank_giro", "Triodos Girokonto"},
      {"Volksbank_giro", "Volksbank Girokonto"},
      {"unknown_account", "Unknown bank account"},
  };
}

// A recognizer file is checked field by field so that nothing unknown slips through.

[[noreturn]] void reject(const std::string& where, const std::string& why) {
  // The field checks fail through here, which leaves load a single exception type to catch. As the
  // function is marked noreturn, functions such as encoding_from can end on it without returning a
  // value.
  throw RecognizerFileError("recognizer file, " + where + ": " + why);
}

// A misspelt optional field would otherwise pass as an absent one and silently leave its default
// in force. The type is tested first because callers go on to look up fields in the object.
void only_fields(const Json& object, const std::string& where, std::initializer_list<std::string_view> allowed) {
  if (!object.is_object()) reject(where, "is not an object");
  for (const auto& [key, value] : object.items()) {
    if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) reject(where, "unknown field \"" + key + "\"");
  }
}

// Version 2 fields are unknown fields in a version 1 file.
void only_fields(const Json& object, const std::string& where, std::initializer_list<std::string_view> allowed,
                 int version, std::initializer_list<std::string_view> allowed_from_v2) {
  if (!object.is_object()) reject(where, "is not an object");
  for (const auto& [key, value] : object.items()) {
    // A version 1 file is held to the first list alone: "separator" is refused there and accepted
    // from version 2 on.
    const bool known = std::find(allowed.begin(), allowed.end(), key) != allowed.end() ||
                       (version >= 2 && std::find(allowed_from_v2.begin(), allowed_from_v2.end(), key) !=
                                            allowed_from_v2.end());
    if (!known) reject(where, "unknown field \"" + key + "\"" + (version < 2 ? " for version 1" : ""));
  }
}

// Returns a reference into the parsed document, not a copy, so it is valid only as long as the
// document is. from_json keeps the root alive until it returns.
const Json& field(const Json& object, const std::string& where, const char* name) {
  const auto found = object.find(name);
  if (found == object.end()) reject(where, std::string("lacks \"") + name + "\"");
  return *found;
}

// The type is tested before get, here and in the next functions, because get would throw the JSON
// library's own exception on a mismatch, and load catches only RecognizerFileError.
std::string text(const Json& value, const std::string& where) {
  if (!value.is_string()) reject(where, "is not a text");
  return value.get<std::string>();
}

// The parser keeps whole numbers without a minus sign as unsigned, so -1 and 3.0 are both refused.
// So is a number beyond 64 bits, which is parsed as floating point.
std::size_t count(const Json& value, const std::string& where) {
  if (!value.is_number_unsigned()) reject(where, "is not a non-negative whole number");
  return value.get<std::size_t>();
}

bool flag(const Json& value, const std::string& where) {
  if (!value.is_boolean()) reject(where, "is not true or false");
  return value.get<bool>();
}

// An empty list passes; variant_from refuses it for the signature itself.
Names texts(const Json& value, const std::string& where) {
  if (!value.is_array()) reject(where, "is not a list");
  Names out;
  for (const auto& item : value) out.push_back(text(item, where));
  return out;
}

// The limit is exclusive: with a width of 8, position 7 passes and 8 is refused. An empty list,
// repeated positions and any order pass too, so a caller to whom these matter has to deal with
// them.
Positions positions(const Json& value, const std::string& where, std::size_t limit) {
  if (!value.is_array()) reject(where, "is not a list");
  Positions out;
  for (const auto& item : value) {
    const std::size_t position = count(item, where);
    if (position >= limit) reject(where, "position " + std::to_string(position) + " is out of range");
    out.push_back(position);
  }
  return out;
}

// With a limit of 0 no position passes. That is how a second reading that leaves no columns fails,
// at its check column.
std::size_t position(const Json& value, const std::string& where, std::size_t limit) {
  const std::size_t at = count(value, where);
  if (at >= limit) reject(where, "position " + std::to_string(at) + " is out of range");
  return at;
}

// Serves both directions, reading and writing. An Encoding added to the enum needs a row here:
// without one encoding_name returns an empty name, which encoding_from would refuse when the file
// is read again.
constexpr std::array<std::pair<Encoding, std::string_view>, 4> ENCODING_NAMES{{
    {Encoding::Iso8859_15, "ISO-8859-15"},
    {Encoding::Utf8, "UTF-8"},
    {Encoding::Utf16Le, "UTF-16LE"},
    {Encoding::Windows1250, "Windows-1250"},
}};

Encoding encoding_from(const Json& value, const std::string& where) {
  const std::string name = text(value, where);
  for (const auto& [encoding, known] : ENCODING_NAMES) {
    if (known == name) return encoding;
  }
  reject(where, "unknown encoding \"" + name + "\"");
}

std::string_view encoding_name(Encoding encoding) {
  for (const auto& [known, name] : ENCODING_NAMES) {
    if (known == encoding) return name;
  }
  return {};
}

// An empty list of date columns fails here as well, since nothing can be found in it. Each reading
// therefore has at least one date column.
void check_dates(const Positions& dates, std::size_t check, const std::string& where) {
  if (std::find(dates.begin(), dates.end(), check) == dates.end()) reject(where, "check column is no date column");
}

char separator_from(const Json& value, const std::string& where) {
  const std::string sign = text(value, where);
  // Compares the whole text, so an empty one or ";;" is refused and front below has exactly one
  // character to return.
  if (sign != ";" && sign != ",") reject(where, "is neither \";\" nor \",\"");
  return sign.front();
}

NumberNotation notation_from(const Json& value, const std::string& where) {
  const std::string name = text(value, where);
  if (name == "german") return NumberNotation::German;
  if (name == "decimal_point") return NumberNotation::DecimalPoint;
  reject(where, "is neither \"german\" nor \"decimal_point\"");
}

// The names must match those in notation_from letter for letter, or a written file could not be
// read back. The switch has no default, so a compiler can warn when a new enumerator has no case.
std::string_view notation_name(NumberNotation notation) {
  switch (notation) {
    case NumberNotation::German: return "german";
    case NumberNotation::DecimalPoint: return "decimal_point";
  }
  throw std::logic_error("unknown NumberNotation");
}

DateFormat date_format_from(const Json& value, const std::string& where) {
  const std::string name = text(value, where);
  if (name == "day_first") return DateFormat::DayFirst;
  if (name == "iso") return DateFormat::Iso;
  reject(where, "is neither \"day_first\" nor \"iso\"");
}

// Paired with date_format_from in the same way as the two notation functions.
std::string_view date_format_name(DateFormat format) {
  switch (format) {
    case DateFormat::DayFirst: return "day_first";
    case DateFormat::Iso: return "iso";
  }
  throw std::logic_error("unknown DateFormat");
}

// Does not look at the version itself: in a version 1 file only_fields has already refused these
// names, so it must run first. Each lookup is guarded by contains, because operator[] on a
// constant object must not be given an absent key. A field that is absent keeps the default of
// ReadingVariant. amount_columns is read by the caller, as it needs the width of the signature.
void read_v2_variant_fields(const Json& object, const std::string& where, ReadingVariant& v) {
  if (object.contains("fallback_encoding"))
    v.fallback_encoding = encoding_from(object["fallback_encoding"], where + ".fallback_encoding");
  if (object.contains("separator")) v.separator = separator_from(object["separator"], where + ".separator");
  if (object.contains("header_prefix")) {
    v.header_prefix = text(object["header_prefix"], where + ".header_prefix");
    // Any line starts with an empty text, so an empty prefix could not single out the header.
    if (v.header_prefix->empty()) reject(where + ".header_prefix", "is empty");
  }
  if (object.contains("headerless")) v.headerless = flag(object["headerless"], where + ".headerless");
  if (object.contains("table_ends_at_empty_record"))
    v.table_ends_at_empty_record = flag(object["table_ends_at_empty_record"], where + ".table_ends_at_empty_record");
  if (object.contains("number_notation"))
    v.number_notation = notation_from(object["number_notation"], where + ".number_notation");
  if (object.contains("date_format")) v.date_format = date_format_from(object["date_format"], where + ".date_format");
}

// The order of reading matters from the signature on: its size bounds the column positions, and
// drop_column decides how wide the table of a second reading is. Fields fetched through field are
// required, those behind contains are optional.
ReadingVariant variant_from(const Json& object, const std::string& where, int version) {
  only_fields(object, where,
              {"name", "encoding", "skip_leading_lines", "skip_line_numbers", "header_marker", "footer_lines",
               "drop_column", "date_columns", "check_column", "amount_converter", "signature", "reread",
               "fixup_steps", "result_type", "result_type_two_digit_year"},
              version,
              {"fallback_encoding", "separator", "header_prefix", "headerless", "table_ends_at_empty_record",
               "number_notation", "date_format", "amount_columns"});
  ReadingVariant v;
  v.name = text(field(object, where, "name"), where + ".name");
  v.encoding = encoding_from(field(object, where, "encoding"), where + ".encoding");
  read_v2_variant_fields(object, where, v);
  v.skip_leading_lines = count(field(object, where, "skip_leading_lines"), where + ".skip_leading_lines");
  // Line numbers are not columns, so the limit is the largest value of the type and in effect no
  // limit.
  v.skip_line_numbers = positions(field(object, where, "skip_line_numbers"), where + ".skip_line_numbers",
                                  static_cast<std::size_t>(-1));
  if (object.contains("header_marker")) v.header_marker = text(object["header_marker"], where + ".header_marker");
  v.footer_lines = count(field(object, where, "footer_lines"), where + ".footer_lines");
  v.signature = texts(field(object, where, "signature"), where + ".signature");
  // For fyrstbusiness this is 8: columns of the table run from 0 to 7, while drop_column may be up
  // to 8.
  const std::size_t width = v.signature.size();
  if (width == 0) reject(where + ".signature", "is empty");
  // The dropped position counts in the header as written, one column wider than the signature.
  if (object.contains("drop_column")) v.drop_column = position(object["drop_column"], where + ".drop_column", width + 1);
  v.date_columns = positions(field(object, where, "date_columns"), where + ".date_columns", width);
  if (object.contains("amount_columns"))
    v.amount_columns = positions(object["amount_columns"], where + ".amount_columns", width);
  // Read after date_columns, since check_dates compares the two.
  v.check_column = position(field(object, where, "check_column"), where + ".check_column", width);
  check_dates(v.date_columns, v.check_column, where);
  if (object.contains("amount_converter")) {
    const Json& converter = object["amount_converter"];
    const std::string at = where + ".amount_converter";
    only_fields(converter, at, {"column", "remove"});
    v.amount_converter = AmountConverter{position(field(converter, at, "column"), at + ".column", width),
                                         text(field(converter, at, "remove"), at + ".remove")};
  }
  if (object.contains("reread")) {
    const Json& again = object["reread"];
    const std::string at = where + ".reread";
    only_fields(again, at, {"drop_column", "date_columns", "check_column"});
    // The second reading starts from the header as written, not from what the first one left. For
    // the credit card of comdirect that is 6 names plus the dropped column, 7, so its drop_column
    // 6 is in range.
    const std::size_t written = width + (v.drop_column ? 1 : 0);
    Reread r;
    if (again.contains("drop_column")) r.drop_column = position(again["drop_column"], at + ".drop_column", written);
    // The dates and the check column count after the second drop: 7 written columns less one leave
    // positions 0 to 5.
    const std::size_t read = written - (r.drop_column ? 1 : 0);
    r.date_columns = positions(field(again, at, "date_columns"), at + ".date_columns", read);
    r.check_column = position(field(again, at, "check_column"), at + ".check_column", read);
    check_dates(r.date_columns, r.check_column, at);
    // The converter's column was checked against the first reading only. If the second is
    // narrower, the same position may no longer exist.
    if (v.amount_converter && v.amount_converter->column >= read) reject(at, "leaves no column to convert");
    v.reread = std::move(r);
  }
  const Json& steps = field(object, where, "fixup_steps");
  if (!steps.is_array()) reject(where + ".fixup_steps", "is not a list");
  // Steps are kept in the order of the file, and a step may occur twice. The names come from
  // fixup_step_from_name, whose counterpart fixup_step_name writes them.
  for (const auto& step : steps) {
    const std::string name = text(step, where + ".fixup_steps");
    const auto known = fixup_step_from_name(name);
    if (!known) reject(where + ".fixup_steps", "unknown step \"" + name + "\"");
    v.fixup_steps.push_back(*known);
  }
  // Placed after the fields it compares have been read. A variant without a header line still
  // needs a signature, because the number of its names bounds the positions above.
  if (v.headerless && (v.header_marker || v.header_prefix || v.drop_column || v.reread))
    reject(where, "a variant without a header line has no header marker or prefix, dropped column or second reading");
  v.result_type = text(field(object, where, "result_type"), where + ".result_type");
  v.result_type_two_digit_year =
      text(field(object, where, "result_type_two_digit_year"), where + ".result_type_two_digit_year");
  return v;
}

// An "equals" with an empty text is not the same as none: the first sets the value, the second
// leaves it unset, and to_json_value keeps the two apart.
PendingRule pending_from(const Json& object, const std::string& where) {
  only_fields(object, where, {"column", "equals"});
  PendingRule rule;
  rule.column = text(field(object, where, "column"), where + ".column");
  if (object.contains("equals")) rule.equals = text(object["equals"], where + ".equals");
  return rule;
}

ImportInfo info_from(const Json& object, const std::string& where, int version) {
  only_fields(object, where,
              {"raw_header", "join", "join_columns", "drop", "drop_columns", "new_order", "account_subtype",
               "plot_info"},
              version, {"pending"});
  ImportInfo i;
  // Read first, since its size bounds the join and drop positions and its names are what the
  // pending rules are checked against.
  i.raw_header = texts(field(object, where, "raw_header"), where + ".raw_header");
  const std::size_t width = i.raw_header.size();
  i.join = flag(field(object, where, "join"), where + ".join");
  i.join_columns = positions(field(object, where, "join_columns"), where + ".join_columns", width);
  i.drop = flag(field(object, where, "drop"), where + ".drop");
  i.drop_columns = positions(field(object, where, "drop_columns"), where + ".drop_columns", width);
  // A set, so that a position listed twice counts as one dropped column. The positions lie below
  // the width, so the subtraction cannot fall below zero and the joined column cannot be dropped.
  // For consors_giro 11 columns, 1 joined and 7 dropped leave 5, and new_order may use 0 to 4.
  const std::set<std::size_t> dropped(i.drop_columns.begin(), i.drop_columns.end());
  // A join adds the joined column after the others before the drop.
  const std::size_t kept = width + (i.join ? 1 : 0) - dropped.size();
  i.new_order = positions(field(object, where, "new_order"), where + ".new_order", kept);
  i.account_subtype = text(field(object, where, "account_subtype"), where + ".account_subtype");
  i.plot_info = text(field(object, where, "plot_info"), where + ".plot_info");
  if (object.contains("pending")) {
    const Json& rules = object["pending"];
    if (!rules.is_array()) reject(where + ".pending", "is not a list");
    for (const auto& rule : rules) {
      i.pending.push_back(pending_from(rule, where + ".pending"));
      // The name has to match a raw header entry exactly, including spaces and case.
      if (std::find(i.raw_header.begin(), i.raw_header.end(), i.pending.back().column) == i.raw_header.end())
        reject(where + ".pending", "column \"" + i.pending.back().column + "\" is not in the raw header");
    }
  }
  return i;
}

// Reads the entries of result_mapping and the words of a bank refinement, which have the same two
// fields.
ResultMapping mapping_from(const Json& object, const std::string& where) {
  only_fields(object, where, {"contains", "account_type"});
  return {text(field(object, where, "contains"), where + ".contains"),
          text(field(object, where, "account_type"), where + ".account_type")};
}

// The fields of version 2 are written only where they differ from the value uses_only_v1_fields
// tests for. Otherwise a set that file_version labels 1 would contain names that from_json refuses
// in such a file. The other fields are written even when empty, if the reader requires them.
Json to_json_value(const ReadingVariant& v) {
  Json out;
  out["name"] = v.name;
  out["encoding"] = encoding_name(v.encoding);
  if (v.fallback_encoding) out["fallback_encoding"] = encoding_name(*v.fallback_encoding);
  if (v.separator != ';') out["separator"] = std::string(1, v.separator);
  if (v.header_prefix) out["header_prefix"] = *v.header_prefix;
  if (v.headerless) out["headerless"] = true;
  if (v.table_ends_at_empty_record) out["table_ends_at_empty_record"] = true;
  if (v.number_notation != NumberNotation::German) out["number_notation"] = notation_name(v.number_notation);
  if (v.date_format != DateFormat::DayFirst) out["date_format"] = date_format_name(v.date_format);
  if (!v.amount_columns.empty()) out["amount_columns"] = v.amount_columns;
  out["skip_leading_lines"] = v.skip_leading_lines;
  out["skip_line_numbers"] = v.skip_line_numbers;
  if (v.header_marker) out["header_marker"] = *v.header_marker;
  out["footer_lines"] = v.footer_lines;
  if (v.drop_column) out["drop_column"] = *v.drop_column;
  out["date_columns"] = v.date_columns;
  out["check_column"] = v.check_column;
  if (v.amount_converter) {
    out["amount_converter"] = {{"column", v.amount_converter->column}, {"remove", v.amount_converter->remove}};
  }
  out["signature"] = v.signature;
  if (v.reread) {
    Json again;
    if (v.reread->drop_column) again["drop_column"] = *v.reread->drop_column;
    again["date_columns"] = v.reread->date_columns;
    again["check_column"] = v.reread->check_column;
    out["reread"] = again;
  }
  // Created as an array so that a variant without steps writes [] and not null, which variant_from
  // would refuse as no list.
  Json steps = Json::array();
  for (const FixupStep step : v.fixup_steps) steps.push_back(fixup_step_name(step));
  out["fixup_steps"] = steps;
  out["result_type"] = v.result_type;
  out["result_type_two_digit_year"] = v.result_type_two_digit_year;
  return out;
}

Json to_json_value(const ImportInfo& i) {
  Json out;
  out["raw_header"] = i.raw_header;
  out["join"] = i.join;
  out["join_columns"] = i.join_columns;
  out["drop"] = i.drop;
  out["drop_columns"] = i.drop_columns;
  out["new_order"] = i.new_order;
  out["account_subtype"] = i.account_subtype;
  out["plot_info"] = i.plot_info;
  // Left out when there are no rules, because "pending" is unknown to version 1 and file_version
  // counts an empty list as version 1.
  if (!i.pending.empty()) {
    Json rules = Json::array();
    for (const auto& rule : i.pending) {
      Json one{{"column", rule.column}};
      if (rule.equals) one["equals"] = *rule.equals;
      rules.push_back(one);
    }
    out["pending"] = rules;
  }
  return out;
}

Json to_json_value(const ResultMapping& m) { return {{"contains", m.contains}, {"account_type", m.account_type}}; }

int version_of(const Json& value) {
  // 1.0 or "1" is refused: the version must be written as a whole number.
  if (!value.is_number_integer()) reject("version", "is not a whole number");
  const auto version = value.get<long long>();
  // The range is tested on the wide type, before the cast to int could cut a large number down to
  // one that looks supported.
  if (version < RecognizerSet::OLDEST_FILE_VERSION || version > RecognizerSet::NEWEST_FILE_VERSION) {
    reject("version", std::to_string(version) + " is not supported: this ZUNA reads versions " +
                          std::to_string(RecognizerSet::OLDEST_FILE_VERSION) + " to " +
                          std::to_string(RecognizerSet::NEWEST_FILE_VERSION) +
                          "; update ZUNA or fetch the account types again");
  }
  return static_cast<int>(version);
}

// A cell is given either by "column" or by "line" and "field" together. Mixing the two is refused,
// and an empty object fails because it lacks "line".
NameCell name_cell_from(const Json& object, const std::string& where) {
  only_fields(object, where, {"line", "field", "column"});
  NameCell cell;
  if (object.contains("column")) {
    if (object.contains("line") || object.contains("field")) reject(where, "names a column and a line");
    cell.column = text(object["column"], where + ".column");
    return cell;
  }
  // No upper limit can be checked here, as the positions refer to a statement that is not known
  // while the recognizer file is read.
  cell.line = count(field(object, where, "line"), where + ".line");
  cell.field = count(field(object, where, "field"), where + ".field");
  return cell;
}

Json to_json_value(const NameCell& cell) {
  if (cell.column) return {{"column", *cell.column}};
  return {{"line", cell.line}, {"field", cell.field}};
}

// Has to cover the same fields as the version 2 list in variant_from and the conditional writes in
// to_json_value. A new field that is missing from this test would be written under version 1 and
// refused on reading.
bool uses_only_v1_fields(const ReadingVariant& v) {
  return !v.fallback_encoding && v.separator == ';' && !v.header_prefix && !v.headerless &&
         !v.table_ends_at_empty_record && v.number_notation == NumberNotation::German &&
         v.date_format == DateFormat::DayFirst && v.amount_columns.empty();
}

}  // namespace

RecognizerSet RecognizerSet::builtin() {
  RecognizerSet set;
  set.recognizers_ = builtin_recognizers();
  set.import_infos_ = builtin_import_infos();
  set.full_names_ = builtin_full_names();
  // These targets are the keys of the import infos and, for the two standform types, of the
  // refinements below. standform1_lowy contains "standform1", which leads to standform1_giro, and
  // from there the word "Volksbank" leads to Volksbank_giro.
  set.result_mappings_ = {{"sparka", "sparka_giro"}, {"standform1", "standform1_giro"}, {"standform2", "standform2_giro"}};
  // Each entry has an account type, its words with the type each stands for, the type for when
  // none fits, and the cell. The cell is left unset here; a set one would make file_version answer
  // 2.
  set.bank_refinements_ = {
      {"standform1_giro",
       {{"Genossenschaft", "Genossenschaft_giro"},
        {"MLP Banking", "MLP Banking_giro"},
        {"Triodos Bank", "Triodos Bank_giro"},
        {"Volksbank", "Volksbank_giro"}},
       "unknown_account",
       std::nullopt},
      {"standform2_giro",
       {{"norisbank", "noris_giro"}, {"persönliches", "deutsche_giro"}},
       "unknown_account",
       std::nullopt},
  };
  set.unknown_account_ = "unknown_account";
  return set;
}

RecognizerSet RecognizerSet::from_json(std::string_view text_of_file) {
  Json root;
  try {
    // Syntax errors are turned into RecognizerFileError so that callers such as load meet one kind
    // of failure.
    root = Json::parse(text_of_file);
  } catch (const nlohmann::json::exception& error) {
    throw RecognizerFileError(std::string("recognizer file is no JSON document: ") + error.what());
  }
  only_fields(root, "top level",
              {"format", "version", "recognizers", "import_info", "full_names", "result_mapping",
               "bank_refinements", "unknown_account"});
  if (text(field(root, "top level", "format"), "format") != "zuna-recognizers") reject("format", "is not zuna-recognizers");
  // Needed before the sections are read, because the fields allowed in variants, import infos and
  // refinements depend on it.
  const int version = version_of(field(root, "top level", "version"));

  // Filled section by section and returned only at the end, so a failure halfway leaves no partly
  // read set behind.
  RecognizerSet set;
  const Json& recognizers = field(root, "top level", "recognizers");
  if (!recognizers.is_array() || recognizers.empty()) reject("recognizers", "is not a non-empty list");
  for (const auto& object : recognizers) {
    // Until the name is known an error can only say "recognizer"; after that the texts carry the
    // name, to lead to the right entry in a long file.
    only_fields(object, "recognizer", {"name", "variants"});
    Recognizer r;
    r.name = text(field(object, "recognizer", "name"), "recognizer name");
    const std::string where = "recognizer " + r.name;
    const Json& variants = field(object, where, "variants");
    if (!variants.is_array() || variants.empty()) reject(where, "has no variants");
    for (const auto& v : variants) r.variants.push_back(variant_from(v, where, version));
    set.recognizers_.push_back(std::move(r));
  }
  const Json& infos = field(root, "top level", "import_info");
  if (!infos.is_object()) reject("import_info", "is not an object");
  for (const auto& [type, object] : infos.items()) set.import_infos_[type] = info_from(object, "import_info " + type, version);
  const Json& names = field(root, "top level", "full_names");
  if (!names.is_object()) reject("full_names", "is not an object");
  for (const auto& [type, name] : names.items()) set.full_names_[type] = text(name, "full_names " + type);
  const Json& mappings = field(root, "top level", "result_mapping");
  if (!mappings.is_array()) reject("result_mapping", "is not a list");
  for (const auto& m : mappings) set.result_mappings_.push_back(mapping_from(m, "result_mapping"));
  const Json& refinements = field(root, "top level", "bank_refinements");
  if (!refinements.is_array()) reject("bank_refinements", "is not a list");
  for (const auto& object : refinements) {
    only_fields(object, "bank_refinements", {"account_type", "words", "otherwise"}, version, {"cell"});
    BankRefinement b;
    b.account_type = text(field(object, "bank_refinements", "account_type"), "bank_refinements.account_type");
    const Json& words = field(object, "bank_refinements", "words");
    if (!words.is_array()) reject("bank_refinements.words", "is not a list");
    for (const auto& w : words) b.words.push_back(mapping_from(w, "bank_refinements.words"));
    b.otherwise = text(field(object, "bank_refinements", "otherwise"), "bank_refinements.otherwise");
    if (object.contains("cell")) b.cell = name_cell_from(object["cell"], "bank_refinements.cell");
    set.bank_refinements_.push_back(std::move(b));
  }
  set.unknown_account_ = text(field(root, "top level", "unknown_account"), "unknown_account");
  // In version 1 the order of the list carries no meaning and is replaced by the order of names;
  // from version 2 on the order of the file stands. The sort is stable, so recognizers with equal
  // names keep their places.
  if (version == 1) {
    std::stable_sort(set.recognizers_.begin(), set.recognizers_.end(),
                     [](const Recognizer& a, const Recognizer& b) { return a.name < b.name; });
  }
  return set;
}

// Answers the lowest version that can carry the set without loss. A single version 2 field,
// pending rule or refinement cell is enough for 2, and so is a list that is not sorted by name,
// since reading it as version 1 would reorder it. Equal names next to each other count as sorted.
int RecognizerSet::file_version() const {
  const bool sorted = std::is_sorted(recognizers_.begin(), recognizers_.end(),
                                     [](const Recognizer& a, const Recognizer& b) { return a.name < b.name; });
  const bool variants_v1 = std::all_of(recognizers_.begin(), recognizers_.end(), [](const Recognizer& r) {
    return std::all_of(r.variants.begin(), r.variants.end(), uses_only_v1_fields);
  });
  const bool infos_v1 = std::all_of(import_infos_.begin(), import_infos_.end(),
                                    [](const auto& entry) { return entry.second.pending.empty(); });
  const bool refinements_v1 = std::all_of(bank_refinements_.begin(), bank_refinements_.end(),
                                          [](const BankRefinement& b) { return !b.cell; });
  return sorted && variants_v1 && infos_v1 && refinements_v1 ? 1 : 2;
}

// Lists and objects are created as such before they are filled, so an empty section is written as
// [] or {} and not as null, which from_json would refuse. The sections held in maps come out in
// order of their keys, whatever their order was in a file read before.
std::string RecognizerSet::to_json() const {
  Json root;
  root["format"] = "zuna-recognizers";
  root["version"] = file_version();
  Json recognizers = Json::array();
  for (const auto& r : recognizers_) {
    Json variants = Json::array();
    for (const auto& v : r.variants) variants.push_back(to_json_value(v));
    recognizers.push_back({{"name", r.name}, {"variants", variants}});
  }
  root["recognizers"] = recognizers;
  Json infos = Json::object();
  for (const auto& [type, i] : import_infos_) infos[type] = to_json_value(i);
  root["import_info"] = infos;
  Json names = Json::object();
  for (const auto& [type, name] : full_names_) names[type] = name;
  root["full_names"] = names;
  Json mappings = Json::array();
  for (const auto& m : result_mappings_) mappings.push_back(to_json_value(m));
  root["result_mapping"] = mappings;
  Json refinements = Json::array();
  for (const auto& b : bank_refinements_) {
    Json words = Json::array();
    for (const auto& w : b.words) words.push_back(to_json_value(w));
    Json refinement{{"account_type", b.account_type}, {"words", words}, {"otherwise", b.otherwise}};
    // Written only when set, as "cell" is a version 2 field and file_version answers 2 exactly for
    // such a refinement.
    if (b.cell) refinement["cell"] = to_json_value(*b.cell);
    refinements.push_back(refinement);
  }
  root["bank_refinements"] = refinements;
  root["unknown_account"] = unknown_account_;
  // The library throws on text that is not valid UTF-8, so the names in the set have to be UTF-8.
  return root.dump(2) + "\n";
}

// For callers that do not care why a file was turned down: they get the built-in set either way
// and the reason is dropped.
RecognizerSet RecognizerSet::load(const std::filesystem::path& userdata) {
  std::optional<std::string> refused;
  return load(userdata, refused);
}

// There are three outcomes. A file that cannot be opened gives the built-in set and no reason, a
// refused one gives the built-in set and the reason, and a good one gives its own content alone,
// not merged with the built-in set.
RecognizerSet RecognizerSet::load(const std::filesystem::path& userdata, std::optional<std::string>& refused) {
  // Cleared first, so that a reason left in the variable by an earlier call is not taken for one
  // of this call.
  refused.reset();
  std::ifstream in(userdata / "accountident.zuna", std::ios::binary);
  if (!in) return builtin();
  std::ostringstream content;
  // An empty file leaves an empty text, which is no JSON document, so it counts as refused and not
  // as absent.
  content << in.rdbuf();
  try {
    return from_json(content.str());
  } catch (const RecognizerFileError& error) {
    refused = error.what();
    return builtin();
  }
}

// Comes out in the byte order of the map's keys, where capitals precede small letters:
// Genossenschaft_giro stands before apobank_giro. Code that shows the list to people has to sort
// it by itself if it wants another order.
std::vector<std::string> RecognizerSet::account_types() const {
  std::vector<std::string> types;
  for (const auto& [type, name] : full_names_) {
    // The placeholder for an unrecognized bank has a full name too, but it is not a type to choose
    // from. It is compared with the member, since a file may give it another name.
    if (type != unknown_account_) types.push_back(type);
  }
  return types;
}

}  // namespace zuna::importer
