#include "dashboard/request_gate.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <iostream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "dashboard/gated_connection.hpp"

namespace zuna::dashboard {

namespace {

// Linux's default cap on a listening socket's queue; a few hundred clients may knock at once.
constexpr int BACKLOG = 4096;

std::runtime_error cannot_listen(int port) {
  return std::runtime_error("dashboard: cannot listen on port " + std::to_string(port) + " of 127.0.0.1");
}

}  // namespace

RequestGate::RequestGate(std::chrono::milliseconds request_deadline)
    : server_socket_(folder_.path() / "server.sock"),
      stop_event_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      request_deadline_(request_deadline) {
  if (!stop_event_.is_open()) throw std::system_error(errno, std::generic_category(), "dashboard: eventfd");
}

RequestGate::~RequestGate() {
  stop();
  wait_for_connections();
}

void RequestGate::bind(int port) {
  core::UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!listener.is_open()) throw cannot_listen(port);
  // SO_REUSEADDR allows a quick restart; SO_REUSEPORT, which would let a second server share
  // the port silently, stays off.
  const int yes = 1;
  ::setsockopt(listener.get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(listener.get(), BACKLOG) != 0 ||
      ::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw cannot_listen(port);
  port_ = ntohs(address.sin_port);
  listener_ = std::move(listener);
}

void RequestGate::serve() {
  std::array<pollfd, 2> fds{{{listener_.get(), POLLIN, 0}, {stop_event_.get(), POLLIN, 0}}};
  while (listener_.is_open()) {
    if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
    if (fds[1].revents != 0) break;
    if (fds[0].revents != 0) accept_one();
  }
  // Clients still in the queue learn at once that nobody will answer.
  listener_ = core::UniqueFd();
  wait_for_connections();
}

void RequestGate::stop() {
  const std::uint64_t one = 1;
  // Never read, so it stays readable for every thread that polls it.
  [[maybe_unused]] const auto written = ::write(stop_event_.get(), &one, sizeof(one));
}

void RequestGate::accept_one() {
  core::UniqueFd client(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
  if (!client.is_open()) {
    // Out of descriptors: give the open connections a moment to end instead of spinning.
    if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return;
  }
  // The answer leaves in several writes; Nagle's algorithm would hold the last one back until
  // the browser's delayed acknowledgement, some 40 ms.
  const int yes = 1;
  ::setsockopt(client.get(), IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
  start_connection(std::move(client));
}

void RequestGate::start_connection(core::UniqueFd client) {
  {
    const std::lock_guard lock(mutex_);
    if (connections_ >= MAX_CONNECTIONS) return;
    ++connections_;
  }
  try {
    std::thread([this, client = std::move(client)]() mutable {
      try {
        GatedConnection(std::move(client), server_socket_, stop_event_.get(), request_deadline_).run();
      } catch (const std::exception& e) {
        std::cerr << "dashboard: a connection failed: " << e.what() << '\n';
      }
      std::unique_lock lock(mutex_);
      --connections_;
      // Wakes the waiter only after this thread is gone, so the gate may be destroyed then.
      std::notify_all_at_thread_exit(connection_ended_, std::move(lock));
    }).detach();
  } catch (const std::system_error& e) {
    std::cerr << "dashboard: cannot serve a connection: " << e.what() << '\n';
    const std::lock_guard lock(mutex_);
    --connections_;
  }
}

void RequestGate::wait_for_connections() {
  std::unique_lock lock(mutex_);
  connection_ended_.wait(lock, [this] { return connections_ == 0; });
}

}  // namespace zuna::dashboard
