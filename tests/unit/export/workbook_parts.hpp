/*
 * Opens a written workbook as a zip archive, parses single XML parts and answers questions about
 * how a cell looks or how wide a column is. WorkbookLook reads the styles part once, in its
 * constructor, and keeps one CellLook for each cell format. Later queries open the archive again,
 * parse the sheet part and, for a cell, use its style index to pick from that list. The lookup
 * helpers take a null node and return an empty result, so calls can be chained through elements
 * that are absent. A part that cannot be read or parsed ends in a std::runtime_error.
 */
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zip.h>

#include <charconv>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The look of a written workbook as its XML parts store it: the cell styles and column widths
// that a cell reader does not report.
namespace zuna::test {

// Discarding closes the archive without writing anything back, which fits the read-only use here.
struct ZipDiscard {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileClose {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
struct XmlDocFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

inline std::string zip_part(const std::filesystem::path& file, const std::string& part) {
  int error = 0;
  std::unique_ptr<zip_t, ZipDiscard> archive(zip_open(file.c_str(), ZIP_RDONLY, &error));
  if (!archive) throw std::runtime_error("not a zip: " + file.string());
  zip_stat_t stat;
  // The stat supplies the uncompressed size, which sets the length of the buffer read below.
  if (zip_stat(archive.get(), part.c_str(), 0, &stat) != 0) throw std::runtime_error("no part " + part);
  // Declared after the archive, so the entry is closed first when both go out of scope, also on a
  // throw.
  std::unique_ptr<zip_file_t, ZipFileClose> entry(zip_fopen(archive.get(), part.c_str(), 0));
  if (!entry) throw std::runtime_error("cannot open part " + part);
  std::string text(stat.size, '\0');
  // One read must deliver the whole part; an error (-1) and a short read both fail this
  // comparison.
  if (zip_fread(entry.get(), text.data(), stat.size) != static_cast<zip_int64_t>(stat.size))
    throw std::runtime_error("cannot read part " + part);
  return text;
}

inline std::vector<std::string> zip_part_names(const std::filesystem::path& file) {
  int error = 0;
  std::unique_ptr<zip_t, ZipDiscard> archive(zip_open(file.c_str(), ZIP_RDONLY, &error));
  if (!archive) throw std::runtime_error("not a zip: " + file.string());
  std::vector<std::string> names;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive.get(), 0); ++i)
    names.emplace_back(zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0));
  return names;
}

inline std::unique_ptr<xmlDoc, XmlDocFree> parse_xml(const std::string& text) {
  // The tree keeps its own copy of the text, but nodes found in it are valid only while this
  // document lives.
  std::unique_ptr<xmlDoc, XmlDocFree> doc(
      xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, XML_PARSE_NONET));
  if (!doc) throw std::runtime_error("malformed XML");
  return doc;
}

// The type check keeps text and comment nodes out, so whitespace between elements does not match.
inline bool named(const xmlNode* node, std::string_view name) {
  return node->type == XML_ELEMENT_NODE && name == reinterpret_cast<const char*>(node->name);
}

// Looks at direct children only and keeps document order, on which the index lookups in
// read_styles depend.
inline std::vector<const xmlNode*> children(const xmlNode* parent, std::string_view name) {
  std::vector<const xmlNode*> found;
  for (const xmlNode* child = parent ? parent->children : nullptr; child; child = child->next)
    if (named(child, name)) found.push_back(child);
  return found;
}

inline const xmlNode* child(const xmlNode* parent, std::string_view name) {
  const auto found = children(parent, name);
  return found.empty() ? nullptr : found.front();
}

// An absent attribute and an empty one both come back as an empty string.
inline std::string attribute(const xmlNode* node, const char* name) {
  if (node == nullptr) return {};
  for (const xmlAttr* attr = node->properties; attr; attr = attr->next) {
    if (std::string_view(reinterpret_cast<const char*>(attr->name)) == name && attr->children)
      return reinterpret_cast<const char*>(attr->children->content);
  }
  return {};
}

// Text without a leading number leaves the 0 in place. A cell without an "s" attribute thus gets
// style 0, the default format.
inline int attribute_number(const xmlNode* node, const char* name) {
  const std::string text = attribute(node, name);
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

struct CellLook {
  std::string number_format;  // "General" for none
  bool bold = false;
  std::string horizontal;
  std::string vertical;
  bool thin_border = false;  // on all four sides
};

// Sheets are addressed by their position, as libxlsxwriter numbers the sheet parts.
class WorkbookLook {
 public:
  explicit WorkbookLook(std::filesystem::path file) : file_(std::move(file)) { read_styles(); }

  // Throws if the sheet has no such cell, so a test cannot mistake an unwritten cell for an
  // unstyled one. The look is returned by value because the parsed sheet is freed on return.
  CellLook cell(int sheet, const std::string& ref) const {
    const auto doc = parse_xml(zip_part(file_, sheet_part(sheet)));
    const xmlNode* data = child(xmlDocGetRootElement(doc.get()), "sheetData");
    for (const xmlNode* row : children(data, "row"))
      for (const xmlNode* c : children(row, "c"))
        if (attribute(c, "r") == ref) return looks_.at(static_cast<std::size_t>(attribute_number(c, "s")));
    throw std::runtime_error("no cell " + ref);
  }

  // The width a user sees (libxlsxwriter stores it with the padding of the default font).
  std::optional<double> column_width(int sheet, int column) const {
    const auto doc = parse_xml(zip_part(file_, sheet_part(sheet)));
    for (const xmlNode* col : children(child(xmlDocGetRootElement(doc.get()), "cols"), "col")) {
      // The file counts columns from 1 and its ranges include both ends: column 5 here is 6 there,
      // and matches min=6 max=6 as well as min=4 max=8.
      if (attribute_number(col, "min") <= column + 1 && column + 1 <= attribute_number(col, "max")) {
        const std::string text = attribute(col, "width");
        double width = 0;
        std::from_chars(text.data(), text.data() + text.size(), width);
        // A stored 10.7109375 is reported as 10.
        return width - 0.7109375;
      }
    }
    // No col element covers the column, so it has the sheet's default width.
    return std::nullopt;
  }

  std::string sheet_xml(int sheet) const { return zip_part(file_, sheet_part(sheet)); }

 private:
  static std::string sheet_part(int sheet) { return "xl/worksheets/sheet" + std::to_string(sheet + 1) + ".xml"; }

  // Fonts, borders and number formats are collected first because each xf refers to them by id or
  // position.
  void read_styles() {
    const auto doc = parse_xml(zip_part(file_, "xl/styles.xml"));
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    // Only formats listed in numFmts get their code; another id is reported by number, for example
    // "builtin 14".
    std::map<int, std::string> formats{{0, "General"}};
    for (const xmlNode* fmt : children(child(root, "numFmts"), "numFmt"))
      formats[attribute_number(fmt, "numFmtId")] = attribute(fmt, "formatCode");
    std::vector<bool> bold_fonts;
    for (const xmlNode* font : children(child(root, "fonts"), "font")) bold_fonts.push_back(child(font, "b") != nullptr);
    std::vector<bool> thin_borders;
    for (const xmlNode* border : children(child(root, "borders"), "border")) {
      bool thin = true;
      // A side that is missing yields an empty style, which makes the whole border count as not
      // thin.
      for (const char* side : {"left", "right", "top", "bottom"}) thin = thin && attribute(child(border, side), "style") == "thin";
      thin_borders.push_back(thin);
    }
    for (const xmlNode* xf : children(child(root, "cellXfs"), "xf")) {
      CellLook look;
      const int format_id = attribute_number(xf, "numFmtId");
      look.number_format = formats.count(format_id) ? formats[format_id] : "builtin " + std::to_string(format_id);
      // The checked access throws on a font position beyond the list, as the border lookup below
      // does.
      look.bold = bold_fonts.at(static_cast<std::size_t>(attribute_number(xf, "fontId")));
      look.thin_border = thin_borders.at(static_cast<std::size_t>(attribute_number(xf, "borderId")));
      look.horizontal = attribute(child(xf, "alignment"), "horizontal");
      look.vertical = attribute(child(xf, "alignment"), "vertical");
      looks_.push_back(look);
    }
  }

  std::filesystem::path file_;
  // Indexed by the position of the xf in cellXfs, the number that a cell's "s" attribute holds.
  std::vector<CellLook> looks_;
};

}  // namespace zuna::test
