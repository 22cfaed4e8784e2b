/*
 * Runs the startup setup on an empty temporary home and checks the files it leaves and the state
 * it returns. Several tests run it more than once: the first run builds a complete installation,
 * the test then damages or removes one file, and the next run shows what is repaired and what is
 * left alone. Others start from the preferences of an older installation or pass a locale
 * override. The database is opened through UserDatabase with the same paths.
 */
#include "runtime/startup_setup.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <iterator>

#include "runtime/user_database.hpp"
#include "storage/database.hpp"
#include "support/temp_dir.hpp"

namespace zuna::runtime {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as empty text, so a check for existence has to be made
// separately.
std::string file_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class StartupSetupTest : public ::testing::Test {
 protected:
  test::TempDir home;
  // The userdata folder does not exist yet, so a first run has to create it.
  core::AppPaths paths{home.path(), home.path() / ".zuna", home.path() / ".zuna" / "userdata",
                       ZUNA_SUPPLDATA_DIR_FOR_TESTS, "accountident.zuna"};

  void write_prefs(const std::string& content) { std::ofstream(paths.prefs_file(), std::ios::binary) << content; }
};

TEST_F(StartupSetupTest, FirstStartLeavesPreferencesEncryptedDatabaseAndRecognizerFiles) {
  const auto state = run_startup_setup(paths);
  EXPECT_TRUE(state.first_start);

  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator(paths.userdata)) files.insert(entry.path().filename().string());
  // The pass phrase file is there because this installation sets no pass phrase of its own.
  EXPECT_EQ(files, (std::set<std::string>{"prefs.json", "zuna.db", "accountident.zuna", "supported_acctypes.txt",
                                          "passphrase"}));
  // A plain SQLite file begins with this text, an encrypted one does not.
  EXPECT_FALSE(file_text(paths.database_file()).starts_with("SQLite format 3"));

  UserDatabase database(paths);
  auto conn = database.connect();
  EXPECT_FALSE(storage::get_categories(conn, "deu").empty());
  EXPECT_FALSE(storage::get_training_data(conn, "eng").empty());

  EXPECT_EQ(state.locale_set, "de_DE.utf-8");
  EXPECT_EQ(state.lang_choice, "deu");
  // On a fresh installation the last used folder falls back to the home folder, whereas the result
  // folder stays an empty path.
  EXPECT_EQ(state.dir_lastuse, paths.home);
  EXPECT_EQ(state.dir_result, fs::path());
  EXPECT_FALSE(run_startup_setup(paths).first_start);
}

TEST_F(StartupSetupTest, AMissingAccountTypeListBringsBothRecognizerFilesBack) {
  run_startup_setup(paths);
  // With both recognizer files present the setup must not overwrite this one.
  std::ofstream(paths.userdata / "accountident.zuna") << "downloaded";
  run_startup_setup(paths);
  EXPECT_EQ(file_text(paths.userdata / "accountident.zuna"), "downloaded");

  // Removing the list alone also resets accountident.zuna to the supplied copy, so the
  // "downloaded" text disappears.
  fs::remove(paths.userdata / "supported_acctypes.txt");
  run_startup_setup(paths);
  EXPECT_EQ(file_text(paths.userdata / "accountident.zuna"), file_text(paths.suppldata / "accountident.zuna"));
  EXPECT_TRUE(fs::exists(paths.userdata / "supported_acctypes.txt"));
}

TEST_F(StartupSetupTest, ABrokenPreferencesFileIsKeptAsideAndReplaced) {
  run_startup_setup(paths);
  // Cut off after a comma, hence not valid JSON.
  write_prefs("{\"startcount\": 3,");
  const auto state = run_startup_setup(paths);
  EXPECT_EQ(file_text(paths.userdata / "prefs.json.broken"), "{\"startcount\": 3,");
  EXPECT_EQ(file_text(paths.prefs_file()), file_text(paths.suppldata / "prefs.json"));
  ASSERT_EQ(state.notices.size(), 1u);
  EXPECT_NE(state.notices[0].find("prefs.json.broken"), std::string::npos);
  // The replacement is readable, so the next run has nothing to report.
  EXPECT_TRUE(run_startup_setup(paths).notices.empty());
}

TEST_F(StartupSetupTest, APredatabaseInstallationRunsGermanWhateverItsLanguageWas) {
  // Needed because no setup has run yet and an output stream does not create folders.
  fs::create_directories(paths.userdata);
  write_prefs(R"({"startcount": 5, "devel_mode": false, "accnames": ["Giro"], "classdir": "", )"
              R"("currency_set": "EUR", "lang_set": "English", "resdir": {"win": "", "lin": "/res", "mac": ""}, )"
              R"("lastusedir": {"win": "", "lin": "/imports", "mac": ""}})");
  const auto state = run_startup_setup(paths);
  EXPECT_TRUE(state.prefs.predatabase);
  EXPECT_EQ(state.locale_set, "de_DE.utf-8");
  EXPECT_EQ(state.lang_choice, "deu");
  // Both folders come from the "lin" entries of the file above.
  EXPECT_EQ(state.dir_lastuse, "/imports");
  EXPECT_EQ(state.dir_result, "/res");
  UserDatabase database(paths);
  auto conn = database.connect();
  EXPECT_TRUE(storage::get_categories(conn, "deu").empty());  // the take-over fills it
}

TEST_F(StartupSetupTest, ALocaleOverrideChoosesTheLanguageOfTheRun) {
  run_startup_setup(paths);
  // The override beats the German default and gets the encoding added: "en_GB" becomes
  // "en_GB.utf-8".
  const auto state = run_startup_setup(paths, "en_GB");
  EXPECT_EQ(state.locale_set, "en_GB.utf-8");
  EXPECT_EQ(state.lang_choice, "eng");
}

}  // namespace
}  // namespace zuna::runtime
