/*
 * Reads a workbook out of its zip archive. Constructing the reader follows the package
 * relationships to the workbook part, then loads what all sheets share: names and parts, the date
 * system, which cell styles show dates, and the shared strings. read_sheet later streams one
 * worksheet part through SheetReader, which looks up styles and strings in those tables by
 * position, so their order must match the file. Sheets are tied to their parts by relationship id,
 * while styles and shared strings are found by relationship type. Content that cannot be placed or
 * understood ends in an XlsxError.
 */
#include "import/xlsx_reader.hpp"

#include <algorithm>
#include <charconv>
#include <optional>
#include <unordered_map>
#include <utility>

#include "import/xml_part_reader.hpp"
#include "import/zip_archive.hpp"

namespace zuna::importer {
namespace {

using Rows = std::vector<std::vector<core::Cell>>;
using Node = XmlPartReader::Node;

constexpr std::string_view PACKAGE_RELATIONSHIPS = "_rels/.rels";
constexpr std::string_view USUAL_WORKBOOK_PART = "xl/workbook.xml";
// Excel's own sheet limits, 2^20 rows and 2^14 columns (the last is XFD). Positions are held below
// them before they are used as indices.
constexpr std::size_t MAX_ROWS = 1'048'576;
constexpr std::size_t MAX_COLUMNS = 16'384;
// A sheet read is held whole, so its size is bounded while its rows arrive, before memory is
// taken: 2,097,152 cells (200,000 bookings of nine columns with room to spare; a lone value at a
// remote cell pads the table out as far) and 64 MiB of texts in its cells, as many again in the
// shared strings. A refused workbook stays well under 300 MB that way.
constexpr std::size_t MAX_TABLE_CELLS = std::size_t{1} << 21;
constexpr std::size_t MAX_TEXT_BYTES = std::size_t{64} << 20;

// Takes the text only when all of it is one number: "12" gives 12, while "12a", " 12", an empty
// text and a value too large for the type give nothing. from_chars ignores the locale, so the
// decimal separator is a point everywhere.
template <typename Number>
std::optional<Number> parse_number(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::string in_quotes(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted.append(1, '"').append(text).append(1, '"');
  return quoted;
}

std::string directory_of(const std::string& part) {
  const auto slash = part.rfind('/');
  return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", the place the package format sets for a
// part's relationships.
std::string relationships_part_of(const std::string& part) {
  const auto directory = directory_of(part);
  return directory + "_rels/" + part.substr(directory.size()) + ".rels";
}

// A relationship target is relative to the directory of its source part, or absolute from the package root.
std::string resolve_target(const std::string& source_directory, std::string_view target) {
  const std::string path =
      target.starts_with('/') ? std::string(target.substr(1)) : source_directory + std::string(target);
  // The segments are views into `path`, which has to outlive them. From "xl/", the target
  // "../xl/styles.xml" first pushes "xl", drops it at "..", and ends as "xl/styles.xml".
  std::vector<std::string_view> segments;
  std::string_view rest = path;
  while (!rest.empty()) {
    const auto slash = rest.find('/');
    const auto segment = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (segment == "..") {
      // A ".." above the package root is ignored, so the result never starts with one.
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
  }
  std::string resolved;
  for (const auto segment : segments) {
    if (!resolved.empty()) resolved += '/';
    resolved += segment;
  }
  return resolved;
}

struct Relationship {
  std::string type;
  std::string part;
};
using Relationships = std::unordered_map<std::string, Relationship>;

// Maps relationship ids to the type and resolved part name of their targets. Where an id occurs
// twice, emplace keeps the first.
Relationships read_relationships(const ZipArchive& archive, const std::string& relationships_part,
                                 const std::string& source_directory) {
  XmlPartReader xml(archive.open(relationships_part));
  Relationships relationships;
  while (xml.next()) {
    if (xml.node() != Node::ElementStart || xml.name() != "Relationship") continue;
    std::string id;
    Relationship relationship;
    bool is_external = false;
    while (xml.next_attribute()) {
      const auto attribute = xml.name();
      if (attribute == "Id") id = xml.value();
      else if (attribute == "Type") relationship.type = xml.value();
      else if (attribute == "Target") relationship.part = resolve_target(source_directory, xml.value());
      else if (attribute == "TargetMode") is_external = xml.value() == "External";
    }
    // External targets lie outside the package, so they must not be looked up as parts of the
    // archive.
    if (!is_external) relationships.emplace(std::move(id), std::move(relationship));
  }
  return relationships;
}

// Types differ between the transitional and the strict namespace only before their last segment.
std::optional<std::string> part_of_type(const Relationships& relationships, std::string_view type_suffix) {
  // The suffixes passed in start with a slash, so the whole last segment has to match. The map has
  // no fixed order: if several relationships share the type, which one is returned is unspecified.
  for (const auto& [id, relationship] : relationships)
    if (relationship.type.ends_with(type_suffix)) return relationship.part;
  return std::nullopt;
}

// The name returned may still be absent from the archive, both from the relationship and from the
// usual name; the constructor checks that.
std::string find_workbook_part(const ZipArchive& archive) {
  const std::string package_relationships(PACKAGE_RELATIONSHIPS);
  if (archive.contains(package_relationships))
    if (auto part = part_of_type(read_relationships(archive, package_relationships, ""), "/officeDocument"))
      return *part;
  return std::string(USUAL_WORKBOOK_PART);
}

struct SheetEntry {
  std::string name;
  std::string relationship_id;
};

struct Workbook {
  std::vector<SheetEntry> sheets;
  DateSystem date_system = DateSystem::Excel1900;
};

// XML booleans have two spellings for true; anything else counts as false.
bool is_true(std::string_view value) { return value == "1" || value == "true"; }

Workbook read_workbook(const ZipArchive& archive, const std::string& part) {
  XmlPartReader xml(archive.open(part));
  Workbook workbook;
  while (xml.next()) {
    if (xml.node() != Node::ElementStart) continue;
    const auto element = xml.name();
    if (element == "workbookPr") {
      while (xml.next_attribute())
        if (xml.name() == "date1904" && is_true(xml.value())) workbook.date_system = DateSystem::Excel1904;
    } else if (element == "sheet") {
      SheetEntry sheet;
      while (xml.next_attribute()) {
        const auto attribute = xml.name();
        // This id leads to the sheet's part through the relationships. The sheetId attribute is a
        // different one and is not read.
        if (attribute == "name") sheet.name = xml.value();
        else if (attribute == "id") sheet.relationship_id = xml.value();
      }
      workbook.sheets.push_back(std::move(sheet));
    }
  }
  return workbook;
}

// A missing or malformed id counts as 0, the General format, which shows no date.
int number_format_id(XmlPartReader& xml) {
  int id = 0;
  while (xml.next_attribute())
    if (xml.name() == "numFmtId") id = parse_number<int>(xml.value()).value_or(0);
  return id;
}

// One entry per <xf> of <cellXfs>, in file order, since a cell's s attribute is an index into that
// list. Every <xf> there needs its entry, or the styles after it would shift.
std::vector<bool> read_date_styles(const ZipArchive& archive, const std::string& part) {
  XmlPartReader xml(archive.open(part));
  std::unordered_map<int, bool> custom_formats_showing_dates;
  std::vector<int> cell_format_ids;
  bool in_number_formats = false;
  // <xf> also occurs in <cellStyleXfs> and <numFmt> in differential formats. The two flags keep
  // those out, as they would add false entries.
  bool in_cell_formats = false;
  while (xml.next()) {
    if (xml.node() == Node::ElementEnd) {
      if (xml.name() == "numFmts") in_number_formats = false;
      else if (xml.name() == "cellXfs") in_cell_formats = false;
      continue;
    }
    if (xml.node() != Node::ElementStart) continue;
    const auto element = xml.name();
    if (element == "numFmts") {
      // An empty element has no content to enter, so it must not leave the flag on for the
      // elements after it.
      in_number_formats = !xml.is_empty_element();
    } else if (element == "cellXfs") {
      in_cell_formats = !xml.is_empty_element();
    } else if (element == "numFmt" && in_number_formats) {
      std::optional<int> id;
      std::string code;
      while (xml.next_attribute()) {
        if (xml.name() == "numFmtId") id = parse_number<int>(xml.value());
        else if (xml.name() == "formatCode") code = xml.value();
      }
      if (id) custom_formats_showing_dates[*id] = is_date_format_code(code);
    } else if (element == "xf" && in_cell_formats) {
      cell_format_ids.push_back(number_format_id(xml));
    }
  }
  // Resolved only after the whole part is read, so it does not matter whether formats or styles
  // come first. A format defined in the file takes precedence over the built-in meaning of its id.
  std::vector<bool> date_styles;
  for (const int id : cell_format_ids) {
    const auto custom = custom_formats_showing_dates.find(id);
    date_styles.push_back(custom != custom_formats_showing_dates.end() ? custom->second : is_date_format_id(id));
  }
  return date_styles;
}

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// An escape is seven characters long, such as _x000D_. The length test comes first and makes the
// indexing after it valid.
bool is_escape_at(const std::string& text, std::size_t i) {
  return i + 6 < text.size() && text[i] == '_' && text[i + 1] == 'x' && is_hex_digit(text[i + 2]) &&
         is_hex_digit(text[i + 3]) && is_hex_digit(text[i + 4]) && is_hex_digit(text[i + 5]) && text[i + 6] == '_';
}

// Expects a code of at most 0xFFFF, which four hex digits cannot exceed, so three bytes are
// enough. 0xE9 becomes the two bytes C3 A9.
void append_utf8(std::string& text, unsigned code) {
  constexpr unsigned REPLACEMENT_CHARACTER = 0xFFFD;
  // Half of a surrogate pair has no valid UTF-8 form of its own, so each half becomes the
  // replacement character.
  if (code >= 0xD800 && code <= 0xDFFF) code = REPLACEMENT_CHARACTER;
  if (code < 0x80) {
    text += static_cast<char>(code);
  } else if (code < 0x800) {
    text += static_cast<char>(0xC0 | (code >> 6));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    text += static_cast<char>(0xE0 | (code >> 12));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Excel writes characters XML cannot hold as _xHHHH_, and a literal "_x" as _x005F_x.
std::string decode_escapes(std::string text) {
  if (text.find("_x") == std::string::npos) return text;
  std::string decoded;
  decoded.reserve(text.size());
  // A decoded character is not looked at again, which keeps escaped underscores literal: in
  // "_x005F_x000D_" the first seven characters give "_", the remaining "x000D_" is copied, and the
  // result is the text "_x000D_".
  for (std::size_t i = 0; i < text.size();) {
    if (is_escape_at(text, i)) {
      unsigned code = 0;
      std::from_chars(text.data() + i + 2, text.data() + i + 6, code, 16);
      append_utf8(decoded, code);
      i += 7;
    } else {
      decoded += text[i++];
    }
  }
  return decoded;
}

core::Cell text_cell(std::string text) {
  if (text.empty()) return core::Missing{};
  return text;
}

// The text of a string item (<si> or <is>): its <t> texts, rich-text runs joined, phonetic
// readings (<rPh>) left out.
class StringItem {
 public:
  // Takes one node met inside the item.
  void take(const XmlPartReader& xml) {
    switch (xml.node()) {
      case Node::ElementStart:
        // An empty <t/> or <rPh/> encloses nothing; setting its flag would let it act on the nodes
        // that follow.
        if (xml.is_empty_element()) break;
        if (xml.name() == "rPh") in_phonetic_ = true;
        else if (xml.name() == "t" && !in_phonetic_) in_text_ = true;
        break;
      case Node::ElementEnd:
        if (xml.name() == "rPh") in_phonetic_ = false;
        else if (xml.name() == "t") in_text_ = false;
        break;
      case Node::Text:
        if (in_text_) text_ += xml.value();
        break;
      case Node::Other:
        break;
    }
  }

  // Decodes only once the runs are joined, and leaves the object empty with its flags off, so that
  // the next item can use it.
  std::string finish() {
    in_text_ = in_phonetic_ = false;
    return decode_escapes(std::exchange(text_, std::string()));
  }

 private:
  std::string text_;
  bool in_text_ = false;
  bool in_phonetic_ = false;
};

std::vector<std::string> read_shared_strings(const ZipArchive& archive, const std::string& part) {
  XmlPartReader xml(archive.open(part));
  std::vector<std::string> strings;
  std::size_t text_bytes = 0;
  StringItem item;
  bool in_item = false;
  while (xml.next()) {
    if (xml.name() == "si" && xml.node() == Node::ElementStart) {
      in_item = !xml.is_empty_element();
      // An empty <si/> still takes a place in the list, because cells refer to shared strings by
      // position.
      if (!in_item) strings.emplace_back();
    } else if (xml.name() == "si" && xml.node() == Node::ElementEnd) {
      strings.push_back(item.finish());
      text_bytes += strings.back().size();
      in_item = false;
    } else if (in_item) {
      item.take(xml);
    }
    // Tested after every node, so reading stops at the first item that passes a bound instead of
    // loading the rest of the part.
    if (strings.size() > MAX_TABLE_CELLS || text_bytes > MAX_TEXT_BYTES)
      throw XlsxError(archive.file_name() + ": part " + part + " holds more than " + std::to_string(MAX_TABLE_CELLS) +
                      " shared strings or " + std::to_string(MAX_TEXT_BYTES >> 20) + " MiB of them, too many to read");
  }
  return strings;
}

struct CellReference {
  std::size_t row;
  std::size_t column;
};

// "B3" -> row 2, column 1.
std::optional<CellReference> parse_reference(std::string_view reference) {
  std::size_t column = 0;
  std::size_t i = 0;
  for (; i < reference.size() && reference[i] >= 'A' && reference[i] <= 'Z'; ++i) {
    // Letters are digits in base 26 that run from A = 1 to Z = 26, without a zero: "AB" is 1 * 26
    // + 2 = 28, hence column index 27.
    column = column * 26 + static_cast<std::size_t>(reference[i] - 'A' + 1);
    // Stopping here keeps a long run of letters from overflowing the sum.
    if (column > MAX_COLUMNS) return std::nullopt;
  }
  const auto row = parse_number<std::size_t>(reference.substr(i));
  // A column of 0 means the reference did not start with a capital letter, as in "3" or "b3". Rows
  // count from 1 in the file, so 0 is refused before the subtraction below.
  if (column == 0 || !row || *row == 0 || *row > MAX_ROWS) return std::nullopt;
  return CellReference{*row - 1, column - 1};
}

// The inverse of parse_reference, used for messages. For column index 27, n is 28: 27 % 26 gives
// B, then n becomes 1 and gives A, so row 2 reads "AB3".
std::string reference_text(std::size_t row, std::size_t column) {
  std::string letters;
  for (std::size_t n = column + 1; n > 0; n = (n - 1) / 26)
    letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
  return letters + std::to_string(row + 1);
}

enum class CellType { Number, SharedString, InlineString, FormulaString, Boolean, Error };

std::optional<CellType> cell_type(std::string_view t) {
  if (t.empty() || t == "n") return CellType::Number;
  if (t == "s") return CellType::SharedString;
  if (t == "inlineStr") return CellType::InlineString;
  if (t == "str") return CellType::FormulaString;
  if (t == "b") return CellType::Boolean;
  if (t == "e") return CellType::Error;
  return std::nullopt;
}

// Holds references only; the lists must outlive the SheetReader. read_sheet passes members of the
// XlsxReader.
struct CellStyles {
  const std::vector<bool>& date_styles;
  DateSystem date_system;
  const std::vector<std::string>& shared_strings;
};

// Walks a worksheet's <sheetData> and places each cell by its reference, or after the one
// before it where the reference is left out.
class SheetReader {
 public:
  SheetReader(XmlPartReader& xml, const CellStyles& styles, std::string sheet_label)
      : xml_(xml), styles_(styles), label_(std::move(sheet_label)) {}

  // Good for one call per object, since padded_rows moves the table out at the end.
  Rows read() {
    while (xml_.next()) {
      switch (xml_.node()) {
        case Node::ElementStart:
          start_element();
          break;
        case Node::ElementEnd:
          end_element();
          break;
        case Node::Text:
          // Appends, so a value that arrives in several text nodes is kept whole. Text outside <v>
          // and <is>, such as a formula in <f>, is dropped.
          if (in_value_) value_ += xml_.value();
          else if (in_inline_string_) inline_string_.take(xml_);
          break;
        case Node::Other:
          break;
      }
    }
    return padded_rows();
  }

 private:
  void start_element() {
    const auto element = xml_.name();
    if (element == "row") {
      start_row();
    } else if (element == "c") {
      // Runs for an empty <c/> as well: it holds no value, but it takes up a column, and the next
      // cell without a reference must come after it.
      start_cell();
      in_cell_ = !xml_.is_empty_element();
    } else if (in_cell_ && element == "v") {
      in_value_ = !xml_.is_empty_element();
    } else if (in_cell_ && element == "is") {
      in_inline_string_ = !xml_.is_empty_element();
    } else if (in_inline_string_) {
      // Inside <is>, elements other than those above belong to the string item, which tells text
      // from phonetic readings itself.
      inline_string_.take(xml_);
    }
  }

  void end_element() {
    const auto element = xml_.name();
    if (element == "c") {
      in_cell_ = false;
      // The cell is evaluated only at its end, when the type from its attributes and the complete
      // text of <v> or <is> are both there.
      put(cell_value());
    } else if (element == "v") {
      in_value_ = false;
    } else if (element == "is") {
      in_inline_string_ = false;
    } else if (in_inline_string_) {
      inline_string_.take(xml_);
    }
  }

  void start_row() {
    // Starts from the row after the previous one, and a number in the file overrides that. After a
    // row numbered 5 (index 4), an unnumbered row gets index 5.
    row_ = next_row_;
    while (xml_.next_attribute()) {
      if (xml_.name() != "r") continue;
      const auto number = parse_number<std::size_t>(xml_.value());
      if (!number || *number == 0 || *number > MAX_ROWS) fail("row number " + in_quotes(xml_.value()) + " is not valid");
      row_ = *number - 1;
    }
    // Rows without a number count on from the one before, up to the sheet's last row as well.
    if (row_ >= MAX_ROWS) fail("more than " + std::to_string(MAX_ROWS) + " rows");
    next_row_ = row_ + 1;
    next_column_ = 0;
  }

  void start_cell() {
    // Everything kept about the previous cell is reset here, or a cell without a type or style
    // would inherit them. row_ stays, because cells without a reference belong to the current row.
    column_ = next_column_;
    style_ = 0;
    type_ = CellType::Number;
    value_.clear();
    inline_string_ = StringItem();
    while (xml_.next_attribute()) {
      const auto attribute = xml_.name();
      if (attribute == "r") {
        const auto reference = parse_reference(xml_.value());
        if (!reference) fail("cell reference " + in_quotes(xml_.value()) + " is not valid");
        // The reference decides the row too, even where it differs from the number of the
        // enclosing <row>.
        row_ = reference->row;
        column_ = reference->column;
      } else if (attribute == "s") {
        style_ = parse_number<std::size_t>(xml_.value()).value_or(0);
      } else if (attribute == "t") {
        const auto type = cell_type(xml_.value());
        if (!type) fail("cell type " + in_quotes(xml_.value()) + " is not known");
        type_ = *type;
      }
    }
    // parse_reference already bounds explicit columns; this catches cells that count on past the
    // last one.
    if (column_ >= MAX_COLUMNS) fail("more than " + std::to_string(MAX_COLUMNS) + " columns");
    // Set again because a reference may have changed row_; an unnumbered row must follow the row
    // last written to.
    next_row_ = row_ + 1;
    next_column_ = column_ + 1;
  }

  core::Cell cell_value() {
    switch (type_) {
      case CellType::Number:
        return number_value();
      case CellType::SharedString: {
        // A cell with a type but no content is empty, not an error. The number and boolean cases
        // treat it the same way.
        if (value_.empty()) return core::Missing{};
        const auto index = parse_number<std::size_t>(value_);
        if (!index || *index >= styles_.shared_strings.size())
          fail_at_cell("shared string " + in_quotes(value_) + " is not there");
        // The shared text was decoded when the list was read, so it must not go through
        // decode_escapes a second time.
        return text_cell(styles_.shared_strings[*index]);
      }
      case CellType::InlineString:
        return text_cell(inline_string_.finish());
      case CellType::FormulaString:
        return text_cell(decode_escapes(value_));
      case CellType::Boolean:
        if (value_.empty()) return core::Missing{};
        if (value_ == "1" || value_ == "true") return std::int64_t{1};
        if (value_ == "0" || value_ == "false") return std::int64_t{0};
        // fail_at_cell does not return, so control cannot run on into the next case.
        fail_at_cell("boolean " + in_quotes(value_) + " is neither 0 nor 1");
      case CellType::Error:
        return core::Missing{};
    }
    return core::Missing{};
  }

  core::Cell number_value() const {
    if (value_.empty()) return core::Missing{};
    const auto number = parse_number<double>(value_);
    if (!number) fail_at_cell("number " + in_quotes(value_) + " is not valid");
    // A style index beyond the list counts as showing no date. A serial that serial_to_time
    // refuses, such as -1, stays a plain number instead of failing the sheet.
    if (style_ < styles_.date_styles.size() && styles_.date_styles[style_])
      if (const auto time = serial_to_time(*number, styles_.date_system)) return *time;
    return *number;
  }

  void put(core::Cell value) {
    // Missing cells leave the table's extent alone, so cells that are only formatted do not add
    // rows or columns at its edges.
    if (std::holds_alternative<core::Missing>(value)) return;
    refuse_beyond_limits(value);
    // Rows skipped on the way stay empty vectors, and padded_rows fills them at the end. Rows may
    // come in any order, so the table only ever grows here.
    if (rows_.size() <= row_) rows_.resize(row_ + 1);
    auto& row = rows_[row_];
    // Rows are mostly as wide as the ones before: one allocation instead of a growing series.
    if (row.empty()) row.reserve(std::max(width_, column_ + 1));
    // Grows only: a cell to the left of earlier ones must not cut them off. A second cell at the
    // same place replaces the first.
    if (row.size() <= column_) row.resize(column_ + 1);
    row[column_] = std::move(value);
    last_row_ = std::max(last_row_, row_);
    width_ = std::max(width_, column_ + 1);
  }

  // Checked before the cell is held: the table it would pad out to, and the texts held so far.
  void refuse_beyond_limits(const core::Cell& value) {
    const std::size_t height = std::max(last_row_, row_) + 1;
    const std::size_t width = std::max(width_, column_ + 1);
    // Dividing avoids a product that could overflow, and width is at least 1. At nine columns the
    // quotient is 233,016, so a table reaching row 233,017 is refused.
    if (height > MAX_TABLE_CELLS / width)
      fail("spans " + std::to_string(height) + " rows of " + std::to_string(width) + " columns, more than " +
           std::to_string(MAX_TABLE_CELLS) + " cells, too many to read");
    if (const auto* text = std::get_if<std::string>(&value)) {
      // Counts a shared string once for every cell that uses it, as each cell holds its own copy.
      text_bytes_ += text->size();
      if (text_bytes_ > MAX_TEXT_BYTES)
        fail("holds more than " + std::to_string(MAX_TEXT_BYTES >> 20) + " MiB of text, too much to read");
    }
  }

  // Within MAX_TABLE_CELLS: every held cell was checked on arrival.
  Rows padded_rows() {
    // No column means that no value was held. last_row_ is 0 then too and would wrongly suggest
    // one row.
    if (width_ == 0) return {};
    const std::size_t height = last_row_ + 1;
    rows_.resize(height);
    for (auto& row : rows_) row.resize(width_);
    // A member is not moved implicitly on return; without std::move the whole table would be
    // copied.
    return std::move(rows_);
  }

  [[noreturn]] void fail(const std::string& reason) const { throw XlsxError(label_ + ": " + reason); }
  [[noreturn]] void fail_at_cell(const std::string& reason) const {
    fail("cell " + reference_text(row_, column_) + ": " + reason);
  }

  XmlPartReader& xml_;
  const CellStyles& styles_;
  std::string label_;
  Rows rows_;
  std::size_t text_bytes_ = 0;
  // The extent of the values held so far. Only put() enlarges it, after the limits have been
  // checked.
  std::size_t last_row_ = 0;
  std::size_t width_ = 0;
  // Rows and columns count from 0 here and from 1 in the file.
  std::size_t row_ = 0;
  std::size_t next_row_ = 0;
  std::size_t next_column_ = 0;
  // The cell being read.
  std::size_t column_ = 0;
  std::size_t style_ = 0;
  CellType type_ = CellType::Number;
  std::string value_;
  StringItem inline_string_;
  bool in_cell_ = false;
  bool in_value_ = false;
  bool in_inline_string_ = false;
};

}  // namespace

XlsxReader::XlsxReader(const std::filesystem::path& file, std::uint64_t max_part_size)
    : archive_(std::make_unique<ZipArchive>(file, max_part_size)) {
  const std::string workbook_part = find_workbook_part(*archive_);
  const std::string relationships_part = relationships_part_of(workbook_part);
  // The relationships part is required as well, since without it no sheet name could be traced to
  // its part.
  for (const auto& part : {workbook_part, relationships_part})
    if (!archive_->contains(part)) throw XlsxError(archive_->file_name() + ": not a workbook, it has no part " + part);

  const Workbook workbook = read_workbook(*archive_, workbook_part);
  const Relationships relationships =
      read_relationships(*archive_, relationships_part, directory_of(workbook_part));
  date_system_ = workbook.date_system;
  for (const auto& sheet : workbook.sheets) {
    const auto found = relationships.find(sheet.relationship_id);
    // A sheet of another kind, or one whose relationship is missing, still gets its name listed
    // with an empty part. Both lists thus stay the same length, and read_sheet can use one index
    // for both.
    const bool is_worksheet = found != relationships.end() && found->second.type.ends_with("/worksheet");
    sheet_names_.push_back(sheet.name);
    sheet_parts_.push_back(is_worksheet ? found->second.part : std::string());
  }
  // Both parts are optional. Without styles no number is taken for a date; without shared strings
  // a cell that refers to one makes read_sheet throw.
  if (const auto styles = part_of_type(relationships, "/styles")) date_styles_ = read_date_styles(*archive_, *styles);
  if (const auto strings = part_of_type(relationships, "/sharedStrings"))
    shared_strings_ = read_shared_strings(*archive_, *strings);
}

// Defined here because the header only declares ZipArchive, and unique_ptr needs the complete type
// to delete it.
XlsxReader::~XlsxReader() = default;
XlsxReader::XlsxReader(XlsxReader&&) noexcept = default;
XlsxReader& XlsxReader::operator=(XlsxReader&&) noexcept = default;

const std::vector<std::string>& XlsxReader::sheet_names() const { return sheet_names_; }

std::vector<std::vector<core::Cell>> XlsxReader::read_sheet(std::string_view name) const {
  // The name must match exactly, including case; among equal names the first sheet is taken.
  const auto found = std::find(sheet_names_.begin(), sheet_names_.end(), name);
  if (found == sheet_names_.end()) throw XlsxError(archive_->file_name() + ": no sheet named " + in_quotes(name));
  const std::string label = archive_->file_name() + ": sheet " + in_quotes(name);
  const auto& part = sheet_parts_[static_cast<std::size_t>(found - sheet_names_.begin())];
  if (part.empty()) throw XlsxError(label + " is no worksheet");
  XmlPartReader xml(archive_->open(part));
  const CellStyles styles{date_styles_, date_system_, shared_strings_};
  return SheetReader(xml, styles, label).read();
}

}  // namespace zuna::importer
