#include "import/csv_reader.hpp"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

#include "import/parse_error.hpp"
#include "import/readable_file.hpp"

namespace zuna::importer {
namespace {

constexpr std::string_view UTF8_BYTE_ORDER_MARK = "\xEF\xBB\xBF";
constexpr std::size_t READ_CHUNK_SIZE = 64 * 1024;

std::string_view to_text(Encoding encoding) {
  switch (encoding) {
    case Encoding::Iso8859_15: return "ISO-8859-15";
    case Encoding::Utf8: return "UTF-8";
    case Encoding::Utf16Le: return "UTF-16LE";
    case Encoding::Windows1250: return "WINDOWS-1250";
  }
  throw std::logic_error("unknown Encoding");
}

std::size_t line_number_at(std::string_view text, std::size_t offset) {
  return static_cast<std::size_t>(std::count(text.begin(), text.begin() + offset, '\n')) + 1;
}

// GLib refuses a NUL as invalid UTF-8, but it is a character like any other here: the reading
// tells it with its line, as for every encoding.
std::optional<std::size_t> first_invalid_utf8(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t nul = std::min(text.find('\0', start), text.size());
    const gchar* valid_end = nullptr;
    if (!g_utf8_validate_len(text.data() + start, nul - start, &valid_end))
      return static_cast<std::size_t>(valid_end - text.data());
    start = nul + 1;
  }
  return std::nullopt;
}

struct IconvCloser {
  void operator()(GIConv converter) const { g_iconv_close(converter); }
};
using IconvPtr = std::unique_ptr<std::remove_pointer_t<GIConv>, IconvCloser>;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Collects the UTF-8 form of bytes fed piece by piece, so that a file is held once, as UTF-8.
// A character split between two pieces is left to the caller to feed again.
class Utf8Collector {
 public:
  Utf8Collector(Encoding encoding, std::string name, std::size_t size_hint)
      : encoding_(encoding), name_(std::move(name)) {
    if (encoding_ != Encoding::Utf8) {
      const std::string from(to_text(encoding_));
      GIConv converter = g_iconv_open("UTF-8", from.c_str());
      if (converter == reinterpret_cast<GIConv>(-1)) {
        throw ParseError(name_, 0, "cannot be decoded: no converter for " + from);
      }
      converter_.reset(converter);
    }
    if (is_single_byte(encoding_)) learn_single_bytes();
    text_.reserve(encoding_ == Encoding::Utf16Le ? size_hint / 2 : size_hint);
  }

  // Returns how many trailing bytes were not taken because they start an incomplete character.
  std::size_t feed(const char* bytes, std::size_t size) {
    if (encoding_ == Encoding::Utf8) {
      text_.append(bytes, size);
      validate_utf8_so_far();
      return 0;
    }
    if (!single_bytes_.empty()) {
      feed_single_bytes(bytes, size);
      return 0;
    }
    auto* in = const_cast<gchar*>(bytes);
    gsize in_left = size;
    while (in_left > 0) {
      const std::size_t kept = text_.size();
      const std::size_t room = in_left + 16;  // too little room only costs another round
      text_.resize(kept + room);
      gchar* out = text_.data() + kept;
      gsize out_left = room;
      const gsize result = g_iconv(converter_.get(), &in, &in_left, &out, &out_left);
      const int error = errno;
      text_.resize(kept + room - out_left);
      if (result != static_cast<gsize>(-1) || error == E2BIG) continue;
      if (error == EINVAL) return in_left;
      throw invalid(text_.size());
    }
    return 0;
  }

  std::string finish(std::size_t unfinished_bytes) {
    if (unfinished_bytes != 0) throw invalid(text_.size());
    if (encoding_ == Encoding::Utf8) {
      if (const auto invalid_at = first_invalid_utf8(std::string_view(text_).substr(valid_utf8_)))
        throw invalid(valid_utf8_ + *invalid_at);
    }
    return std::move(text_);
  }

 private:
  // A file that is not UTF-8 fails at its first piece with a foreign byte, not after the whole
  // file is held. The last three bytes may begin a character that the next piece completes.
  void validate_utf8_so_far() {
    const auto invalid_at = first_invalid_utf8(std::string_view(text_).substr(valid_utf8_));
    if (!invalid_at) {
      valid_utf8_ = text_.size();
      return;
    }
    valid_utf8_ += *invalid_at;
    if (text_.size() - valid_utf8_ > 3) throw invalid(valid_utf8_);
  }

  static bool is_single_byte(Encoding encoding) {
    return encoding == Encoding::Iso8859_15 || encoding == Encoding::Windows1250;
  }

  // A single-byte encoding is looked up byte by byte, many times faster than the converter;
  // the table comes from the converter itself, so both decode alike. Empty: not in the encoding.
  void learn_single_bytes() {
    single_bytes_.resize(256);
    for (int byte = 0; byte < 256; ++byte) {
      char in_byte = static_cast<char>(byte);
      gchar* in = &in_byte;
      gsize in_left = 1;
      std::array<char, 8> out_bytes{};
      gchar* out = out_bytes.data();
      gsize out_left = out_bytes.size();
      const gsize result = g_iconv(converter_.get(), &in, &in_left, &out, &out_left);
      if (result != static_cast<gsize>(-1) && in_left == 0)
        single_bytes_[static_cast<std::size_t>(byte)].assign(out_bytes.data(), out_bytes.size() - out_left);
    }
  }

  void feed_single_bytes(const char* bytes, std::size_t size) {
    const char* const end = bytes + size;
    for (const char* byte = bytes; byte != end;) {
      const char* const ascii = byte;
      while (byte != end && static_cast<unsigned char>(*byte) < 0x80) ++byte;
      text_.append(ascii, static_cast<std::size_t>(byte - ascii));
      if (byte == end) break;
      const std::string& utf8 = single_bytes_[static_cast<unsigned char>(*byte++)];
      if (utf8.empty()) throw invalid(text_.size());
      text_ += utf8;
    }
  }

  ParseError invalid(std::size_t offset) const {
    return ParseError(name_, line_number_at(text_, offset), "is not valid " + std::string(to_text(encoding_)) + " text");
  }

  Encoding encoding_;
  std::string name_;
  IconvPtr converter_;
  std::vector<std::string> single_bytes_;
  std::string text_;
  std::size_t valid_utf8_ = 0;  // how much of the text is known to be valid UTF-8
};

}  // namespace

std::string decode_file(const std::filesystem::path& file, Encoding encoding) {
  const std::string name = file.string();
  if (const auto why = why_unreadable(file)) throw ParseError(name, 0, "cannot be opened: " + *why);
  FilePtr in(std::fopen(file.c_str(), "rb"));
  if (!in) throw ParseError(name, 0, "cannot be opened: " + std::generic_category().message(errno));
  std::error_code size_error;
  const auto size = std::filesystem::file_size(file, size_error);
  Utf8Collector collector(encoding, name, size_error ? 0 : static_cast<std::size_t>(size));
  std::vector<char> buffer(READ_CHUNK_SIZE);
  std::size_t carried = 0;
  while (const std::size_t got = std::fread(buffer.data() + carried, 1, buffer.size() - carried, in.get())) {
    const std::size_t filled = carried + got;
    carried = collector.feed(buffer.data(), filled);
    std::memmove(buffer.data(), buffer.data() + filled - carried, carried);
  }
  if (std::ferror(in.get())) throw ParseError(name, 0, "cannot be read: " + std::generic_category().message(errno));
  return collector.finish(carried);
}

namespace {

std::string decode_bytes(std::string_view bytes, Encoding encoding, const std::string& name) {
  Utf8Collector collector(encoding, name, bytes.size());
  return collector.finish(collector.feed(bytes.data(), bytes.size()));
}

std::string_view without_byte_order_mark(std::string_view text, Encoding encoding) {
  // ISO-8859-15 and Windows-1250 have no mark: their bytes EF BB BF are three letters.
  const bool has_mark = encoding == Encoding::Utf8 || encoding == Encoding::Utf16Le;
  if (has_mark && text.starts_with(UTF8_BYTE_ORDER_MARK)) text.remove_prefix(UTF8_BYTE_ORDER_MARK.size());
  return text;
}

enum class NumberShape { None, Whole, Fraction };

// "-5.95", "14": digits, then at most one "." with digits after it.
NumberShape scan_decimal_point_number(std::string_view text, std::string& plain) {
  plain.clear();
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    if (text[i] == '-') plain += '-';
    ++i;
  }
  const std::size_t whole_start = i;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) plain += text[i];
  if (i == whole_start) return NumberShape::None;
  if (i == text.size()) return NumberShape::Whole;
  if (text[i] != '.') return NumberShape::None;
  plain += '.';
  const std::size_t fraction_start = ++i;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) plain += text[i];
  if (i == fraction_start || i != text.size()) return NumberShape::None;
  return NumberShape::Fraction;
}

// Leaves the number in `plain` as from_chars reads it: "-1234.56" for "-1.234,56".
NumberShape scan_german_number(std::string_view text, std::string& plain) {
  plain.clear();
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    if (text[i] == '-') plain += '-';
    ++i;
  }
  std::size_t group_digits = 0;
  bool grouped = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      plain += c;
      ++group_digits;
    } else if (c == '.') {
      const bool group_fits = grouped ? group_digits == 3 : group_digits >= 1 && group_digits <= 3;
      if (!group_fits) return NumberShape::None;
      grouped = true;
      group_digits = 0;
    } else {
      break;
    }
  }
  if (group_digits == 0 || (grouped && group_digits != 3)) return NumberShape::None;
  if (i == text.size()) return NumberShape::Whole;
  if (text[i] != ',') return NumberShape::None;
  plain += '.';
  const std::size_t fraction_start = ++i;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) plain += text[i];
  if (i == fraction_start || i != text.size()) return NumberShape::None;
  return NumberShape::Fraction;
}

NumberShape scan_number(std::string_view text, NumberNotation notation, std::string& plain) {
  switch (notation) {
    case NumberNotation::German: return scan_german_number(text, plain);
    case NumberNotation::DecimalPoint: return scan_decimal_point_number(text, plain);
  }
  throw std::logic_error("unknown NumberNotation");
}

template <typename Number>
std::optional<Number> from_plain(const std::string& plain) {
  Number value{};
  const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (error != std::errc() || end != plain.data() + plain.size()) return std::nullopt;
  return value;
}

// What the values seen so far allow a column to become.
struct ColumnNumbers {
  bool all_numbers = true;
  bool any_value = false;
  bool all_integers = true;

  void see(std::string_view text, NumberNotation notation, std::string& plain) {
    if (!all_numbers) return;
    const NumberShape shape = scan_number(text, notation, plain);
    if (shape == NumberShape::None) {
      all_numbers = false;
      return;
    }
    // Too many digits for a double: kept as the text it is rather than turned into infinity.
    if (!from_plain<double>(plain)) {
      all_numbers = false;
      return;
    }
    any_value = true;
    if (all_integers && (shape == NumberShape::Fraction || !from_plain<std::int64_t>(plain))) {
      all_integers = false;
    }
  }
  bool is_numeric() const { return all_numbers && any_value; }
};

void make_numeric(std::vector<std::vector<core::Cell>>& rows, std::size_t column, bool integers,
                  NumberNotation notation) {
  std::string plain;
  for (auto& row : rows) {
    const auto* text = std::get_if<std::string>(&row[column]);
    if (text == nullptr) continue;
    scan_number(*text, notation, plain);
    if (integers) {
      row[column] = *from_plain<std::int64_t>(plain);
    } else {
      row[column] = *from_plain<double>(plain);
    }
  }
}

// Tab, line feed and carriage return belong in a field; any other control character (a NUL cuts a
// text wherever it is shown) does not come from a bank's export.
bool is_control_character(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (byte < 0x20 && c != '\t' && c != '\n' && c != '\r') || byte == 0x7F;
}

std::string hex_code(unsigned char byte) {
  constexpr std::string_view DIGITS = "0123456789ABCDEF";
  return std::string("U+00") + DIGITS[byte >> 4] + DIGITS[byte & 0xF];
}

// Without an early exit the compiler checks many bytes at a time: nearly every field has none.
bool has_control_character(const std::string& field) {
  bool found = false;
  for (const char c : field) found |= is_control_character(c);
  return found;
}

// The line (line breaks inside quoted fields counted) and field of the first control character.
std::optional<SkippedRow> find_control_character(const std::vector<std::string>& fields, std::size_t first_line) {
  if (std::none_of(fields.begin(), fields.end(), has_control_character)) return std::nullopt;
  std::size_t line = first_line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    for (const char c : fields[i]) {
      if (c == '\n') ++line;
      if (!is_control_character(c)) continue;
      return SkippedRow{line, "field " + std::to_string(i + 1) + " holds the control character " +
                                  hex_code(static_cast<unsigned char>(c)) + ", which no bank export has"};
    }
  }
  return std::nullopt;
}

// Walks decoded text record by record, counting physical lines for the options and for messages.
class CsvParser {
 public:
  CsvParser(std::string_view text, const CsvOptions& options, std::string name, CsvReadNotes* notes)
      : text_(text), options_(options), name_(std::move(name)), end_(footer_start()), notes_(notes) {
    std::sort(options_.skip_line_numbers.begin(), options_.skip_line_numbers.end());
  }

  core::RawTable read() {
    for (std::size_t i = 0; i < options_.skip_leading_lines && pos_ < end_; ++i) skip_line();
    if (options_.header_marker) skip_through_marker(*options_.header_marker);
    if (options_.header_prefix) skip_to_prefix(*options_.header_prefix);
    core::RawTable table;
    std::size_t width = 0;
    if (options_.column_names) {
      table.columns = *options_.column_names;
      width = table.columns.size();
    } else {
      width = read_header(table);
      if (options_.expected_columns && table.columns != *options_.expected_columns) return table;
    }
    read_rows(table, width);
    return table;
  }

 private:
  // Returns the header's width as written, the dropped column included.
  std::size_t read_header(core::RawTable& table) {
    if (!next_record()) throw ParseError(name_, 0, "has no header line");
    const std::size_t header_line = line_ + 1;
    const auto drop = options_.drop_column;
    std::string field;
    std::size_t width = 0;
    for (bool record_ended = false; !record_ended; ++width) {
      record_ended = read_field(field, header_line);
      if (width == drop) continue;
      table.columns.push_back(field.empty() ? "Unnamed: " + std::to_string(width) : std::move(field));
      // A first line of millions of fields is given up at its first unexpected one.
      if (!may_become_expected(table.columns)) return width + 1;
    }
    if (drop && *drop >= width) {
      throw ParseError(name_, header_line, "has no column " + std::to_string(*drop) + " to drop");
    }
    return width;
  }

  void read_rows(core::RawTable& table, std::size_t width) {
    const auto drop = options_.drop_column;
    std::vector<std::string> fields;
    std::vector<ColumnNumbers> numbers(table.columns.size());
    std::string plain;
    while (!at_table_end() && next_record()) {
      const std::size_t record_line = line_ + 1;
      read_record(fields);
      note_control_character(fields, record_line);
      if (const auto wrong = wrong_field_count(fields.size(), width)) {
        if (!options_.skip_malformed_rows) throw ParseError(name_, record_line, width + 1, *wrong);
        if (notes_) notes_->skipped.push_back({record_line, *wrong});
        continue;
      }
      std::vector<core::Cell> row;
      row.reserve(table.columns.size());
      for (std::size_t i = 0; i < width; ++i) {
        if (i == drop) continue;
        if (i >= fields.size() || fields[i].empty()) {
          row.emplace_back(core::Missing{});
          continue;
        }
        if (options_.recognise_numbers) numbers[row.size()].see(fields[i], options_.notation, plain);
        row.emplace_back(std::move(fields[i]));
      }
      table.rows.push_back(std::move(row));
      if (notes_) notes_->row_lines.push_back(record_line);
    }
    if (notes_ && options_.table_ends_at_empty_record && next_record()) notes_->text_after_table_line = line_ + 1;
    if (options_.recognise_numbers) {
      for (std::size_t column = 0; column < numbers.size(); ++column) {
        if (numbers[column].is_numeric())
          make_numeric(table.rows, column, numbers[column].all_integers, options_.notation);
      }
    }
  }

  void note_control_character(const std::vector<std::string>& fields, std::size_t record_line) {
    if (notes_ && notes_->control_character) return;
    auto found = find_control_character(fields, record_line);
    if (!found) return;
    if (!notes_) throw ParseError(name_, found->line, found->reason);
    notes_->control_character = std::move(found);
  }

  // A shorter row of a file with a header gets missing values; a file without one has no
  // header to tell a short row from another table.
  std::optional<std::string> wrong_field_count(std::size_t count, std::size_t width) const {
    const bool fits = options_.column_names ? count == width : count <= width;
    if (fits) return std::nullopt;
    return "has " + std::to_string(count) + " fields, " + (options_.column_names ? "not the " : "more than the ") +
           std::to_string(width) + " of the " + (options_.column_names ? "layout" : "header");
  }

  bool at_table_end() const { return options_.table_ends_at_empty_record && pos_ < end_ && line_is_blank(); }

  void skip_to_prefix(const std::string& prefix) {
    while (pos_ < end_) {
      if (text_.substr(pos_, line_end() - pos_).starts_with(prefix)) return;
      skip_line();
    }
    throw ParseError(name_, 0, "has no line starting with " + prefix);
  }

  // A final line break starts no further line, so it is not counted as one.
  std::size_t footer_start() const {
    std::size_t start = text_.size();
    if (options_.footer_lines == 0) return start;
    std::size_t search_end = text_.ends_with('\n') ? text_.size() - 1 : text_.size();
    for (std::size_t i = 0; i < options_.footer_lines; ++i) {
      if (search_end == 0) return 0;
      const std::size_t line_break = text_.rfind('\n', search_end - 1);
      if (line_break == std::string_view::npos) return 0;
      start = line_break + 1;
      search_end = line_break;
    }
    return start;
  }

  std::size_t line_end() const {
    const std::size_t line_break = text_.find('\n', pos_);
    return line_break == std::string_view::npos || line_break >= end_ ? end_ : line_break;
  }

  void skip_line() {
    const std::size_t stop = line_end();
    pos_ = stop < end_ ? stop + 1 : end_;
    ++line_;
  }

  bool line_is_blank() const {
    const std::size_t stop = line_end();
    return stop == pos_ || (stop == pos_ + 1 && text_[pos_] == '\r');
  }

  bool line_is_listed() const {
    return std::binary_search(options_.skip_line_numbers.begin(), options_.skip_line_numbers.end(), line_);
  }

  // Moves to the start of the next record, past blank and listed lines; false at the end.
  bool next_record() {
    while (pos_ < end_) {
      if (!line_is_blank() && !line_is_listed()) return true;
      skip_line();
    }
    return false;
  }

  void skip_through_marker(const std::string& marker) {
    while (pos_ < end_) {
      const bool found = text_.substr(pos_, line_end() - pos_).find(marker) != std::string_view::npos;
      skip_line();
      if (found) return;
    }
    throw ParseError(name_, 0, "has no line containing \"" + marker + "\"");
  }

  bool may_become_expected(const std::vector<std::string>& columns) const {
    if (!options_.expected_columns) return true;
    const auto& expected = *options_.expected_columns;
    return columns.size() <= expected.size() && columns.back() == expected[columns.size() - 1];
  }

  void read_record(std::vector<std::string>& fields) {
    fields.clear();
    const std::size_t first_line = line_ + 1;
    std::string field;
    for (bool record_ended = false; !record_ended;) {
      record_ended = read_field(field, first_line);
      fields.push_back(std::move(field));
    }
  }

  // Reads the field at pos_ and the separator after it; true when that was the record's last.
  bool read_field(std::string& field, std::size_t first_line) {
    field.clear();
    if (pos_ < end_ && text_[pos_] == '"') read_quoted(field, first_line);
    // Text after a closing quote, or of an unquoted field, is taken as written.
    std::size_t stop = pos_;
    while (stop < end_ && text_[stop] != options_.separator && text_[stop] != '\n') ++stop;
    std::size_t piece_end = stop;
    const bool ends_line = stop == end_ || text_[stop] == '\n';
    if (ends_line && piece_end > pos_ && text_[piece_end - 1] == '\r') --piece_end;
    field.append(text_.substr(pos_, piece_end - pos_));
    pos_ = stop;
    if (ends_line) {
      if (pos_ < end_) skip_line();
      return true;
    }
    ++pos_;
    return false;
  }

  void read_quoted(std::string& field, std::size_t first_line) {
    ++pos_;
    while (true) {
      const std::size_t stop = quoted_text_end();
      field.append(text_.substr(pos_, stop - pos_));
      pos_ = stop;
      if (pos_ >= end_) throw ParseError(name_, first_line, "has a quoted field that is not closed");
      const char c = text_[pos_];
      const bool has_next = pos_ + 1 < end_;
      if (c == '"') {
        if (!has_next || text_[pos_ + 1] != '"') {
          ++pos_;
          return;
        }
        field += '"';
        pos_ += 2;
      } else if (c == '\r' && !(has_next && text_[pos_ + 1] == '\n')) {
        field += '\r';
        ++pos_;
      } else {
        // Line breaks inside a field are kept as "\n", whichever way the file ends its lines.
        field += '\n';
        pos_ += c == '\r' ? 2 : 1;
        ++line_;
      }
    }
  }

  // Where the quoted text from pos_ ends: at a quote or line break, or at the end.
  std::size_t quoted_text_end() const {
    std::size_t stop = pos_;
    while (stop < end_ && text_[stop] != '"' && text_[stop] != '\r' && text_[stop] != '\n') ++stop;
    return stop;
  }

  std::string_view text_;
  CsvOptions options_;
  std::string name_;
  std::size_t end_;
  CsvReadNotes* notes_;
  std::size_t pos_ = 0;
  std::size_t line_ = 0;
};

}  // namespace

core::RawTable read_csv(const std::filesystem::path& file, const CsvOptions& options) {
  return read_csv_text(decode_file(file, options.encoding), options, file.string());
}

core::RawTable read_csv_text(std::string_view text, const CsvOptions& options, std::string_view name_for_errors,
                             CsvReadNotes* notes) {
  return CsvParser(without_byte_order_mark(text, options.encoding), options, std::string(name_for_errors), notes)
      .read();
}

core::RawTable read_csv_bytes(std::string_view bytes, const CsvOptions& options, std::string_view name_for_errors) {
  const std::string name(name_for_errors);
  const std::string text = decode_bytes(bytes, options.encoding, name);
  return CsvParser(without_byte_order_mark(text, options.encoding), options, name, nullptr).read();
}

std::optional<double> parse_german_number(std::string_view text) {
  std::string plain;
  if (scan_german_number(text, plain) == NumberShape::None) return std::nullopt;
  return from_plain<double>(plain);
}

std::optional<double> parse_number(std::string_view text, NumberNotation notation) {
  std::string plain;
  if (scan_number(text, notation, plain) == NumberShape::None) return std::nullopt;
  return from_plain<double>(plain);
}

}  // namespace zuna::importer
