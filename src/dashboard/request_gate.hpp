#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "dashboard/private_folder.hpp"
#include "core/unique_fd.hpp"

namespace zuna::dashboard {

// The dashboard's public port on 127.0.0.1. Each connection gets a thread of its own that reads
// one request within a deadline, checks it and only then passes it to the HTTP server behind
// the gate, which listens on a socket in a folder only this user may enter. So slow or broken
// clients tie up none of the server's threads. bind() throws std::runtime_error naming the port.
class RequestGate {
 public:
  // Beyond this many open connections, new ones are closed at once.
  static constexpr int MAX_CONNECTIONS = 256;
  // Time for a client to send its request, head and body, from the moment it connects.
  static constexpr std::chrono::milliseconds REQUEST_DEADLINE{10'000};

  explicit RequestGate(std::chrono::milliseconds request_deadline = REQUEST_DEADLINE);
  // Stops and waits for the connections' threads.
  ~RequestGate();
  RequestGate(const RequestGate&) = delete;
  RequestGate& operator=(const RequestGate&) = delete;

  // Where the server behind the gate must listen (a Unix socket).
  const std::filesystem::path& server_socket() const { return server_socket_; }
  // 127.0.0.1 only; port 0 takes any free port.
  void bind(int port);
  int port() const { return port_; }
  // Accepts until stop(), then closes the port and waits for the open connections to end;
  // they end at once.
  void serve();
  // Safe from any thread, also before serve().
  void stop();

 private:
  void accept_one();
  void start_connection(core::UniqueFd client);
  void wait_for_connections();

  PrivateFolder folder_;
  std::filesystem::path server_socket_;
  core::UniqueFd listener_;
  core::UniqueFd stop_event_;
  std::chrono::milliseconds request_deadline_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable connection_ended_;
  int connections_ = 0;
};

}  // namespace zuna::dashboard
