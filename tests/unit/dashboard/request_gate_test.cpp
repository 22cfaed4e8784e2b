/*
 * Runs a request gate on a TCP port in front of a real httplib server on a Unix socket and talks
 * to it through raw sockets. A request goes from the client to the gate, which refuses it or
 * passes it on, and the answer comes back the same way. The server counts what reaches it, so a
 * test can tell a refusal by the gate from an error answer of the server. Gate and server each run
 * in a thread of the fixture, which joins both at the end.
 */
#include "dashboard/request_gate.hpp"

#include <sys/socket.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dashboard/request_head.hpp"
#include "support/raw_client.hpp"

namespace zuna::dashboard {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using test::RawClient;

// Long enough for the requests that are meant to succeed, short enough that the timeout test does
// not hold up the run.
constexpr std::chrono::milliseconds SHORT_DEADLINE{500};

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A gate with an httplib server behind it that echoes request bodies and counts requests.
class RequestGateTest : public ::testing::Test {
 protected:
  // The server binds to the socket path the gate names, and both are bound before their threads
  // start, so a client can connect as soon as the constructor is done.
  explicit RequestGateTest(std::chrono::milliseconds deadline = SHORT_DEADLINE) : gate_(deadline) {
    server_.set_address_family(AF_UNIX);
    server_.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
      ++requests_;
      res.set_content("echo:" + req.body, "text/plain");
    });
    server_.Get("/", [this](const httplib::Request&, httplib::Response& res) {
      ++requests_;
      res.set_content("root", "text/plain");
    });
    // With AF_UNIX httplib takes the first argument as a socket path, so 80 is no real port. A
    // throw here comes before a thread is started; destroying a running std::thread would end the
    // program.
    if (!server_.bind_to_port(gate_.server_socket().string(), 80)) throw std::runtime_error("cannot bind the server");
    // Port 0 lets the system choose a free one, which the tests read back with gate_.port().
    gate_.bind(0);
    server_thread_ = std::thread([this] { server_.listen_after_bind(); });
    gate_thread_ = std::thread([this] { gate_.serve(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  // The gate ends first, so that it passes nothing more to a server that is shutting down.
  ~RequestGateTest() override {
    stop_gate();
    server_.stop();
    server_thread_.join();
  }

  // May be called twice: a test can stop the gate itself, and the destructor then finds the thread
  // already joined and returns.
  void stop_gate() {
    if (!gate_thread_.joinable()) return;
    gate_.stop();
    gate_thread_.join();
  }

  RequestGate gate_;
  httplib::Server server_;
  // Atomic because the server's threads count while the test's thread reads.
  std::atomic<int> requests_ = 0;
  std::thread server_thread_;
  std::thread gate_thread_;
};

TEST_F(RequestGateTest, RequestAndAnswerPassWholeAndTheConnectionThenCloses) {
  RawClient client(gate_.port());
  // Both requests go out in one piece, so the second is already waiting behind "hello" when the
  // gate handles the first.
  ASSERT_TRUE(client.send("POST /echo HTTP/1.1\r\nHost: localhost\r\nContent-Length: 5\r\n\r\nhello"
                          "GET / HTTP/1.1\r\nHost: localhost\r\n\r\n"));
  const auto answer = client.read_all();
  EXPECT_THAT(answer, StartsWith("HTTP/1.1 200 OK\r\n"));
  EXPECT_THAT(answer, HasSubstr("Connection: close\r\n"));
  EXPECT_THAT(answer, HasSubstr("\r\n\r\necho:hello"));
  // A second request on the connection is not served: every request passes the gate alone.
  EXPECT_EQ(count_of(answer, "HTTP/1.1 "), 1U);
  EXPECT_EQ(requests_, 1);
}

// As curl does for a larger body: the head, then the body only after "100 Continue".
TEST_F(RequestGateTest, AClientWaitingToContinueIsToldToAndServedOnce) {
  RawClient client(gate_.port());
  ASSERT_TRUE(client.send("POST /echo HTTP/1.1\r\nHost: localhost\r\nExpect: 100-continue\r\nContent-Length: 5\r\n\r\n"));
  // The interim answer is exactly 25 bytes: 21 for "HTTP/1.1 100 Continue" and 4 for the two line
  // ends.
  char interim[25] = {};
  // MSG_WAITALL waits for the full 25 bytes, and the fixed size leaves what follows for read_all.
  ASSERT_EQ(::recv(client.fd(), interim, sizeof(interim), MSG_WAITALL), static_cast<ssize_t>(sizeof(interim)));
  EXPECT_EQ(std::string(interim, sizeof(interim)), "HTTP/1.1 100 Continue\r\n\r\n");
  ASSERT_TRUE(client.send("hello"));
  const auto answer = client.read_all();
  EXPECT_THAT(answer, StartsWith("HTTP/1.1 200 OK\r\n"));
  EXPECT_THAT(answer, HasSubstr("\r\n\r\necho:hello"));
  EXPECT_EQ(count_of(answer, "100 Continue"), 0U);
}

TEST_F(RequestGateTest, RefusedRequestsNeverReachTheServer) {
  struct RefusalCase {
    const char* what;
    std::string request;
    const char* status_line;
  };
  std::string many_fields;
  // The loop runs to MAX_FIELDS inclusive, which makes one field more than allowed even before
  // Host is counted.
  for (std::size_t i = 0; i <= RequestHead::MAX_FIELDS; ++i) many_fields += "X-" + std::to_string(i) + ": a\r\n";
  // The large body is announced but not sent, and the endless head has no closing empty line, so
  // both have to be refused without waiting for the rest.
  const RefusalCase cases[] = {
      {"two Host fields", "GET / HTTP/1.1\r\nHost: localhost\r\nHost: evil.example\r\n\r\n", "HTTP/1.1 400 "},
      {"too many fields", "GET / HTTP/1.1\r\nHost: localhost\r\n" + many_fields + "\r\n", "HTTP/1.1 431 "},
      {"endless head", "GET / HTTP/1.1\r\nX-Big: " + std::string(RequestHead::MAX_HEAD_BYTES + 1, 'a'), "HTTP/1.1 431 "},
      {"body too large", "POST /echo HTTP/1.1\r\nHost: localhost\r\nContent-Length: 2000000\r\n\r\n", "HTTP/1.1 413 "},
      {"chunked body", "POST /echo HTTP/1.1\r\nHost: localhost\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
       "HTTP/1.1 411 "},
      {"bare line feeds", "GET / HTTP/1.1\nHost: localhost\n", "HTTP/1.1 400 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RawClient client(gate_.port());
    ASSERT_TRUE(client.send(c.request));
    const auto answer = client.read_all();
    EXPECT_THAT(answer, StartsWith(c.status_line));
    EXPECT_THAT(answer, HasSubstr("Connection: close\r\n"));
  }
  EXPECT_EQ(requests_, 0);
}

TEST_F(RequestGateTest, AClientTooSlowIsAnsweredWithATimeoutAndClosed) {
  RawClient slow(gate_.port());
  // Three of the five announced bytes, so the gate keeps waiting for the body until the deadline.
  ASSERT_TRUE(slow.send("POST /echo HTTP/1.1\r\nHost: localhost\r\nContent-Length: 5\r\n\r\nhel"));
  // Connected before the slow client is read, so both deadlines run during the same wait.
  RawClient silent(gate_.port());
  ASSERT_TRUE(silent.is_connected());
  EXPECT_THAT(slow.read_all(), StartsWith("HTTP/1.1 408 "));
  // One that never said anything is just closed, like an idle connection.
  EXPECT_EQ(silent.read_all(), "");
  EXPECT_EQ(requests_, 0);
}

class RequestGateStopTest : public RequestGateTest {
 protected:
  // The long deadline keeps a timeout from ending the connections in place of the stop under test.
  RequestGateStopTest() : RequestGateTest(std::chrono::minutes(10)) {}
};

TEST_F(RequestGateStopTest, StopEndsWaitingConnectionsAtOnceWithoutAnAnswer) {
  std::vector<std::unique_ptr<RawClient>> slow;
  for (int i = 0; i < 20; ++i) {
    slow.push_back(std::make_unique<RawClient>(gate_.port()));
    // The head breaks off inside the Host field, so each connection is still waiting for input
    // when the gate stops.
    ASSERT_TRUE(slow.back()->send("GET / HTTP/1.1\r\nHost: loc"));
  }
  stop_gate();  // would wait for the ten-minute deadline if stop did not end the connections
  for (auto& client : slow) EXPECT_EQ(client->read_all(), "");
  EXPECT_EQ(requests_, 0);
}

}  // namespace
}  // namespace zuna::dashboard
