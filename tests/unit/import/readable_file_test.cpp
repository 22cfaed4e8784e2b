/*
 * Checks which reason why_unreadable gives for paths of different kinds, and that the csv, camt
 * and xlsx readers throw an Error carrying such a reason. The fixture makes a regular file, a
 * folder and a named pipe anew for each test. Both tests keep a PipeWatcher on the pipe while they
 * run, so code that opens the pipe shows up as a failed expectation at the end instead of hanging
 * the test.
 */
#include "import/readable_file.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "core/language_dictionary.hpp"
#include "import/camt_import.hpp"
#include "import/csv_reader.hpp"
#include "import/xlsx_reader.hpp"
#include "support/temp_dir.hpp"
#include "unit/import/pipe_watcher.hpp"

namespace zuna::importer {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class ReadableFileTest : public ::testing::Test {
 protected:
  // Declared first because members are initialised in this order and the paths below are built
  // from it.
  zuna::test::TempDir dir;
  fs::path regular = dir.path() / "Umsätze.csv";
  fs::path folder = dir.path() / "Ordner.csv";
  fs::path pipe = dir.path() / "pipe.csv";

  void SetUp() override {
    std::ofstream(regular) << "Datum;Betrag\n";
    fs::create_directory(folder);
    // A fatal failure in SetUp keeps the test body from running, so no test starts without the
    // pipe.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  }
};

TEST_F(ReadableFileTest, TellsWhatKeepsAFileFromBeingRead) {
  fs::create_symlink(regular, dir.path() / "link.csv");
  // The target is not created, so following this link ends at a missing file, while link.csv leads
  // to a readable one.
  fs::create_symlink(dir.path() / "gone.csv", dir.path() / "dangling.csv");
  const fs::path socket_path = dir.path() / "socket.csv";
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The zeroed struct and the limit of one byte less than the array leave a terminating null after
  // the copied path.
  std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
  // Binding is what creates the socket's entry in the file system; nobody has to listen on it.
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  const fs::path locked = dir.path() / "locked.csv";
  std::ofstream(locked) << "x";
  fs::permissions(locked, fs::perms::none);

  struct FileCase {
    fs::path path;
    std::optional<std::string> reason;
  };
  std::vector<FileCase> cases = {
      {regular, std::nullopt},
      {dir.path() / "link.csv", std::nullopt},
      {dir.path() / "missing.csv", "no such file"},
      {dir.path() / "dangling.csv", "no such file"},
      {regular / "below a file", "no such file"},
      {folder, "is a directory"},
      {pipe, "is not a regular file"},
      {socket_path, "is not a regular file"},
      {"/dev/null", "is not a regular file"},
  };
  // The superuser reads a file whatever its permissions say.
  if (::geteuid() != 0) cases.push_back({locked, "permission denied"});

  // Started once the pipe exists and before the first check, because it notices a reader only
  // while it is polling.
  test::PipeWatcher watcher(pipe);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    EXPECT_EQ(why_unreadable(c.path), c.reason);
  }
  ::close(sock);
  EXPECT_FALSE(watcher.opened_for_reading());
}

// Each reader checks on its own, so that no caller can make it wait on a named pipe.
TEST_F(ReadableFileTest, ReadersRefuseFoldersAndNamedPipesWithoutOpeningThem) {
  static const core::LanguageDictionary dictionary;
  const std::pair<const char*, std::function<void(const fs::path&)>> readers[] = {
      {"csv", [](const fs::path& file) { read_csv(file, {}); }},
      {"camt", [](const fs::path& file) { read_camt_report(file, dictionary.language("deu")); }},
      {"xlsx", [](const fs::path& file) { XlsxReader reader(file); }},
  };
  const std::pair<fs::path, const char*> files[] = {{folder, "cannot be opened: is a directory"},
                                                    {pipe, "cannot be opened: is not a regular file"}};
  test::PipeWatcher watcher(pipe);
  for (const auto& [kind, read] : readers) {
    for (const auto& [file, reason] : files) {
      SCOPED_TRACE(std::string(kind) + " " + file.string());
      try {
        read(file);
        // Not fatal, so the remaining pairs of reader and file are still tried.
        ADD_FAILURE() << "read without failing";
      } catch (const Error& e) {
        EXPECT_THAT(e.what(), HasSubstr(reason));
      }
    }
  }
  EXPECT_FALSE(watcher.opened_for_reading()) << "the named pipe was opened for reading";
}

}  // namespace
}  // namespace zuna::importer
