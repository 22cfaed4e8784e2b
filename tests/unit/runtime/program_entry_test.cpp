/*
 * Runs the whole program entry with its real workers and a lambda in place of the interface, then
 * checks that the workers answer, serve pages and are gone once run returns. The lambda first
 * waits for the data worker, then asks the dashboard worker to start and fetches two pages from
 * it. The pages land in variables outside the lambda, so that they can be checked after the
 * shutdown.
 */
#include "runtime/program_entry.hpp"

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "core/dictionary_json.hpp"
#include "core/language_dictionary.hpp"
#include "runtime/data_channel_driver.hpp"
#include "runtime/startup_setup.hpp"
#include "support/temp_dir.hpp"

namespace zuna::runtime {
namespace {

using namespace std::chrono_literals;

// A port nobody listens on right now, so that the test does not meet a running dashboard.
int free_loopback_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed sin_port makes bind choose an unused port, and getsockname then tells which one it
  // was.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

// The server comes up some time after the start request, so a refused connection or a status other
// than 200 is tried again every 100 ms. After about 30 seconds without success the result is
// nullopt.
std::optional<std::string> fetch(int port, const std::string& path) {
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(1s);
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (auto response = client.Get(path); response && response->status == 200) return response->body;
    std::this_thread::sleep_for(100ms);
  }
  return std::nullopt;
}

TEST(ProgramEntry, WorkersServeTheInterfaceAndEndWithIt) {
  const test::TempDir dir;
  const auto paths = core::resolve_app_paths(dir.path() / "userdata");
  run_startup_setup(paths, "en_GB");
  const core::LanguageDictionary dictionary;
  const auto texts = core::section_to_json(core::section(dictionary.lang_eng, "Zunadash_vars"));
  const auto german_texts = core::section_to_json(core::section(dictionary.lang_deu, "Zunadash_vars"));
  const int port = free_loopback_port();

  std::optional<std::string> page;
  std::optional<std::string> description;
  // The status 7 differs from the usual 0 and so shows that run passes on what the interface
  // returned.
  const int status = ProgramEntry(paths, port).run([&](InterfaceEnds ends) {
    // The data worker answers its initialisation.
    DataChannelDriver driver(ends.maindataread_event, ends.data_process_queue);
    driver.send("init_dataclasses", {"en_GB.UTF-8", core::dictionary_to_json(dictionary.lang_eng)});
    EXPECT_EQ(driver.wait_for("machinemodel").key, "machinemodel_started");

    // Nothing listens before the start request; the first start request is the one acted on.
    httplib::Client early("127.0.0.1", port);
    early.set_connection_timeout(200ms);
    EXPECT_FALSE(early.Get("/"));
    // An update request ahead of the start must not keep the start from working.
    ends.dash_queue.send({"dashboard_getupdate", ""});
    ends.dash_queue.send({"dashboard_start", {ZUNA_SUPPLDATA_DIR_FOR_TESTS, "en_GB.UTF-8", texts}});
    // If this request won, the page would carry German texts, which the search for "Bitte den
    // Datensatz" would find.
    ends.dash_queue.send({"dashboard_start", {"/nowhere", "de_DE.UTF-8", german_texts}});
    page = fetch(port, "/");
    description = fetch(port, "/_page");
    return 7;
  });

  EXPECT_EQ(status, 7);
  // Stops the test here when the fetch timed out, because the next line dereferences the optional.
  ASSERT_TRUE(page);
  EXPECT_NE(page->find("<title>ZUNA Dashboard</title>"), std::string::npos);
  ASSERT_TRUE(description);
  EXPECT_NE(description->find("Please select the data set:"), std::string::npos);
  EXPECT_EQ(description->find("Bitte den Datensatz"), std::string::npos);
  // Both workers have been ended and joined: the port is free again.
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(200ms);
  EXPECT_FALSE(client.Get("/"));
}

}  // namespace
}  // namespace zuna::runtime
