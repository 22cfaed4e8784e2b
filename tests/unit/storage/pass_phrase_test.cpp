#include "storage/pass_phrase.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "core/error.hpp"
#include "support/temp_dir.hpp"

namespace zuna::storage {
namespace {

class PassPhraseTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  std::filesystem::path suppldata = dir.path() / "suppldata";
  std::filesystem::path userdata = dir.path() / "userdata";
  void SetUp() override { std::filesystem::create_directories(suppldata); }
};

TEST_F(PassPhraseTest, InstallationSettingWins) {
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

}  // namespace
}  // namespace zuna::storage
