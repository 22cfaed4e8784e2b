// How long a normal request takes while slow clients hold connections to the dashboard, each
// sending one byte of its request head per second: GET / and a handler call over HTTP on
// loopback, with 0, 8 and 64 slow clients, median and worst of 50 requests.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "dashboard/dash_server.hpp"
#include "temp_folder.hpp"

namespace {

using namespace std::chrono;
using zuna::dashboard::Json;

constexpr int REQUESTS = 50;

int connect_to(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // On Linux the send timeout limits connect() too, so a server that does not take the connection
  // holds up the setup for two seconds per client at most.
  const timeval limit{2, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
  return fd;
}

// Clients that start a request and then send one more byte of its head every second.
class SlowClients {
 public:
  // The text ends inside a header value and no blank line is ever sent, so the server never sees a
  // complete head. The thread starts after all sockets are open.
  SlowClients(int port, int count) {
    for (int i = 0; i < count; ++i) {
      sockets_.push_back(connect_to(port));
      send_all("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ");
    }
    dribbler_ = std::thread([this] {
      // The wait releases the mutex and returns false after a second without a stop, which sends
      // the next byte. Once stopping_ is set it returns true and the thread ends without waiting
      // out the second.
      std::unique_lock lock(mutex_);
      while (!changed_.wait_for(lock, seconds(1), [this] { return stopping_; })) send_all("a");
    });
  }
  ~SlowClients() {
    {
      // The flag is changed under the mutex so that the thread cannot check it, miss the
      // notification and then go to sleep.
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    // Joined before the sockets are closed, so the thread never sends on a closed descriptor.
    dribbler_.join();
    for (const int fd : sockets_) ::close(fd);
  }
  SlowClients(const SlowClients&) = delete;
  SlowClients& operator=(const SlowClients&) = delete;

 private:
  void send_all(const std::string& bytes) {
    // MSG_DONTWAIT keeps one full socket from delaying the others. MSG_NOSIGNAL turns a connection
    // closed by the server into an error, where SIGPIPE would end the program.
    for (const int fd : sockets_) ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  }

  // Filled before the thread starts and unchanged afterwards, so it needs no lock.
  std::vector<int> sockets_;
  std::thread dribbler_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
};

// For an even count this is the upper of the two middle values: index 25 of 50. The vector must
// not be empty.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Starts a small server, surrounds it with state.range(0) slow clients and times REQUESTS calls of
// the given request, which returns whether it succeeded.
template <typename Request>
void time_requests(benchmark::State& state, Request request) {
  zuna::bench::TempFolder assets;
  zuna::dashboard::Page page("Bench", Json::array());
  // Doubling a number costs next to nothing, so the time measured is that of the connection and
  // the server.
  page.add_handler({"double", {{"in", "value"}}, {{"out", "children"}},
                    [](const std::vector<Json>& in) { return std::vector<Json>{in[0].get<int>() * 2}; }});
  zuna::dashboard::DashServer server(page, assets.path());
  server.bind(0);
  std::thread listener([&server] { server.listen(); });
  {
    // Lives in an inner block, so the slow connections are closed before the server is stopped.
    SlowClients slow(server.port(), static_cast<int>(state.range(0)));
    // Every slow client is past its first bytes and waiting for more.
    std::this_thread::sleep_for(milliseconds(1500));
    std::vector<double> times;
    for (auto _ : state) {
      times.clear();
      for (int i = 0; i < REQUESTS; ++i) {
        // A new client for each request means a new connection, which the server has to take on
        // beside the slow ones. It is opened inside the timed part, when the request is sent.
        httplib::Client client("127.0.0.1", server.port());
        client.set_read_timeout(30, 0);
        const auto start = steady_clock::now();
        if (!request(client)) state.SkipWithError("a request failed");
        const duration<double, std::milli> took = steady_clock::now() - start;
        times.push_back(took.count());
      }
    }
    state.counters["median_ms"] = median(times);
    state.counters["max_ms"] = *std::max_element(times.begin(), times.end());
  }
  // The stop lets listen() return, without which the join would not end. The join is required, as
  // destroying a running std::thread terminates the program.
  server.stop();
  listener.join();
}

void BM_ShellWhileSlowClientsWait(benchmark::State& state) {
  time_requests(state, [](httplib::Client& client) {
    const auto res = client.Get("/");
    return res && res->status == 200;
  });
}
// The run with 0 slow clients is the baseline for the runs with 8 and 64.
BENCHMARK(BM_ShellWhileSlowClientsWait)->Arg(0)->Arg(8)->Arg(64)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_HandlerWhileSlowClientsWait(benchmark::State& state) {
  time_requests(state, [](httplib::Client& client) {
    const auto res = client.Post("/_handler/double", R"({"inputs": [21]})", "application/json");
    return res && res->status == 200;
  });
}
BENCHMARK(BM_HandlerWhileSlowClientsWait)->Arg(0)->Arg(8)->Arg(64)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
