#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/cli_runner.hpp"
#include "support/temp_dir.hpp"

namespace zuna {
namespace {

namespace fs = std::filesystem;
using test::run_cli_streams;

std::string read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

class CliDamagedFilesTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  fs::path userdata = dir.path() / "userdata";
  std::string global = "--user-dir " + quoted(userdata);

  // The names of the stored datasets.
  std::vector<std::string> dataset_names() {
    const auto result = run_cli_streams(global + " datasets --json");
    EXPECT_EQ(result.exit_code, 0) << result.err;
    std::vector<std::string> names;
    for (const auto& dataset : nlohmann::json::parse(result.out)) names.push_back(dataset["name"]);
    return names;
  }
};

// A report whose declared encoding the file breaks between two entries stopped the parse there
// without a word: the entries before were stored as a complete import.
TEST_F(CliDamagedFilesTest, ACamtReportWithABytePastItsEncodingFailsWholeAndStoresNothing) {
  const char* const reports[] = {"camt052_windows1252_undefined_byte_between_entries.xml",
                                 "camt052_utf16_lone_surrogate_between_entries.xml"};
  for (const char* report : reports) {
    SCOPED_TRACE(report);
    const auto file = fs::path(ZUNA_TEST_FIXTURES_DIR) / "import" / "camt" / report;
    const auto result = run_cli_streams(global + " import --json " + quoted(file));
    EXPECT_EQ(result.exit_code, 1) << result.err;
    const auto outcome = nlohmann::json::parse(result.out)["files"][0];
    EXPECT_EQ(outcome["result"], "Err01");
    EXPECT_EQ(outcome["added"], 0);
    EXPECT_NE(result.err.find(file.string() + ": Err01: cannot be read to its end (input conversion failed"),
              std::string::npos)
        << result.err;
    // libxml2's own lines never reach the user; the reason above says it all.
    for (const char* raw : {"encoding error :", "I/O error :", "xmlParseChunk"})
      EXPECT_EQ(result.err.find(raw), std::string::npos) << result.err;
  }
  EXPECT_EQ(dataset_names(), std::vector<std::string>{});
}

// A NUL stored in a booking text cut it in the workbook and changed its category. Whatever the
// layout and encoding, a control character fails the file, naming its line and field.
TEST_F(CliDamagedFilesTest, AControlCharacterInAFieldFailsTheFileNamingItsLine) {
  struct Case {
    const char* fixture;
    std::string after;    // the bytes the control character follows
    std::string control;  // as the file's encoding writes it
    const char* where;
  };
  const Case cases[] = {
      {"dkb_giro.csv", "Anteil Geschenk", std::string(1, '\0'),
       "line 9: field 5 holds the control character U+0000"},
      // The record starts on line 2; its quoted text goes on to line 3.
      {"commerzbank.csv", "Karte 1234", std::string(1, '\0'), "line 3: field 4 holds the control character U+0000"},
      {"hypovereinsbank.csv", std::string("A\0p\0r\0i\0l\0", 10), std::string("\x1B\0", 2),
       "line 2: field 6 holds the control character U+001B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    std::string bytes = read_bytes(fs::path(ZUNA_TEST_FIXTURES_DIR) / "import" / "banks" / c.fixture);
    const auto at = bytes.find(c.after);
    ASSERT_NE(at, std::string::npos);
    bytes.insert(at + c.after.size(), c.control);
    const auto file = dir.path() / (std::string("damaged_") + c.fixture);
    std::ofstream(file, std::ios::binary) << bytes;

    const auto result = run_cli_streams(global + " import --json " + quoted(file));
    EXPECT_EQ(result.exit_code, 1) << result.err;
    EXPECT_EQ(nlohmann::json::parse(result.out)["files"][0]["result"], "Err01");
    EXPECT_NE(result.err.find(file.string() + ": Err01: " + c.where), std::string::npos) << result.err;
  }
  EXPECT_EQ(dataset_names(), std::vector<std::string>{});
}

// The data worker, which does the import, says once why it reads no bank format from the file in
// the user-data folder, and imports with the built-in ones.
TEST_F(CliDamagedFilesTest, ADamagedRecognizerFileIsToldOnceAndTheBuiltInFormatsImport) {
  ASSERT_EQ(run_cli_streams(global + " init").exit_code, 0);
  std::ofstream(userdata / "accountident.zuna", std::ios::trunc) << "{\"version\": 2, \"recognizers\": [";
  const auto statement = fs::path(ZUNA_TEST_FIXTURES_DIR) / "import" / "banks";
  const auto result = run_cli_streams(global + " import " + quoted(statement / "dkb_giro.csv") + " " +
                                      quoted(statement / "sparkasse.csv"));
  EXPECT_EQ(result.exit_code, 0) << result.err;
  const std::string told = (userdata / "accountident.zuna").string() + ": recognizer file is no JSON document";
  EXPECT_EQ(count_of(result.err, told), 1u) << result.err;
  EXPECT_EQ(count_of(result.err, "the built-in formats are used instead; update the account types"), 1u)
      << result.err;
  EXPECT_NE(result.out.find("dkb_giro\tok\tDKB Girokonto\t"), std::string::npos) << result.out;
}

// A 200 MB file took 1.9 GB before it was stored. A file over the limit is refused by its size
// alone, whatever it holds; one of exactly the limit is read and fails for what it holds.
TEST_F(CliDamagedFilesTest, AFileOverItsTypesLimitIsRefusedUnreadWithItsSize) {
  constexpr std::uintmax_t MIB = std::uintmax_t{1} << 20;
  struct Case {
    const char* name;
    std::uintmax_t size;
    const char* refusal;  // empty: not refused for its size
  };
  const Case cases[] = {
      {"huge.csv", 200 * MIB, "is 200.0 MiB, more than the 20 MiB"},
      {"over.csv", 20 * MIB + 1, "is 20.0 MiB, more than the 20 MiB"},
      {"at_limit.csv", 20 * MIB, ""},
      {"huge.xml", 100 * MIB + 1, "is 100.0 MiB, more than the 100 MiB"},
      {"at_limit.xml", 100 * MIB, ""},
  };
  const std::string rest = " a statement file may have; check that it is the bank's export, or export a shorter period";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Sparse: no disk space taken, and nothing of it is worth reading.
    const auto file = dir.path() / c.name;
    std::ofstream(file, std::ios::binary).put('<');
    fs::resize_file(file, c.size);

    const auto result = run_cli_streams(global + " import --json " + quoted(file));
    EXPECT_EQ(result.exit_code, 1) << result.err;
    const auto outcome = nlohmann::json::parse(result.out)["files"][0];
    EXPECT_EQ(outcome["result"], "Err01");
    EXPECT_EQ(outcome["added"], 0);
    const bool refused_for_size = result.err.find(rest) != std::string::npos;
    EXPECT_EQ(refused_for_size, *c.refusal != '\0') << result.err;
    if (*c.refusal) {
      EXPECT_NE(result.err.find(file.string() + ": Err01: " + c.refusal + rest), std::string::npos) << result.err;
    }
  }
  EXPECT_EQ(dataset_names(), std::vector<std::string>{});
}

}  // namespace
}  // namespace zuna
