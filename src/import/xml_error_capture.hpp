#pragma once

#include <libxml/xmlerror.h>

#include <string>

namespace zuna::importer {

// While it lives, every message libxml2 would print on its own (encoding conversion, I/O, the
// parser's fallbacks) is kept here instead of reaching standard error. Only errors count as
// failures; warnings are dropped. Scoped to the calling thread, as libxml2's handlers are.
class XmlErrorCapture {
 public:
  XmlErrorCapture();
  ~XmlErrorCapture();
  XmlErrorCapture(const XmlErrorCapture&) = delete;
  XmlErrorCapture& operator=(const XmlErrorCapture&) = delete;

  bool has_error() const { return !first_error_.empty(); }
  // The first error reported, one line, with its line number when libxml2 gave one.
  const std::string& first_error() const { return first_error_; }

  // For parsers whose own structured handler meets an error: kept like the others.
  void keep(const xmlError& error) noexcept;

 private:
  static void on_generic(void* context, const char* format, ...) noexcept;
  static void on_structured(void* context, xmlError* error) noexcept;
  void keep_text(const std::string& text) noexcept;

  xmlGenericErrorFunc previous_generic_;
  void* previous_generic_context_;
  xmlStructuredErrorFunc previous_structured_;
  void* previous_structured_context_;
  std::string pending_generic_;  // generic messages arrive in pieces, a line at a time
  std::string first_error_;
};

}  // namespace zuna::importer
