/*
 * Checks how the account type updater reads its local type list, names itself to the server and
 * reads its settings. Every test works on files written below a temporary directory. The list lies
 * in the user data folder and the settings in the supplementary data folder, so both folders are
 * created before a test starts. The run without a configured server must end in an error and leave
 * the local list as it was.
 */
#include "runtime/account_type_update.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "runtime/account_type_update_error.hpp"
#include "runtime/account_update_settings.hpp"
#include "support/temp_dir.hpp"

namespace zuna::runtime {
namespace {

// Binary mode keeps "\r\n" exactly as the test gives it, and truncation removes what an earlier
// case wrote.
void write_text(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
}

class AccountTypeUpdateTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  // The lambda runs while the fixture is constructed and reads dir, so dir must stay declared
  // above. The folders are created here because an ofstream does not create missing directories.
  core::AppPaths paths = [this] {
    core::AppPaths p;
    p.userdata = dir.path() / "userdata";
    p.suppldata = dir.path() / "suppldata";
    p.recognizer_download_name = "accountident.zuna";
    std::filesystem::create_directories(p.userdata);
    std::filesystem::create_directories(p.suppldata);
    return p;
  }();
};

TEST_F(AccountTypeUpdateTest, LocalTypesAreTheFirstLineSplitAtCommas) {
  struct Case {
    std::optional<std::string> file;  // nullopt: no file
    std::vector<std::string> types;
  };
  // White space at the end of the line is cut, while the space inside "MLP Banking_giro" stays. An
  // empty first line gives an empty list, not a list with one empty name.
  const Case cases[] = {
      {"dkb_giro,MLP Banking_giro,ing_giro \t\r\n", {"dkb_giro", "MLP Banking_giro", "ing_giro"}},
      {"dkb_giro\nsecond,line\n", {"dkb_giro"}},
      {"", {}},
      {"\n", {}},
      {std::nullopt, {}},
  };
  // One object serves all cases while the file changes below it, so local_types must read the file
  // again at each call.
  const AccountTypeUpdate update(paths, "1.0");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.value_or("(no file)"));
    // Without this removal the case for a missing file would still find the text of the case
    // before it. Removing a file that does not exist is no error.
    std::filesystem::remove(paths.userdata / "supported_acctypes.txt");
    if (c.file) write_text(paths.userdata / "supported_acctypes.txt", *c.file);
    EXPECT_EQ(update.local_types(), c.types);
  }
}

TEST_F(AccountTypeUpdateTest, TheUserAgentNamesVersionAndSystemAndEndsWithASpace) {
  EXPECT_EQ(AccountTypeUpdate(paths, "5.02.0 - Build 1").user_agent(),
            "ZUNA Account Updater (v5.02.0 - Build 1 on Linux) ");
}

TEST_F(AccountTypeUpdateTest, WithoutAServerNothingIsFetchedOrChanged) {
  write_text(paths.userdata / "supported_acctypes.txt", "dkb_giro\n");
  // The first round leaves the settings file out, the second writes one whose server is empty;
  // both must give the same error.
  for (const auto* setting : {"", "{\"server\": \"\"}"}) {
    SCOPED_TRACE(setting);
    if (*setting) write_text(paths.suppldata / AccountUpdateSettings::FILE_NAME, setting);
    try {
      AccountTypeUpdate(paths, "1.0").run();
      ADD_FAILURE() << "no error";
    } catch (const AccountTypeUpdateError& e) {
      EXPECT_TRUE(std::string(e.what()).starts_with("no update server is configured")) << e.what();
    }
    EXPECT_EQ(AccountTypeUpdate(paths, "1.0").local_types(), std::vector<std::string>{"dkb_giro"});
  }
}

TEST_F(AccountTypeUpdateTest, SettingsRefuseWhatWouldWeakenTheDownload) {
  struct Case {
    const char* json;
    const char* message;  // nullptr: accepted
  };
  // Zero and a text are both refused as limits. In the accepted case the server ends with a slash
  // and the certificate path is relative, so the checks below can show how both are converted.
  const Case cases[] = {
      {R"({"server": "http://example.invalid"})", "must start with https://"},
      {R"({"server": "https://example.invalid/", "timeout_seconds": 0})", "whole number above 0"},
      {R"({"server": "https://example.invalid", "max_answer_bytes": "big"})", "whole number above 0"},
      {R"({"server": 1})", "must be a text"},
      {R"(["https://example.invalid"])", "is not a JSON object"},
      {"{", "is not a JSON object"},
      {R"({"server": "https://example.invalid/", "ca_file": "certs/ca.pem", "timeout_seconds": 3})", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    write_text(paths.suppldata / AccountUpdateSettings::FILE_NAME, c.json);
    if (c.message) {
      try {
        AccountUpdateSettings::read(paths.suppldata);
        ADD_FAILURE() << "accepted";
      } catch (const AccountTypeUpdateError& e) {
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      }
      // A refused case has no settings to compare, so it skips the checks of the accepted one.
      continue;
    }
    const auto settings = AccountUpdateSettings::read(paths.suppldata);
    // The trailing slash of the configured address is gone after reading.
    EXPECT_EQ(settings.server, "https://example.invalid");
    // A relative certificate path is resolved against the folder of the settings file, not the
    // working directory.
    EXPECT_EQ(settings.ca_file, paths.suppldata / "certs" / "ca.pem");
    EXPECT_EQ(settings.timeout_seconds, 3);
  }
}

}  // namespace
}  // namespace zuna::runtime
