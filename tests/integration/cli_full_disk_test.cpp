#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/cli_runner.hpp"
#include "support/temp_dir.hpp"

namespace zuna {
namespace {

namespace fs = std::filesystem;
using test::run_cli_streams;

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// A small disk of its own (tmpfs), mounted only where the machine allows it, and unmounted with
// everything on it.
class SmallDisk {
 public:
  SmallDisk(const fs::path& folder, const std::string& size) : folder_(folder) {
    fs::create_directories(folder_);
    mounted_ = std::system(("mount -t tmpfs -o size=" + size + " tmpfs " + quoted(folder_) + " 2>/dev/null").c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) (void)std::system(("umount " + quoted(folder_)).c_str());
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }

 private:
  fs::path folder_;
  bool mounted_ = false;
};

std::vector<std::string> files_below(const fs::path& folder) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files.push_back(entry.path().filename().string());
  return files;
}

class CliFullDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto statement = fs::path(ZUNA_TEST_FIXTURES_DIR) / "import" / "banks" / "dkb_giro.csv";
    const auto imported = run_cli_streams(global + " import " + quoted(statement));
    ASSERT_EQ(imported.exit_code, 0) << imported.err;
  }

  test::TempDir dir;
  std::string global = "--user-dir " + quoted(dir.path() / "userdata");
};

// The workbook did not fit: the export fails with its workbook error and leaves no file, not
// even an empty or partial workbook, on the disk.
TEST_F(CliFullDiskTest, AWorkbookThatDoesNotFitLeavesNoFile) {
  const auto results = dir.path() / "results";
  const SmallDisk disk(results, "4k");
  if (!disk.mounted()) GTEST_SKIP() << "this machine does not allow mounting a tmpfs";
  const auto result = run_cli_streams(global + " analyse --export dkb_giro --out " + quoted(results));
  EXPECT_EQ(result.exit_code, 1) << result.out << result.err;
  EXPECT_NE(result.out.find("export\terror\tprgrsswin_dataxprt_err7\t"), std::string::npos) << result.out;
  EXPECT_NE(result.err.find("cannot write the workbook "), std::string::npos) << result.err;
  EXPECT_EQ(files_below(results), std::vector<std::string>{});
}

// The workbook fits but the charts do not: the workbook is whole and the user is told which chart
// is missing.
TEST_F(CliFullDiskTest, AChartThatDoesNotFitIsNamed) {
  const auto results = dir.path() / "results";
  const SmallDisk disk(results, "32k");
  if (!disk.mounted()) GTEST_SKIP() << "this machine does not allow mounting a tmpfs";
  const auto result = run_cli_streams(global + " analyse --export dkb_giro --out " + quoted(results));
  EXPECT_NE(result.out.find("export\tworkbooks\t"), std::string::npos) << result.out << result.err;
  const auto named = result.err.find("chart " + results.string());
  ASSERT_NE(named, std::string::npos) << result.err;
  EXPECT_NE(result.err.find(".png", named), std::string::npos) << result.err;
  const auto files = files_below(results);
  EXPECT_NE(std::find(files.begin(), files.end(), "dkb_giro_Auswertung.xlsx"), files.end());
  for (const auto& file : files) EXPECT_FALSE(file.starts_with(".")) << "a partial workbook was left: " << file;
}

}  // namespace
}  // namespace zuna
