#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace zuna::dashboard {

// The head of one HTTP/1.x request as the request gate checks it before the server sees it:
// CRLF line ends only, no folded lines, at most MAX_FIELDS header fields, one Host, at most
// one Content-Length up to MAX_BODY_BYTES, no Transfer-Encoding. A head that breaks a rule is
// refused with its status and a short text for the client; nothing is thrown.
class RequestHead {
 public:
  static constexpr std::size_t MAX_HEAD_BYTES = 64 * 1024;
  static constexpr std::size_t MAX_FIELDS = 100;
  static constexpr std::size_t MAX_BODY_BYTES = 1024 * 1024;

  // `head` runs up to and including the empty line that ends it.
  static RequestHead parse(std::string_view head);

  bool is_refused() const { return status_ != 0; }
  // For a refused head: the status to answer with and why.
  int status() const { return status_; }
  const std::string& reason() const { return reason_; }

  std::size_t body_length() const { return body_length_; }
  // The client waits for "100 Continue" before it sends the body; the gate answers it, so the
  // field is not passed on.
  bool expects_continue() const { return expects_continue_; }
  // The head as passed on: one request per connection, so the server closes after answering.
  const std::string& forwarded() const { return forwarded_; }

 private:
  RequestHead(int status, std::string reason) : status_(status), reason_(std::move(reason)) {}
  RequestHead(std::size_t body_length, bool expects_continue, std::string forwarded)
      : body_length_(body_length), expects_continue_(expects_continue), forwarded_(std::move(forwarded)) {}

  int status_ = 0;
  std::string reason_;
  std::size_t body_length_ = 0;
  bool expects_continue_ = false;
  std::string forwarded_;
};

}  // namespace zuna::dashboard
