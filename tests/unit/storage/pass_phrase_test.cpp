/*
 * Checks where load_pass_phrase gets its phrase: from the setting in suppldata if there is one,
 * otherwise from a file in userdata that is created on first use and reused afterwards. The
 * single-process tests call it directly on temporary folders. The last test forks children that
 * are held back by one pipe and report through pipes of their own, so that they compete to create
 * the same file.
 */
#include "storage/pass_phrase.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "support/temp_dir.hpp"

namespace zuna::storage {
namespace {

class PassPhraseTest : public ::testing::Test {
 protected:
  // Must stay ahead of the two paths, since members are initialized in declaration order and both
  // are built from it.
  test::TempDir dir;
  std::filesystem::path suppldata = dir.path() / "suppldata";
  std::filesystem::path userdata = dir.path() / "userdata";
  // userdata is deliberately not created here, so loading also has to cope with a missing folder.
  void SetUp() override { std::filesystem::create_directories(suppldata); }
};

TEST_F(PassPhraseTest, InstallationSettingWins) {
  // The temporary stream is destroyed at the end of the statement, so the file is flushed and
  // closed before it is loaded.
  std::ofstream(suppldata / "zuna.conf") << "# installation\ndb_passphrase = It's-a-phrase!!\n";
  EXPECT_EQ(load_pass_phrase(suppldata, userdata).reveal(), "It's-a-phrase!!");
  EXPECT_FALSE(std::filesystem::exists(userdata / "passphrase"));
}

TEST_F(PassPhraseTest, WithoutSettingOneIsMadeOnceAndKeptOwnerOnly) {
  const auto first = load_pass_phrase(suppldata, userdata).reveal();
  EXPECT_EQ(first.size(), 16u);
  for (char c : first) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << c;
  EXPECT_EQ(load_pass_phrase(suppldata, userdata).reveal(), first);

  struct stat info {};
  ASSERT_EQ(::stat((userdata / "passphrase").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600);

  test::TempDir other;
  EXPECT_NE(load_pass_phrase(suppldata, other.path()).reveal(), first);
}

TEST_F(PassPhraseTest, EmptyKeptFileIsAnErrorNotANewKey) {
  std::filesystem::create_directories(userdata);
  std::ofstream(userdata / "passphrase") << "\n";
  EXPECT_THROW(load_pass_phrase(suppldata, userdata), Error);
}

// Runs load_pass_phrase in a child process that waits until the write end of the start pipe is
// closed everywhere; the child writes the phrase (or the error) into the returned pipe.
int load_in_child(const std::filesystem::path& suppldata, const std::filesystem::path& userdata, const int start[2]) {
  int out[2];
  if (::pipe(out) != 0) return -1;
  // The child has to leave through _exit; returning would run the rest of the test a second time
  // in the child.
  if (::fork() == 0) {
    ::close(out[0]);
    ::close(start[1]);
    // Nothing is ever written to the start pipe. The read returns at end of file, once the parent
    // and all children have closed start[1], which is why the child closes its own copy first.
    char go = 0;
    (void)::read(start[0], &go, 1);
    std::string text;
    try {
      text = load_pass_phrase(suppldata, userdata).reveal();
    } catch (const std::exception& e) {
      text = std::string("error: ") + e.what();
    }
    (void)::write(out[1], text.data(), text.size());
    ::_exit(0);
  }
  ::close(out[1]);
  // The caller takes over this descriptor; read_all closes it.
  return out[0];
}

std::string read_all(int fd) {
  std::string text;
  std::array<char, 256> buffer{};
  // Ends when the child exits, because the parent has already closed its copy of the write end. A
  // descriptor of -1 gives an empty text, which then fails the comparison with the kept phrase.
  for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;) text.append(buffer.data(), static_cast<std::size_t>(n));
  ::close(fd);
  return text;
}

// Several processes at their first start, let go at the same moment: each ends with the one
// phrase that is kept, never with an error or a phrase of its own.
TEST_F(PassPhraseTest, ProcessesStartingAtOnceAllEndWithTheKeptPhrase) {
  constexpr int ROUNDS = 25;
  constexpr int PROCESSES = 4;
  for (int round = 0; round < ROUNDS; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // A new folder per round makes each round a first start again.
    const auto folder = dir.path() / ("userdata" + std::to_string(round));
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    std::vector<int> outputs;
    for (int i = 0; i < PROCESSES; ++i) outputs.push_back(load_in_child(suppldata, folder, start));
    ::close(start[0]);
    ::close(start[1]);
    std::vector<std::string> phrases;
    for (const int fd : outputs) phrases.push_back(read_all(fd));
    while (::wait(nullptr) > 0) {
    }
    const auto kept = load_pass_phrase(suppldata, folder).reveal();
    EXPECT_EQ(kept.size(), 16u);
    for (const auto& phrase : phrases) EXPECT_EQ(phrase, kept);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1)
        << "a temporary file was left behind";
  }
}

}  // namespace
}  // namespace zuna::storage
