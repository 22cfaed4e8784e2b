#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "import/xml_error_capture.hpp"
#include "import/xml_handles.hpp"
#include "import/zip_part_stream.hpp"

namespace zuna::importer {

// The XML of one workbook part, read node by node while the part inflates, so a large sheet is
// never held whole. Nothing is fetched from the network and a DOCTYPE is refused, so no entity
// can be declared. Malformed XML or a DOCTYPE throw XlsxError naming the file and the part.
class XmlPartReader {
 public:
  enum class Node { ElementStart, ElementEnd, Text, Other };

  explicit XmlPartReader(ZipPartStream part);
  // libxml2 keeps a pointer to the part it reads.
  XmlPartReader(const XmlPartReader&) = delete;
  XmlPartReader& operator=(const XmlPartReader&) = delete;

  // Moves to the next node; false at the end of the document.
  bool next();

  Node node() const { return node_; }
  // An element written as <x/>, which gets no ElementEnd.
  bool is_empty_element() const { return empty_element_; }
  // The local name, without prefix, of the current element or attribute.
  std::string_view name() const;
  // The text of the current text node or attribute.
  std::string_view value() const;
  // Steps through the current element's attributes, namespace declarations left out; false after
  // the last one, and back on the element.
  bool next_attribute();

 private:
  static int read_part(void* context, char* buffer, int size) noexcept;
  static void keep_error(void* context, xmlError* error) noexcept;
  [[noreturn]] void throw_failure() const;

  ZipPartStream part_;
  std::exception_ptr part_failure_;
  std::string xml_error_;
  XmlErrorCapture other_errors_;  // outlives the reader: its encoding and I/O messages land here
  XmlTextReaderPtr reader_;
  Node node_ = Node::Other;
  bool empty_element_ = false;
};

}  // namespace zuna::importer
