/*
 * Takes one client socket through a single request and answer: run() reads and checks the request,
 * connects to the server's Unix socket, sends the rewritten request and copies the answer back.
 * Sending and receiving never block by themselves; they wait in wait_for(), which also watches the
 * stop event, so a stop interrupts them. The server is contacted only once head and body are
 * complete, so a client that sends slowly does not occupy it.
 */
#include "dashboard/gated_connection.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include "dashboard/request_head.hpp"

namespace zuna::dashboard {

namespace {

constexpr std::chrono::seconds LINGER{1};

std::string reason_phrase(int status) {
  switch (status) {
    case 400: return "Bad Request";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 417: return "Expectation Failed";
    case 431: return "Request Header Fields Too Large";
    default: return "Service Unavailable";
  }
}

// EINTR belongs here because the callers treat it the same way: wait, then try again.
bool would_block() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR; }

// A line feed not preceded by a carriage return among the bytes from `from` on.
bool has_bare_line_feed(const std::string& bytes, std::size_t from) {
  // The byte before the line feed may lie before `from`, so a carriage return and line feed split
  // between two reads still count as a pair.
  for (auto at = bytes.find('\n', from); at != std::string::npos; at = bytes.find('\n', at + 1))
    if (at == 0 || bytes[at - 1] != '\r') return true;
  return false;
}

}  // namespace

GatedConnection::GatedConnection(core::UniqueFd client, const std::filesystem::path& server_socket, int stop_event,
                                 std::chrono::milliseconds request_deadline)
    : client_(std::move(client)),
      server_socket_(server_socket),
      stop_event_(stop_event),
      request_deadline_(request_deadline) {}

void GatedConnection::run() {
  // A refused request has already been answered inside read_request(), so an empty result leads
  // straight to closing.
  if (const auto request = read_request()) {
    const auto server = connect_to_server();
    // No final answer has begun here, so a 503 can still be sent; once relaying has started, a
    // failure just ends the connection.
    if (server.is_open() && send_all(server.get(), *request)) relay_answer(server.get());
    else refuse(503, "the dashboard is not available");
  }
  close_gently();
}

std::optional<std::string> GatedConnection::read_request() {
  // One deadline covers head and body together; arriving bytes do not extend it.
  const auto deadline = Clock::now() + request_deadline_;
  std::string received;
  // Bytes before `scanned` have been searched for line ends, so each round looks only at what the
  // last read added.
  std::size_t scanned = 0;
  std::size_t lines = 0;
  std::size_t head_end = 0;
  std::optional<RequestHead> head;
  std::array<char, 16 * 1024> buffer{};
  while (true) {
    if (!head) {
      // The end of the head may be split between reads: with "\r\n\r" already scanned, only "\n"
      // is new, so the search steps back three bytes.
      const auto end = received.find("\r\n\r\n", scanned < 3 ? 0 : scanned - 3);
      if (end != std::string::npos) {
        head_end = end + 4;
        head = RequestHead::parse(std::string_view(received).substr(0, head_end));
        if (head->is_refused()) {
          refuse(head->status(), head->reason());
          return std::nullopt;
        }
        // The interim answer goes out only while part of the body is missing; a client that sent
        // all of it is not waiting.
        if (head->expects_continue() && head->body_length() > received.size() - head_end &&
            !send_all(client_.get(), "HTTP/1.1 100 Continue\r\n\r\n"))
          return std::nullopt;
      } else if (has_bare_line_feed(received, scanned)) {
        refuse(400, "malformed request");
        return std::nullopt;
      } else {
        lines += static_cast<std::size_t>(std::count(received.begin() + static_cast<std::ptrdiff_t>(scanned), received.end(), '\n'));
        // Checked while the head is still incomplete, so a head that never ends cannot grow
        // `received` without bound.
        if (received.size() > RequestHead::MAX_HEAD_BYTES || lines > RequestHead::MAX_FIELDS + 1) {
          refuse(431, "the request head is too large");
          return std::nullopt;
        }
      }
      scanned = received.size();
    }
    // With a body length of 10, 4 bytes after the head mean reading on; with 15, the last 5 are
    // cut off and not forwarded.
    if (head && received.size() - head_end >= head->body_length())
      return head->forwarded() + received.substr(head_end, head->body_length());

    const auto wait = wait_for(client_.get(), POLLIN, deadline);
    // A connection that sent nothing has no request to answer, so it ends without a 408.
    if (wait == Wait::TimedOut && !received.empty()) refuse(408, "the request took too long");
    if (wait != Wait::Ready) return std::nullopt;
    const auto n = ::recv(client_.get(), buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (n == 0 || (n < 0 && !would_block())) return std::nullopt;
    if (n > 0) received.append(buffer.data(), static_cast<std::size_t>(n));
  }
}

core::UniqueFd GatedConnection::connect_to_server() const {
  core::UniqueFd server(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const auto& path = server_socket_.native();
  // The path needs room for its terminating null as well, hence >=; the copy below takes size() +
  // 1 bytes.
  if (!server.is_open() || path.size() >= sizeof(address.sun_path)) return {};
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  if (::connect(server.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) return {};
  return server;
}

void GatedConnection::refuse(int status, const std::string& reason) {
  const auto body = reason + "\n";
  send_all(client_.get(), "HTTP/1.1 " + std::to_string(status) + " " + reason_phrase(status) +
                              "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                              std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
}

bool GatedConnection::send_all(int fd, std::string_view data) {
  // The deadline moves on with every partial send, so a large answer may take longer than
  // SEND_STALL in total as long as no single pause does.
  auto deadline = Clock::now() + SEND_STALL;
  while (!data.empty()) {
    // Without MSG_NOSIGNAL, writing to a closed peer would raise SIGPIPE, which by default ends
    // the process.
    const auto n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      data.remove_prefix(static_cast<std::size_t>(n));
      deadline = Clock::now() + SEND_STALL;
    } else if (n == 0 || !would_block() || wait_for(fd, POLLOUT, deadline) != Wait::Ready) {
      return false;
    }
  }
  return true;
}

// The server closes its end after the answer, as the forwarded head asks.
void GatedConnection::relay_answer(int server) {
  std::array<char, 64 * 1024> buffer{};
  // There is no deadline for the server, since a handler may take long; a stop still ends the
  // wait.
  while (wait_for(server, POLLIN, std::nullopt) == Wait::Ready) {
    const auto n = ::recv(server, buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (n == 0 || (n < 0 && !would_block())) return;
    if (n > 0 && !send_all(client_.get(), std::string_view(buffer.data(), static_cast<std::size_t>(n)))) return;
  }
}

void GatedConnection::close_gently() {
  ::shutdown(client_.get(), SHUT_WR);
  // What the client still sends is read and discarded until it closes its end or LINGER is over.
  const auto deadline = Clock::now() + LINGER;
  std::array<char, 4096> buffer{};
  while (wait_for(client_.get(), POLLIN, deadline) == Wait::Ready) {
    const auto n = ::recv(client_.get(), buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (n == 0 || (n < 0 && !would_block())) return;
  }
}

GatedConnection::Wait GatedConnection::wait_for(int fd, short events, std::optional<Clock::time_point> deadline) const {
  std::array<pollfd, 2> fds{{{fd, events, 0}, {stop_event_, POLLIN, 0}}};
  while (true) {
    int timeout = -1;
    if (deadline) {
      // Rounding up turns 0.4 ms left into 1 ms; rounding down would report a timeout too early.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
      if (left <= 0) return Wait::TimedOut;
      timeout = static_cast<int>(std::min<long long>(left, INT_MAX));
    }
    const auto ready = ::poll(fds.data(), fds.size(), timeout);
    if (ready < 0 && errno != EINTR) return Wait::Stopped;
    // Looked at before the socket, so a stop wins when both are ready.
    if (fds[1].revents != 0) return Wait::Stopped;
    // Hang-ups and errors end the wait as Ready too; the caller's next recv or send reports them.
    if (fds[0].revents != 0) return Wait::Ready;
  }
}

}  // namespace zuna::dashboard
