/*
 * Turns a zip part that is still inflating into a forward walk over XML nodes. libxml2 pulls bytes
 * through read_part, which asks the part stream for the next chunk, while next() sorts the current
 * node into the few kinds callers tell apart. The callbacks cannot throw, so they keep failures in
 * members, and next() raises them through throw_failure once control is back from libxml2.
 */
#include "import/xml_part_reader.hpp"

#include <utility>

#include "import/xlsx_error.hpp"

namespace zuna::importer {
namespace {

// The view borrows memory libxml2 owns, so copy whatever must outlast the reader's next step; a
// missing text and an empty one look the same.
std::string_view view_of(const xmlChar* text) {
  return text == nullptr ? std::string_view() : std::string_view(reinterpret_cast<const char*>(text));
}

std::string trimmed_message(const char* message) {
  std::string text = message == nullptr ? "unknown error" : message;
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

}  // namespace

XmlPartReader::XmlPartReader(ZipPartStream part) : part_(std::move(part)) {
  reader_.reset(xmlReaderForIO(&XmlPartReader::read_part, nullptr, this, part_.part_name().c_str(), nullptr,
                               XML_PARSE_NONET | XML_PARSE_COMPACT));
  if (!reader_) {
    // Creating the reader can already pull bytes through read_part, so a failure of the zip stream
    // goes ahead of the general message.
    if (part_failure_) std::rethrow_exception(part_failure_);
    throw XlsxError(part_.file_name() + ": part " + part_.part_name() + " cannot be read as XML");
  }
  xmlTextReaderSetStructuredErrorHandler(reader_.get(), &XmlPartReader::keep_error, this);
}

bool XmlPartReader::next() {
  const int result = xmlTextReaderRead(reader_.get());
  // A kept failure counts even when libxml2 reports a node or the end, or a part cut short could
  // pass for a complete one.
  if (result < 0 || part_failure_ || other_errors_.has_error()) throw_failure();
  if (result == 0) return false;
  switch (xmlTextReaderNodeType(reader_.get())) {
    case XML_READER_TYPE_ELEMENT:
      node_ = Node::ElementStart;
      empty_element_ = xmlTextReaderIsEmptyElement(reader_.get()) == 1;
      break;
    case XML_READER_TYPE_END_ELEMENT:
      node_ = Node::ElementEnd;
      break;
    case XML_READER_TYPE_TEXT:
    case XML_READER_TYPE_CDATA:
    case XML_READER_TYPE_WHITESPACE:
    case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
      node_ = Node::Text;
      break;
    case XML_READER_TYPE_DOCUMENT_TYPE:
      throw XlsxError(part_.file_name() + ": part " + part_.part_name() +
                      " has a DOCTYPE, which no workbook has; it is not read");
    default:
      node_ = Node::Other;
  }
  return true;
}

std::string_view XmlPartReader::name() const { return view_of(xmlTextReaderConstLocalName(reader_.get())); }

std::string_view XmlPartReader::value() const { return view_of(xmlTextReaderConstValue(reader_.get())); }

// A caller that stops before false stays on the attribute, and name() and value() keep answering
// for it.
bool XmlPartReader::next_attribute() {
  while (xmlTextReaderMoveToNextAttribute(reader_.get()) == 1)
    if (xmlTextReaderIsNamespaceDecl(reader_.get()) != 1) return true;
  xmlTextReaderMoveToElement(reader_.get());
  return false;
}

int XmlPartReader::read_part(void* context, char* buffer, int size) noexcept {
  auto* self = static_cast<XmlPartReader*>(context);
  try {
    return static_cast<int>(self->part_.read(buffer, static_cast<std::size_t>(size)));
  } catch (...) {
    // An exception must not unwind through libxml2's C frames; it waits here, and -1 tells the
    // parser that the input failed.
    self->part_failure_ = std::current_exception();
    return -1;
  }
}

void XmlPartReader::keep_error(void* context, xmlError* error) noexcept {
  auto* self = static_cast<XmlPartReader*>(context);
  if (error == nullptr || error->level < XML_ERR_ERROR || !self->xml_error_.empty()) return;
  try {
    self->xml_error_ = "line " + std::to_string(error->line) + ": " + trimmed_message(error->message);
  } catch (...) {
    // Out of memory while keeping a message: the failure is still reported, without its text.
  }
}

void XmlPartReader::throw_failure() const {
  if (part_failure_) std::rethrow_exception(part_failure_);
  std::string reason = xml_error_.empty() ? other_errors_.first_error() : xml_error_;
  if (reason.empty()) reason = "unknown error";
  throw XlsxError(part_.file_name() + ": malformed XML in part " + part_.part_name() + ", " + reason);
}

}  // namespace zuna::importer
