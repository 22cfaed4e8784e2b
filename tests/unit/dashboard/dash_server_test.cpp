/*
 * Runs a DashServer on a real loopback port and checks its answers over HTTP: the page shell, the
 * page description, handler calls, assets, and which hosts and origins it accepts. The fixture
 * writes an assets folder into a temporary directory, builds a page with three handlers, binds a
 * port and runs the blocking listen call on a second thread. Tests then talk to that port through
 * httplib clients, or through plain sockets where the request must be malformed, incomplete or
 * unusually slow. Binding has to come before listening, and stopping before joining the listener
 * thread.
 */
#include "dashboard/dash_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <condition_variable>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "support/raw_client.hpp"
#include "support/temp_dir.hpp"

namespace zuna::dashboard {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The stream is a temporary, so it is flushed and closed before the function returns and the
// server can read the whole file at once. Binary mode keeps the bytes as given, which lets tests
// compare response bodies exactly.
void write_file(const std::filesystem::path& file, const std::string& content) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
}

// Two requests of the handler "meet" only succeed when they run at the same time.
class Meeting {
 public:
  // Counts the caller in, wakes whoever is already waiting, then waits until two have arrived. The
  // count is never reset, so a third arrival would return at once; one Meeting serves one pair.
  Json arrive() {
    std::unique_lock lock(mutex_);
    ++arrived_;
    changed_.notify_all();
    // The wait releases the mutex, which is what lets the second caller in to raise the count. The
    // second caller finds the condition already true and does not wait. The time limit turns a
    // server that runs handlers one after the other into a failed request instead of a hang.
    if (!changed_.wait_for(lock, std::chrono::seconds(10), [this] { return arrived_ >= 2; }))
      throw std::runtime_error("nobody came");
    return "met";
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int arrived_ = 0;
};

// Owns one socket descriptor and closes it when it goes out of scope. Copying is deleted because
// two owners would close the same descriptor twice.
class SocketFd {
 public:
  SocketFd() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {}
  ~SocketFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  SocketFd(const SocketFd&) = delete;
  SocketFd& operator=(const SocketFd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// For requests the httplib client cannot send, such as one without a Host header.
std::string raw_request(int port, const std::string& request) {
  // Closed on each way out of the function, the early returns included.
  SocketFd sock;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
  // A failed connect or an incomplete send yields an empty string, which then fails the caller's
  // check of the status line.
  if (::connect(sock.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) return "";
  if (::send(sock.get(), request.data(), request.size(), 0) != static_cast<ssize_t>(request.size())) return "";
  std::string response;
  char buffer[4096];
  // Collects the answer until recv returns 0, when the server has closed the connection, or a
  // negative value on error. No receive timeout is set, so a request that leaves the connection
  // open would block here.
  for (ssize_t n; (n = ::recv(sock.get(), buffer, sizeof(buffer), 0)) > 0;) response.append(buffer, static_cast<std::size_t>(n));
  return response;
}

// Local addresses of the sockets listening on `port`, from the kernel's tables.
std::multiset<std::string> listening_addresses(int port) {
  // A multiset keeps duplicates, so two sockets listening on the same address show up as two
  // entries.
  std::multiset<std::string> addresses;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    // The first line of each table holds the column headings.
    std::getline(in, line);
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state;
      fields >> slot >> local >> remote >> state;
      // An entry reads address:port, both hexadecimal: 0100007F:1F90 splits at the last colon into
      // the address 0100007F and the port 1F90, which is 8080.
      const auto colon = local.rfind(':');
      // The state is tested first, so the port is parsed just for sockets in the listening state,
      // 0A.
      if (state == "0A" && std::stoi(local.substr(colon + 1), nullptr, 16) == port)
        addresses.insert(local.substr(0, colon));
    }
  }
  return addresses;
}

// Clients that start a request and then send one more byte of its head every second.
class SlowClients {
 public:
  SlowClients(int port, int count) {
    for (int i = 0; i < count; ++i) {
      clients_.push_back(std::make_unique<test::RawClient>(port, std::chrono::seconds(2)));
      // The text stops inside a header value, without the blank line that ends a request head.
      // Each later "a" makes that value longer, so the request never becomes complete.
      clients_.back()->send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ");
    }
    // Started after the loop, so the list of clients no longer changes once the thread walks
    // through it.
    dribbler_ = std::thread([this] {
      std::unique_lock lock(mutex_);
      // wait_for returns false when a second passes without a stop, which sends the next byte, and
      // true once stopping_ is set, which ends the loop. The mutex is held while sending, so the
      // destructor waits for a round in progress.
      while (!stopped_.wait_for(lock, std::chrono::seconds(1), [this] { return stopping_; }))
        for (auto& client : clients_) client->send("a");
    });
  }
  // Sets the flag under the mutex, so the change cannot fall between the thread's test of it and
  // its wait. The join must finish before the members go, because the thread uses clients_, and
  // destroying a joinable std::thread ends the program.
  ~SlowClients() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    stopped_.notify_all();
    dribbler_.join();
  }
  SlowClients(const SlowClients&) = delete;
  SlowClients& operator=(const SlowClients&) = delete;

 private:
  std::vector<std::unique_ptr<test::RawClient>> clients_;
  std::mutex mutex_;
  std::condition_variable stopped_;
  bool stopping_ = false;
  std::thread dribbler_;
};

// Gives each test a running server with its own page, port and assets. Member order matters:
// assets_ is initialised from temp_, and the "meet" handler held by page_ uses meeting_.
// Destruction runs in reverse, so server_ goes before the page and the folder it was given.
class DashServerTest : public ::testing::Test {
 protected:
  // The title contains &, < and > so that the tests can see how it is escaped in the HTML and in
  // the embedded JSON.
  DashServerTest() : page_("Budget & <more>", Json::array({element("Div", {{"id", "out"}})})) {
    // Doubles its first input, 21 giving 42. It looks at no other input, so the error expected for
    // two inputs has to arise outside this function.
    page_.add_handler({"double", {{"in", "value"}}, {{"out", "children"}},
                       [](const std::vector<Json>& in) { return std::vector<Json>{in[0].get<int>() * 2}; }});
    page_.add_handler({"fail", {{"in", "value"}}, {{"out", "children"}},
                       [](const std::vector<Json>&) -> std::vector<Json> { throw std::runtime_error("no such dataset"); }});
    // Its input is on no page, so loading the page does not run it.
    page_.add_handler({"meet", {{"absent", "value"}}, {{"out", "children"}},
                       [this](const std::vector<Json>&) { return std::vector<Json>{meeting_.arrive()}; }});
    write_file(assets_ / "zuna_page.js", "page script");
    write_file(assets_ / "own.css", "body {}");
    write_file(assets_ / "extra.css", "p {}");
    write_file(assets_ / "sub" / "nested.css", "div {}");
    write_file(assets_ / "vendor" / "plotly-basic.min.js", "plotly");
    write_file(temp_.path() / "secret.txt", "SECRET");
    // A relative link target is resolved from the folder holding the link, so this one leads out
    // of assets to secret.txt, while inside.js leads to a file in the same folder. The asset test
    // expects the first refused and the second served.
    std::filesystem::create_symlink("../secret.txt", assets_ / "leak.txt");
    std::filesystem::create_symlink("zuna_page.js", assets_ / "inside.js");
    server_ = std::make_unique<DashServer>(page_, assets_);
    // Port 0 lets the system pick a free port. Binding before the thread starts means port() is
    // settled when a test asks for it, and if bind throws there is no running thread to clean up.
    server_->bind(0);
    listener_ = std::thread([this] { server_->listen(); });
  }

  // stop() makes listen() return, which lets the join finish. Joining first would wait for ever.
  ~DashServerTest() override {
    server_->stop();
    listener_.join();
  }

  // Makes a new client on each call, so callers on different threads do not share a connection.
  httplib::Client client() const { return httplib::Client("127.0.0.1", server_->port()); }

  test::TempDir temp_;
  std::filesystem::path assets_ = temp_.path() / "assets";
  Meeting meeting_;
  Page page_;
  std::unique_ptr<DashServer> server_;
  std::thread listener_;
};

TEST_F(DashServerTest, ShellHasTheTitleTheStyleSheetsAndTheScriptsInOrder) {
  const auto res = client().Get("/");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=utf-8");
  const auto& html = res->body;
  EXPECT_THAT(html, HasSubstr("<title>Budget &amp; &lt;more&gt;</title>"));
  // The fixture writes no flatpickr files, so the shell must link them whether or not they exist.
  // The style sheets at the top of the assets folder are found by listing it and carry a version;
  // the one in a subfolder is not linked.
  for (const char* sheet : {"vendor/flatpickr.min.css", "own.css?v=", "extra.css?v="})
    EXPECT_THAT(html, HasSubstr(std::string("<link rel=\"stylesheet\" href=\"/assets/") + sheet));
  EXPECT_THAT(html, Not(HasSubstr("nested.css")));
  const auto plotly = html.find("/assets/vendor/plotly-basic.min.js");
  const auto flatpickr = html.find("/assets/vendor/flatpickr.min.js");
  const auto runtime = html.find("/assets/zuna_page.js");
  // Checking this one position is enough. find gives npos, the largest value, for missing text, so
  // a missing flatpickr would fail the second comparison below and a missing plotly the first.
  ASSERT_NE(runtime, std::string::npos);
  EXPECT_LT(plotly, flatpickr);
  EXPECT_LT(flatpickr, runtime);
}

// The page travels inside its HTML, settled, with an id of its own; no text of it can end the
// script element it is in.
TEST_F(DashServerTest, ShellCarriesTheSettledPageSafely) {
  const std::string open = "<script type=\"application/json\" id=\"zuna-page\">";
  std::set<std::string> ids;
  for (int load = 0; load < 2; ++load) {
    const auto res = client().Get("/");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->get_header_value("Cache-Control"), "no-store");
    const auto start = res->body.find(open);
    ASSERT_NE(start, std::string::npos);
    const auto end = res->body.find("</script>", start);
    const auto embedded = res->body.substr(start + open.size(), end - start - open.size());
    // With no < in the JSON, the title's <more> must be written in an escaped form. Parsing turns
    // it back, which the title check below confirms.
    EXPECT_EQ(embedded.find('<'), std::string::npos);
    const auto page = Json::parse(embedded);
    EXPECT_EQ(page["title"], "Budget & <more>");
    EXPECT_EQ(page["settled"], true);
    EXPECT_EQ(page["handlers"], page_.describe()["handlers"]);
    ids.insert(page["page_id"].get<std::string>());
  }
  // Two loads must leave two different ids in the set; a repeated id would leave one.
  EXPECT_EQ(ids.size(), 2u);
}

TEST_F(DashServerTest, PageDescriptionIsTheDescribedPageWithAnIdOfItsOwnNeverCached) {
  std::set<std::string> ids;
  for (int load = 0; load < 2; ++load) {
    const auto res = client().Get("/_page");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(res->get_header_value("Cache-Control"), "no-store");
    auto description = Json::parse(res->body);
    ASSERT_TRUE(description.contains("page_id") && description["page_id"].is_string());
    ids.insert(description["page_id"].get<std::string>());
    // describe() has no page_id, so it is taken out before the two are compared as a whole.
    description.erase("page_id");
    EXPECT_EQ(description, page_.describe());
  }
  EXPECT_EQ(ids.size(), 2u);
}

TEST_F(DashServerTest, HandlerRequestsAnswerOutputsOrAnError) {
  struct HandlerCase {
    const char* path;
    const char* body;
    int status;
    Json answer;
  };
  // In the expected answers a braced list of name and value pairs is an object and {42} is an
  // array, so the first one reads {"outputs": [42]}. Answers are parsed before comparing, so
  // spacing and key order do not matter.
  const HandlerCase cases[] = {
      {"/_handler/double", R"({"inputs": [21]})", 200, {{"outputs", {42}}}},
      // The reason stays on the server's standard error: it may name files or data.
      {"/_handler/fail", R"({"inputs": [1]})", 500, {{"error", "fail failed: the dashboard's standard error tells why"}}},
      {"/_handler/double", R"({"inputs": [1, 2]})", 500,
       {{"error", "double failed: the dashboard's standard error tells why"}}},
      {"/_handler/missing", R"({"inputs": []})", 404, {{"error", "unknown handler missing"}}},
      {"/_handler/double", R"({"inputs": 21})", 400, {{"error", "double: the request body must be {\"inputs\": [...]}"}}},
      {"/_handler/double", R"({"inputs": [)", 400, {{"error", "double: the request body must be {\"inputs\": [...]}"}}},
  };
  auto http = client();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.body);
    const auto res = http.Post(c.path, c.body, "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    EXPECT_EQ(res->get_header_value("Cache-Control"), "no-store");
    EXPECT_EQ(Json::parse(res->body), c.answer);
  }
}

TEST_F(DashServerTest, HandlersAnswerOnlyTheDashboardsOwnPageAndOnlyJson) {
  struct CallerCase {
    httplib::Headers headers;
    const char* content_type;
    int status;
  };
  // Port 4242 is just what the headers claim; the server's real port was picked by the system.
  // What counts is that Origin agrees with Host, port included: localhost:8080 against
  // localhost:4242 is refused. Without an Origin, Sec-Fetch-Site decides, and with neither header
  // the request is accepted. A wrong content type gives 415 instead of 403.
  const CallerCase cases[] = {
      {{{"Host", "localhost:4242"}, {"Origin", "http://localhost:4242"}}, "application/json", 200},
      {{{"Host", "127.0.0.1:4242"}, {"Origin", "http://127.0.0.1:4242"}}, "application/json; charset=utf-8", 200},
      {{{"Host", "localhost:4242"}, {"Sec-Fetch-Site", "same-origin"}}, "application/json", 200},
      {{{"Host", "localhost:4242"}}, "application/json", 200},  // not from a web page
      {{{"Host", "localhost:4242"}, {"Origin", "http://evil.example"}}, "application/json", 403},
      {{{"Host", "localhost:4242"}, {"Origin", "http://localhost:8080"}}, "application/json", 403},
      {{{"Host", "localhost:4242"}, {"Origin", "null"}}, "application/json", 403},
      {{{"Host", "localhost:4242"}, {"Sec-Fetch-Site", "cross-site"}}, "application/json", 403},
      {{{"Host", "localhost:4242"}, {"Sec-Fetch-Site", "same-site"}}, "application/json", 403},
      {{{"Host", "localhost:4242"}}, "text/plain", 415},
      {{{"Host", "localhost:4242"}}, "application/x-www-form-urlencoded", 415},
  };
  auto http = client();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.content_type) + " " + c.headers.begin()->second + " " +
                 (c.headers.size() > 1 ? std::next(c.headers.begin())->second : ""));
    const auto res = http.Post("/_handler/double", c.headers, R"({"inputs": [21]})", c.content_type);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    if (c.status == 200) {
      EXPECT_EQ(Json::parse(res->body), (Json{{"outputs", {42}}}));
    }
  }
}

TEST_F(DashServerTest, HandlersRunAtTheSameTime) {
  auto meet = [this] { return client().Post("/_handler/meet", R"({"inputs": [null]})", "application/json"); };
  // The async policy forces a thread for each request. A deferred call would run inside get(), so
  // the first request would wait in the meeting for a second one not yet sent.
  auto first = std::async(std::launch::async, meet);
  auto second = std::async(std::launch::async, meet);
  for (auto* answer : {&first, &second}) {
    const auto res = answer->get();
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, R"({"outputs":["met"]})");
  }
}

TEST_F(DashServerTest, OnlyLoopbackHostNamesAreServed) {
  struct HostCase {
    const char* host;
    int status;
  };
  const HostCase cases[] = {
      {"localhost", 200},         {"localhost:4242", 200},         {"LocalHost:4242", 200},
      {"127.0.0.1", 200},         {"127.0.0.1:8080", 200},         {"[::1]", 200},
      {"[::1]:4242", 200},        {"evil.example:4242", 403},      {"evil.example", 403},
      {"localhost.evil.example", 403}, {"127.0.0.1.nip.example", 403}, {"localhost:", 403},
      {"localhost:42x", 403},     {"", 403},                       {"0.0.0.0:4242", 403},
  };
  auto http = client();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    for (const char* path : {"/", "/_page", "/assets/zuna_page.js"}) {
      SCOPED_TRACE(path);
      const auto res = http.Get(path, {{"Host", c.host}});
      ASSERT_TRUE(res);
      EXPECT_EQ(res->status, c.status);
    }
    const auto res = http.Post("/_handler/double", {{"Host", c.host}}, R"({"inputs": [1]})", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status == 200 ? 200 : 403);
  }
}

TEST_F(DashServerTest, RequestWithoutHostIsRefused) {
  // HTTP/1.0 allows a request without Host, and by default the connection closes after the answer,
  // which raw_request relies on to finish.
  const auto answer = raw_request(server_->port(), "GET /_page HTTP/1.0\r\n\r\n");
  EXPECT_THAT(answer, testing::StartsWith("HTTP/1.1 403"));
  // "handlers" is a key of the page description, so its absence shows that the refusal carries no
  // part of the page.
  EXPECT_THAT(answer, Not(HasSubstr("handlers")));
}

// Two Host fields could name a loopback host to one reader and another host to the next.
TEST_F(DashServerTest, RequestWithTwoHostsIsRefused) {
  const auto answer = raw_request(server_->port(), "GET /_page HTTP/1.1\r\nHost: localhost\r\nHost: evil.example\r\n\r\n");
  EXPECT_THAT(answer, testing::StartsWith("HTTP/1.1 400"));
  EXPECT_THAT(answer, Not(HasSubstr("handlers")));
}

// Each slow client holds a connection open by sending a byte of its request head every second,
// more of them than the server has threads and its port had places in the queue.
TEST_F(DashServerTest, SlowClientsDoNotKeepOthersWaiting) {
  // Lives until the end of the test, so the slow connections stay open and keep sending through
  // all the rounds.
  const SlowClients slow(server_->port(), 64);
  auto http = client();
  // Generous: an answer takes milliseconds; before the gate, none came while the slow clients lasted.
  http.set_connection_timeout(5);
  http.set_read_timeout(5);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const auto shell = http.Get("/");
    ASSERT_TRUE(shell);
    EXPECT_EQ(shell->status, 200);
    const auto handler = http.Post("/_handler/double", R"({"inputs": [21]})", "application/json");
    ASSERT_TRUE(handler);
    EXPECT_EQ(handler->body, R"({"outputs":[42]})");
    // Spreads the rounds over about two seconds, so that requests are made both before and after
    // the slow clients send further bytes.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
  }
}

TEST_F(DashServerTest, AssetsAreServedOnlyFromInsideTheAssetsFolder) {
  struct AssetCase {
    const char* path;
    const char* content;  // nullptr: refused
    const char* type;
  };
  // The refused paths try several spellings of the parent folder: %2e stands for a dot and %2f for
  // a slash. In /assets//etc/passwd the rest after the prefix is an absolute path, which
  // std::filesystem would put in place of the folder when joining the two. The list ends with a
  // folder and a file that does not exist.
  const AssetCase cases[] = {
      {"/assets/zuna_page.js", "page script", "text/javascript; charset=utf-8"},
      {"/assets/own.css", "body {}", "text/css; charset=utf-8"},
      {"/assets/vendor/plotly-basic.min.js", "plotly", "text/javascript; charset=utf-8"},
      {"/assets/inside.js", "page script", "text/javascript; charset=utf-8"},
      {"/assets/../secret.txt", nullptr, nullptr},
      {"/assets/%2e%2e/secret.txt", nullptr, nullptr},
      {"/assets/vendor/../../secret.txt", nullptr, nullptr},
      {"/assets/vendor/%2E%2E/%2E%2E/secret.txt", nullptr, nullptr},
      {"/assets/..%2fsecret.txt", nullptr, nullptr},
      {"/assets/leak.txt", nullptr, nullptr},
      {"/assets//etc/passwd", nullptr, nullptr},
      {"/assets/vendor", nullptr, nullptr},
      {"/assets/missing.js", nullptr, nullptr},
  };
  auto http = client();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto res = http.Get(c.path);
    ASSERT_TRUE(res);
    if (c.content) {
      EXPECT_EQ(res->status, 200);
      EXPECT_EQ(res->body, c.content);
      EXPECT_EQ(res->get_header_value("Content-Type"), c.type);
    } else {
      // Any error status will do, since the paths may be refused at different stages. The body
      // must hold neither the secret file's text nor "root:", which is typical of /etc/passwd.
      EXPECT_GE(res->status, 400);
      EXPECT_THAT(res->body, Not(HasSubstr("SECRET")));
      EXPECT_THAT(res->body, Not(HasSubstr("root:")));
    }
  }
}

// The shell names each file by a versioned address that the browser may keep for ever; a plain
// address is revalidated by its ETag. Nothing is compressed, whatever the browser accepts.
TEST_F(DashServerTest, AssetsAreCachedByVersionOrEtagAndNeverCompressed) {
  auto http = client();
  const auto shell = http.Get("/");
  ASSERT_TRUE(shell);
  const auto at = shell->body.find("/assets/zuna_page.js?v=");
  ASSERT_NE(at, std::string::npos);
  // Cuts the address out of the HTML up to its closing quote; the version is what follows the
  // three characters "?v=".
  const auto url = shell->body.substr(at, shell->body.find('"', at) - at);
  const auto version = url.substr(url.find("?v=") + 3);

  const httplib::Headers accept_all = {{"Accept-Encoding", "br, gzip, deflate"}};
  const auto versioned = http.Get(url, accept_all);
  ASSERT_TRUE(versioned);
  EXPECT_EQ(versioned->status, 200);
  EXPECT_EQ(versioned->body, "page script");
  EXPECT_EQ(versioned->get_header_value("Cache-Control"), "public, max-age=31536000, immutable");
  // The ETag is the version in quotes, so the address in the shell and the revalidation of a plain
  // address rest on the same value.
  EXPECT_EQ(versioned->get_header_value("ETag"), "\"" + version + "\"");
  EXPECT_FALSE(versioned->has_header("Content-Encoding"));

  struct CacheCase {
    const char* path;
    std::string if_none_match;
    int status;
    const char* cache_control;
  };
  // An address is marked immutable just when its version is the file's own. A plain address, or
  // one with another version, gets no-cache, so a browser cannot keep content under the wrong
  // version. A matching If-None-Match gives 304 with an empty body, and a different one gives the
  // file again.
  const CacheCase cases[] = {
      {"/assets/zuna_page.js", "", 200, "no-cache"},
      {"/assets/zuna_page.js", "\"" + version + "\"", 304, "no-cache"},
      {"/assets/zuna_page.js?v=0000000000000000", "", 200, "no-cache"},
      {"/assets/zuna_page.js", "\"0000000000000000\"", 200, "no-cache"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.if_none_match);
    auto headers = accept_all;
    // An empty value in the table means that the header is not sent at all.
    if (!c.if_none_match.empty()) headers.emplace("If-None-Match", c.if_none_match);
    const auto res = http.Get(c.path, headers);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    EXPECT_EQ(res->body, c.status == 200 ? "page script" : "");
    EXPECT_EQ(res->get_header_value("Cache-Control"), c.cache_control);
    EXPECT_FALSE(res->has_header("Content-Encoding"));
  }
}

// The comparison is exact, so a second listening socket on this port, IPv6 included, would fail it
// just as a wildcard address would. On a little-endian machine the bytes 7F 00 00 01 read as
// 0100007F.
TEST_F(DashServerTest, ListensOnTheLoopbackAddressOnly) {
  // 127.0.0.1 as the kernel writes it: four bytes in host order, hexadecimal.
  EXPECT_EQ(listening_addresses(server_->port()), std::multiset<std::string>{"0100007F"});
}

TEST_F(DashServerTest, ATakenPortIsAnErrorNamingThePort) {
  DashServer second(page_, assets_);
  const auto port = std::to_string(server_->port());
  try {
    // Has to throw a std::runtime_error; returning normally reaches the failure below, and an
    // exception of another kind escapes the catch and fails the test.
    second.bind(server_->port());
    ADD_FAILURE() << "bound a taken port";
  } catch (const std::runtime_error& e) {
    EXPECT_THAT(e.what(), HasSubstr(port));
  }
}

// Does without the fixture, which calls listen() before a test body could call stop().
TEST(DashServer, StopBeforeListenMakesListenReturn) {
  Page page("Budget", Json::array());
  test::TempDir assets;
  DashServer server(page, assets.path());
  server.bind(0);
  std::thread stopper([&server] { server.stop(); });
  // Joining here makes sure stop() has finished before listen() begins. If the server forgot the
  // earlier stop, listen() would block and the test would hang, so getting past that call is the
  // whole check.
  stopper.join();
  server.listen();
  SUCCEED();
}

}  // namespace
}  // namespace zuna::dashboard
