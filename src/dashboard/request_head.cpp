/*
 * Turns the raw head of a request into either a refusal or a rewritten head to pass on. parse cuts
 * the text into lines with split_lines, checks the first with is_request_line, then walks the
 * fields once, counting those that must not repeat and copying the kept ones. The first broken
 * rule met ends the work with its status, so later steps can rely on the earlier checks.
 */
#include "dashboard/request_head.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

namespace zuna::dashboard {

namespace {

bool is_token_char(unsigned char c) {
  return std::isalnum(c) != 0 || std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool is_token(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return is_token_char(c); });
}

// Visible characters, spaces and tabs; no other control character.
bool is_field_value(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c == '\t' || (c >= 0x20 && c != 0x7f); });
}

bool is_target(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return c > 0x20 && c != 0x7f; });
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Splits at CRLF; false when a CR or LF stands alone, since a server that took a bare LF for a
// line end would see other requests than the gate does.
bool split_lines(std::string_view head, std::vector<std::string_view>& lines) {
  while (!head.empty()) {
    const auto end = head.find("\r\n");
    if (end == std::string_view::npos) return false;
    const auto line = head.substr(0, end);
    if (line.find_first_of("\r\n") != std::string_view::npos) return false;
    lines.push_back(line);
    head.remove_prefix(end + 2);
  }
  return true;
}

// The outer spaces delimit the target, so a third space falls into it and is_target refuses it:
// "GET /a b HTTP/1.1" has the target "/a b".
bool is_request_line(std::string_view line) {
  const auto first = line.find(' ');
  const auto last = line.rfind(' ');
  if (first == std::string_view::npos || first == last) return false;
  const auto version = line.substr(last + 1);
  return is_token(line.substr(0, first)) && is_target(line.substr(first + 1, last - first - 1)) &&
         (version == "HTTP/1.1" || version == "HTTP/1.0");
}

}  // namespace

RequestHead RequestHead::parse(std::string_view head) {
  if (head.size() > MAX_HEAD_BYTES) return {431, "the request head is too large"};
  std::vector<std::string_view> lines;
  // The shortest head is a request line and the empty end line. An empty line between the fields
  // passes here but has no colon, so the field loop refuses it.
  if (!split_lines(head, lines) || lines.size() < 2 || !lines.back().empty() || !is_request_line(lines.front()))
    return {400, "malformed request"};
  lines.pop_back();
  if (lines.size() - 1 > MAX_FIELDS) return {431, "too many header fields"};

  std::string forwarded(lines.front());
  forwarded += "\r\n";
  int hosts = 0;
  int lengths = 0;
  std::size_t body_length = 0;
  bool expects_continue = false;
  for (auto line = lines.begin() + 1; line != lines.end(); ++line) {
    const auto colon = line->find(':');
    // A folded line begins with a space or tab, and "Host : a" has a space before its colon; in
    // neither is the part before the colon a token, so both are refused.
    if (colon == std::string_view::npos || !is_token(line->substr(0, colon)) || !is_field_value(line->substr(colon + 1)))
      return {400, "malformed header field"};
    const auto name = lower(line->substr(0, colon));
    const auto value = trimmed(line->substr(colon + 1));
    if (name == "host") ++hosts;
    if (name == "transfer-encoding") return {411, "a request body needs a Content-Length"};
    if (name == "content-length") {
      ++lengths;
      // from_chars takes no plus or minus sign here and stops at the first non-digit, so "12a"
      // leaves end short of the value's end and gives 400; a number beyond size_t gives 413.
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), body_length);
      if (value.empty() || error != std::errc() || end != value.data() + value.size())
        return {error == std::errc::result_out_of_range ? 413 : 400,
                error == std::errc::result_out_of_range ? "the request body is too large" : "malformed Content-Length"};
      if (body_length > MAX_BODY_BYTES) return {413, "the request body is too large"};
    }
    if (name == "expect") {
      if (lower(value) != "100-continue") return {417, "only 100-continue can be expected"};
      expects_continue = true;
      continue;
    }
    if (name == "connection" || name == "keep-alive") continue;
    // Passed on as received, with its case and spacing; only the checks use the lowered name and
    // the trimmed value.
    forwarded.append(*line).append("\r\n");
  }
  if (hosts > 1) return {400, "a request names one Host"};
  if (lengths > 1) return {400, "a request has one Content-Length"};
  // Stands in for the Connection and Keep-Alive fields dropped above; the empty line ends the
  // head.
  forwarded += "Connection: close\r\n\r\n";
  return {body_length, expects_continue, std::move(forwarded)};
}

}  // namespace zuna::dashboard
