/*
 * Checks the rules by which a request head is refused or passed on, without a socket: a text goes
 * into RequestHead::parse, and the result holds the status, the body length and the head to
 * forward. One table pairs heads with the status expected for them, and many refused heads differ
 * from an acceptable one in a single point. A second test compares the forwarded head byte for
 * byte.
 */
#include "dashboard/request_head.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace zuna::dashboard {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Numbered names keep the fields distinct, so a refusal comes from their count and not from a
// repeated name. The caller adds the empty line that ends the head.
std::string fields(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "X-Field-" + std::to_string(i) + ": value\r\n";
  return text;
}

TEST(RequestHead, HeadsBreakingARuleAreRefusedWithTheirStatus) {
  struct HeadCase {
    const char* what;
    std::string head;
    int status;  // 0: passed on
  };
  // Host counts as a field: MAX_FIELDS - 1 others reach the cap and pass, MAX_FIELDS others go one
  // over. The oversized head has MAX_HEAD_BYTES letters in one value, so the text around them
  // takes it past the limit. The null character is added as a std::string of length 1, because a
  // plain literal would be cut off at it when converted.
  const HeadCase cases[] = {
      {"plain GET", "GET / HTTP/1.1\r\nHost: 127.0.0.1:8050\r\n\r\n", 0},
      {"HTTP/1.0 without Host", "GET /_page HTTP/1.0\r\n\r\n", 0},
      {"POST with a body", "POST /_handler/a HTTP/1.1\r\nHost: localhost\r\nContent-Length: 12\r\n\r\n", 0},
      {"fields up to the cap", "GET / HTTP/1.1\r\nHost: localhost\r\n" + fields(RequestHead::MAX_FIELDS - 1) + "\r\n", 0},
      {"two Host fields", "GET / HTTP/1.1\r\nHost: localhost\r\nHost: evil.example\r\n\r\n", 400},
      {"two Host fields, other case", "GET / HTTP/1.1\r\nHost: localhost\r\nhOST: localhost\r\n\r\n", 400},
      {"one field too many", "GET / HTTP/1.1\r\nHost: localhost\r\n" + fields(RequestHead::MAX_FIELDS) + "\r\n", 431},
      {"head too large", "GET / HTTP/1.1\r\nX-Big: " + std::string(RequestHead::MAX_HEAD_BYTES, 'a') + "\r\n\r\n", 431},
      {"body too large",
       "POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: " + std::to_string(RequestHead::MAX_BODY_BYTES + 1) +
           "\r\n\r\n",
       413},
      {"body length beyond any number", "POST / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n", 413},
      {"negative body length", "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400},
      {"body length with a sign", "POST / HTTP/1.1\r\nContent-Length: +1\r\n\r\n", 400},
      {"two body lengths", "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 1\r\n\r\n", 400},
      {"chunked body", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 411},
      {"waits for 100 Continue", "POST / HTTP/1.1\r\nExpect: 100-Continue\r\nContent-Length: 1\r\n\r\n", 0},
      {"expects something else", "POST / HTTP/1.1\r\nExpect: miracles\r\n\r\n", 417},
      {"bare line feed", "GET / HTTP/1.1\nHost: localhost\r\n\r\n", 400},
      {"bare carriage return", "GET / HTTP/1.1\r\nHost: local\rhost\r\n\r\n", 400},
      {"folded field", "GET / HTTP/1.1\r\nHost: localhost\r\n  more\r\n\r\n", 400},
      {"field without colon", "GET / HTTP/1.1\r\nHost localhost\r\n\r\n", 400},
      {"space before colon", "GET / HTTP/1.1\r\nHost : localhost\r\n\r\n", 400},
      {"control character in a value", "GET / HTTP/1.1\r\nX-A: a" + std::string(1, '\0') + "b\r\n\r\n", 400},
      {"unknown version", "GET / HTTP/2.0\r\n\r\n", 400},
      {"space in the target", "GET /a b HTTP/1.1\r\n\r\n", 400},
      {"empty line first", "\r\nGET / HTTP/1.1\r\n\r\n", 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto head = RequestHead::parse(c.head);
    // The reason is printed when the status differs, which shows the rule that was applied
    // instead.
    EXPECT_EQ(head.status(), c.status) << head.reason();
    // Status 0 and "not refused" have to agree, as callers may ask either way.
    EXPECT_EQ(head.is_refused(), c.status != 0);
  }
}

// One request per connection: the server closes after its answer, whatever the client asked.
TEST(RequestHead, PassedOnHeadAsksTheServerToCloseAndKeepsTheOtherFields) {
  const auto head = RequestHead::parse(
      "POST /_handler/a HTTP/1.1\r\nHost: localhost:8050\r\nConnection: keep-alive\r\nKeep-Alive: timeout=5\r\n"
      "Content-Type: application/json\r\nContent-Length: 12\r\n\r\n");
  ASSERT_FALSE(head.is_refused());
  EXPECT_EQ(head.body_length(), 12U);
  // Connection and Keep-Alive from the client are dropped and a single "Connection: close" is put
  // at the end; the other fields keep their order and spelling.
  EXPECT_EQ(head.forwarded(),
            "POST /_handler/a HTTP/1.1\r\nHost: localhost:8050\r\nContent-Type: application/json\r\n"
            "Content-Length: 12\r\nConnection: close\r\n\r\n");
  EXPECT_THAT(head.forwarded(), Not(HasSubstr("keep-alive")));
}

}  // namespace
}  // namespace zuna::dashboard
