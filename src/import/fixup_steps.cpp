/*
 * Rewrites a raw table in place, one named repair per call. A step name becomes a FixupStep
 * through STEP_NAMES, and apply_fixup_step passes that step to a helper along with the headers it
 * works on. The helpers find their columns by header before they touch a row, then walk the rows
 * by column index. A row that cannot be repaired throws FixupError at once, with earlier rows
 * already rewritten and an added column still in place, so a table must not be used after a throw.
 */
#include "import/fixup_steps.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace zuna::importer {
namespace {

using core::Cell;
using core::Missing;
using core::RawTable;

// Read in both directions, by fixup_step_name and fixup_step_from_name. A new step needs its entry
// here, with the array size raised, and its case in apply_fixup_step; without the entry its name
// is not recognised.
constexpr std::array<std::pair<FixupStep, std::string_view>, 11> STEP_NAMES{{
    {FixupStep::amount_from_text, "amount_from_text"},
    {FixupStep::prefix_reference, "prefix_reference"},
    {FixupStep::split_booking_text, "split_booking_text"},
    {FixupStep::amount_from_credit_debit, "amount_from_credit_debit"},
    {FixupStep::act_from_first_line, "act_from_first_line"},
    {FixupStep::negate_debits, "negate_debits"},
    {FixupStep::amount_from_debit_or_credit, "amount_from_debit_or_credit"},
    {FixupStep::rename_umlaut_headers, "rename_umlaut_headers"},
    {FixupStep::act_before_slash, "act_before_slash"},
    {FixupStep::copy_booking_date, "copy_booking_date"},
    {FixupStep::act_before_space, "act_before_space"},
}};

// Headers must match byte for byte, and the first match wins. The result is an index, which stays
// right when append_column adds columns behind it.
std::size_t column_of(const RawTable& table, std::string_view name) {
  const auto found = std::find(table.columns.begin(), table.columns.end(), name);
  if (found == table.columns.end()) throw FixupError("no column \"" + std::string(name) + "\"");
  return static_cast<std::size_t>(found - table.columns.begin());
}

// Widens the rows together with the header, so that the returned index is valid in each row.
// Growing a row can move its cells, so take references to cells after this call, not before.
std::size_t append_column(RawTable& table, std::string name) {
  table.columns.push_back(std::move(name));
  for (auto& row : table.rows) row.emplace_back(Missing{});
  return table.columns.size() - 1;
}

bool is_missing(const Cell& cell) { return std::holds_alternative<Missing>(cell); }

// An empty cell counts as no text and throws too, so a caller that accepts empty cells has to test
// is_missing first. The reference points into the cell and ends with the next assignment to it.
const std::string& text_of(const Cell& cell, std::string_view column) {
  const auto* text = std::get_if<std::string>(&cell);
  if (text == nullptr) throw FixupError("a value of \"" + std::string(column) + "\" is no text");
  return *text;
}

// Keeps the kind of number: whole 50 gives whole -50, and 12.5 gives -12.5. An empty cell stays
// empty, while text throws.
Cell negated(const Cell& cell) {
  if (const auto* whole = std::get_if<std::int64_t>(&cell)) return -*whole;
  if (const auto* real = std::get_if<double>(&cell)) return -*real;
  if (is_missing(cell)) return cell;
  throw FixupError("a value to negate is no number");
}

std::string as_text(const Cell& cell) {
  if (const auto* text = std::get_if<std::string>(&cell)) return *text;
  if (const auto* whole = std::get_if<std::int64_t>(&cell)) return std::to_string(*whole);
  if (const auto* real = std::get_if<double>(&cell)) {
    char buffer[32];
    // Without a precision, to_chars writes the shortest text that reads back as the same number,
    // so 4711.0 gives "4711" where std::to_string would give "4711.000000". That shortest form
    // fits the 32 bytes.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, *real);
    return std::string(buffer, end);
  }
  throw FixupError("a reference is neither text nor number");
}

// Derives a new text column from the part of a source text before `separator`, all of it if absent.
void act_before(RawTable& table, std::string_view source, std::string_view separator, std::string name) {
  // Looked up before the new column is added, so a missing source column throws with the table
  // unchanged.
  const std::size_t from = column_of(table, source);
  const std::size_t to = append_column(table, std::move(name));
  for (auto& row : table.rows) {
    if (is_missing(row[from])) continue;
    const std::string& text = text_of(row[from], source);
    // With "/" as separator, "Miete/Mai" gives "Miete". If the separator is absent, find returns
    // npos and substr takes the whole text.
    row[to] = text.substr(0, text.find(separator));
  }
}

// Amounts quoted inside comdirect booking texts are German numbers whose "." may group any digits.
double amount_in_quotes(std::string_view quoted) {
  std::string plain;
  for (const char c : quoted) {
    // "1.234,56" turns into "1234.56" and is read as 1234.56.
    if (c == '.') continue;
    plain += c == ',' ? '.' : c;
  }
  double value = 0;
  const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  // The end test turns away trailing characters: "12,50 EUR" throws instead of passing as 12.5.
  if (error != std::errc() || end != plain.data() + plain.size() || plain.empty()) {
    throw FixupError("booking text holds no amount between quotes");
  }
  return value;
}

void amount_from_text(RawTable& table) {
  const std::size_t amount = column_of(table, "Umsatz in EUR");
  const std::size_t text = column_of(table, "Buchungstext");
  // Runs when the whole amount column is empty; a single filled amount leaves the table as it is.
  // After that, each row must hold a quoted amount.
  if (!std::all_of(table.rows.begin(), table.rows.end(),
                   [&](const auto& row) { return is_missing(row[amount]); })) {
    return;
  }
  for (auto& row : table.rows) {
    const std::string booking = text_of(row[text], "Buchungstext");
    const std::size_t first = booking.find('"');
    // Without a first quote the second search is skipped, as npos + 1 would wrap to 0; the one
    // test below then covers both cases.
    const std::size_t second = first == std::string::npos ? first : booking.find('"', first + 1);
    if (second == std::string::npos) throw FixupError("booking text holds no quoted amount");
    row[amount] = amount_in_quotes(std::string_view(booking).substr(first + 1, second - first - 1));
    // The text ends before the first quote: 'Einkauf "1.234,56" EUR' has quotes at 8 and 17, so
    // the amount is the 8 characters between them and 'Einkauf ' remains, with its trailing space.
    row[text] = booking.substr(0, first);
  }
}

// Numbers are turned into text, so 4711 becomes "Ref. 4711". Apply it once per table, since a
// second run would add the prefix again.
void prefix_reference(RawTable& table) {
  const std::size_t reference = column_of(table, "Referenz");
  for (auto& row : table.rows) {
    // An empty reference stays empty rather than becoming a bare "Ref. ".
    if (!is_missing(row[reference])) row[reference] = "Ref. " + as_text(row[reference]);
  }
}

void split_booking_text(RawTable& table) {
  const std::size_t text = column_of(table, "Buchungstext");
  const std::size_t kind = append_column(table, "Vorgang");
  for (auto& row : table.rows) {
    const std::string booking = text_of(row[text], "Buchungstext");
    const std::size_t first = booking.find("; ");
    if (first == std::string::npos) throw FixupError("booking text has no \"; \"");
    const std::size_t second = booking.find("; ", first + 2);
    row[kind] = booking.substr(0, first);
    // "Lastschrift; Miete Mai; Nr. 7" has separators at 11 and 22: the kind is "Lastschrift", the
    // text the 22 - 11 - 2 = 9 characters "Miete Mai", and the third part is dropped. Without a
    // second separator the text runs to the end.
    row[text] = booking.substr(first + 2, second == std::string::npos ? std::string::npos : second - first - 2);
  }
}

// Takes `preferred`, or `fallback` (negated if asked) where `preferred` is empty.
void amount_from_either(RawTable& table, std::string_view preferred, std::string_view fallback,
                        bool negate_fallback, std::string name) {
  const std::size_t first = column_of(table, preferred);
  const std::size_t second = column_of(table, fallback);
  const std::size_t to = append_column(table, std::move(name));
  for (auto& row : table.rows) {
    if (!is_missing(row[first])) {
      row[to] = row[first];
    } else {
      // With negation, an empty "Gutschrift" beside a "Belastung" of 50 gives -50. Where both
      // cells are empty, the new one is empty too.
      row[to] = negate_fallback ? negated(row[second]) : row[second];
    }
  }
}

void negate_debits(RawTable& table) {
  const std::size_t amount = column_of(table, "Umsatz");
  // The header of the sign column is a single space.
  const std::size_t sign = column_of(table, " ");
  for (auto& row : table.rows) {
    const auto* mark = std::get_if<std::string>(&row[sign]);
    // Just the exact mark "S" flips the sign, so 20.5 becomes -20.5; other marks and empty cells
    // leave the amount alone. A second run would flip it back.
    if (mark != nullptr && *mark == "S") row[amount] = negated(row[amount]);
  }
}

void rename_umlaut_headers(RawTable& table) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> RENAMES{{
      {"Empfaenger 1", "Empfänger 1"},
      {"Empfaenger 2", "Empfänger 2"},
      {"Waehrung", "Währung"},
      {"Beguenstigter/Zahlungspflichtiger", "Begünstigter/Zahlungspflichtiger"},
  }};
  for (auto& column : table.columns) {
    for (const auto& [from, to] : RENAMES) {
      // Compares whole headers, and a header that is absent is no error here. No new name is also
      // an old one, so a renamed column cannot match again.
      if (column == from) column = to;
    }
  }
}

void copy_booking_date(RawTable& table) {
  const std::size_t from = column_of(table, "Datum");
  const std::size_t to = append_column(table, "Valutadatum");
  for (auto& row : table.rows) row[to] = row[from];
}

}  // namespace

// The views point at string literals and so stay valid for the whole run. A step without an entry
// gives an empty view.
std::string_view fixup_step_name(FixupStep step) {
  for (const auto& [known, name] : STEP_NAMES) {
    if (known == step) return name;
  }
  return {};
}

std::optional<FixupStep> fixup_step_from_name(std::string_view name) {
  for (const auto& [step, known] : STEP_NAMES) {
    if (known == name) return step;
  }
  return std::nullopt;
}

// There is no default case, which lets a compiler warn about a step without one; such a step would
// leave the table unchanged.
void apply_fixup_step(FixupStep step, core::RawTable& table) {
  switch (step) {
    case FixupStep::amount_from_text: return amount_from_text(table);
    case FixupStep::prefix_reference: return prefix_reference(table);
    case FixupStep::split_booking_text: return split_booking_text(table);
    case FixupStep::amount_from_credit_debit:
      return amount_from_either(table, "Gutschrift", "Belastung", true, "Umsatz in EUR");
    case FixupStep::act_from_first_line: return act_before(table, "Vorgang/Verwendungszweck", "\n", "act");
    case FixupStep::negate_debits: return negate_debits(table);
    // Neither column is negated here, unlike "Belastung" above: the value keeps the sign it has in
    // the file.
    case FixupStep::amount_from_debit_or_credit: return amount_from_either(table, "Soll", "Haben", false, "val");
    case FixupStep::rename_umlaut_headers: return rename_umlaut_headers(table);
    case FixupStep::act_before_slash: return act_before(table, "Verwendungszweck", "/", "act");
    case FixupStep::copy_booking_date: return copy_booking_date(table);
    case FixupStep::act_before_space: return act_before(table, "Beschreibung", " ", "Vorgang");
  }
}

}  // namespace zuna::importer
