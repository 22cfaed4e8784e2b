/*
 * Catches what libxml2 reports while an XmlErrorCapture lives and keeps the first error as one
 * line of bounded length. The constructor saves the current handlers and installs its own; the
 * destructor restores them, so nested captures must end in reverse order. Structured and generic
 * reports both end in keep_text.
 */
#include "import/xml_error_capture.hpp"

#include <libxml/globals.h>

#include <cstdarg>
#include <cstdio>

namespace zuna::importer {
namespace {

constexpr std::size_t MAX_MESSAGE_LENGTH = 400;

std::string one_line(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  for (char& c : text) {
    if (c == '\n') c = ' ';
  }
  if (text.size() > MAX_MESSAGE_LENGTH) text.resize(MAX_MESSAGE_LENGTH);
  return text;
}

}  // namespace

XmlErrorCapture::XmlErrorCapture()
    : previous_generic_(xmlGenericError),
      previous_generic_context_(xmlGenericErrorContext),
      previous_structured_(xmlStructuredError),
      previous_structured_context_(xmlStructuredErrorContext) {
  // libxml2 gets this object's address as context, so it must stay in place until the destructor
  // runs.
  xmlSetGenericErrorFunc(this, &XmlErrorCapture::on_generic);
  xmlSetStructuredErrorFunc(this, &XmlErrorCapture::on_structured);
}

XmlErrorCapture::~XmlErrorCapture() {
  xmlSetStructuredErrorFunc(previous_structured_context_, previous_structured_);
  xmlSetGenericErrorFunc(previous_generic_context_, previous_generic_);
}

void XmlErrorCapture::keep(const xmlError& error) noexcept {
  // Warnings are dropped, and so are errors after the first.
  if (error.level < XML_ERR_ERROR || has_error()) return;
  try {
    std::string text = error.message ? error.message : "unknown error";
    if (error.line > 0) text = "line " + std::to_string(error.line) + ": " + text;
    keep_text(text);
  } catch (...) {
    // Out of memory while keeping a message: the failure shows without its text.
  }
}

void XmlErrorCapture::on_generic(void* context, const char* format, ...) noexcept {
  auto* self = static_cast<XmlErrorCapture*>(context);
  char piece[512];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(piece, sizeof piece, format, arguments);
  va_end(arguments);
  // No exception may leave the handler, as its callers are C code.
  try {
    self->pending_generic_ += piece;
    // Generic messages can arrive in pieces, so they are joined until a newline or the length
    // limit.
    if (self->pending_generic_.size() > MAX_MESSAGE_LENGTH || self->pending_generic_.ends_with('\n')) {
      self->keep_text(self->pending_generic_);
      self->pending_generic_.clear();
    }
  } catch (...) {
    // As above.
  }
}

void XmlErrorCapture::on_structured(void* context, xmlError* error) noexcept {
  if (error != nullptr) static_cast<XmlErrorCapture*>(context)->keep(*error);
}

void XmlErrorCapture::keep_text(const std::string& text) noexcept {
  if (has_error()) return;
  try {
    first_error_ = one_line(text);
    // A message of only spaces and newlines is empty after trimming, yet must still show as an
    // error.
    if (first_error_.empty()) first_error_ = "unknown error";
  } catch (...) {
    // As above.
  }
}

}  // namespace zuna::importer
