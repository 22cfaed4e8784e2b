/*
 * Runs zuna-cli commands and checks exit code, standard output and standard error apart from one
 * another, along with the files and datasets a command leaves behind. Every command line starts
 * with the `global` prefix, which points at a user folder inside the test's own temporary
 * directory, so state passes from one command to the next only within a test. Most tests copy a
 * bank fixture into that directory, import it, and then query, analyse or export it. The dataset
 * takes its name from the file without the extension, which is why giro.csv is later addressed as
 * giro.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/cli_runner.hpp"
#include "support/temp_dir.hpp"

namespace zuna {
namespace {

namespace fs = std::filesystem;
using test::run_cli;
using test::run_cli_streams;

// Command lines are built as one string, so a path with spaces needs quotes to stay a single
// argument. The path must not contain a single quote itself, as that would end the quoting early.
std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

fs::path bank_fixture(const std::string& name) { return fs::path(ZUNA_TEST_FIXTURES_DIR) / "import" / "banks" / name; }

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class CliResultsTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  // Members are initialised in declaration order, and each of these uses the one before it: dir,
  // then user_dir, then global. Reordering them would read a member that is not built yet.
  fs::path user_dir = dir.path() / "userdata";
  // The locale is fixed because the tests look for German names such as Langzeit and Ergebnisse_
  // in what the commands produce.
  std::string global = "--user-dir " + quoted(user_dir) + " --locale de_DE";

  // A statement in a folder of the test's own, so that results written beside it stay there.
  fs::path statement_copy(const std::string& fixture, const std::string& folder, const std::string& name) {
    const auto target = dir.path() / folder / name;
    // copy_file does not create missing parent folders and would throw without this.
    fs::create_directories(target.parent_path());
    fs::copy_file(bank_fixture(fixture), target, fs::copy_options::overwrite_existing);
    return target;
  }

  // The ASSERT ends only this helper, not the test that called it. After a failed import the test
  // goes on, and its later checks fail as well.
  void import_ok(const fs::path& file) {
    const auto imported = run_cli_streams(global + " import " + quoted(file));
    ASSERT_EQ(imported.exit_code, 0) << imported.out << imported.err;
  }
};

TEST_F(CliResultsTest, HelpVersionAndMistypedCommands) {
  struct Case {
    const char* arguments;
    int exit_code;
    const char* on_stdout;
    const char* on_stderr;
  };
  // The expected texts are matched as substrings, so a row needs only a telling part of the
  // output, not all of it.
  const Case cases[] = {
      {"--help", 0, "  bookings NAME [--json|--csv]", ""},
      {"help", 0, "  help [COMMAND]", ""},
      {"help import", 0, "Error codes: Err00", ""},
      {"bookings --help", 0, "Columns: id, time1, time2", ""},
      {"--version", 0, "zuna-cli 0.1.0\n", ""},
      {"imprt a.csv", 2, "", "did you mean 'import'?"},
      {"datset", 2, "", "did you mean 'datasets'?"},
      {"xyzzyxyzzy", 2, "", "unknown command 'xyzzyxyzzy' (see zuna-cli --help)"},
      {"help nosuch", 2, "", "unknown command 'nosuch'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const auto result = run_cli_streams(global + " " + c.arguments);
    EXPECT_EQ(result.exit_code, c.exit_code);
    EXPECT_NE(result.out.find(c.on_stdout), std::string::npos) << result.out;
    EXPECT_NE(result.err.find(c.on_stderr), std::string::npos) << result.err;
    // Exit code 2 stands for a usage error, and its message must be exactly one line. Counting
    // line breaks also proves that the line is terminated.
    if (c.exit_code == 2) {
      EXPECT_EQ(count_of(result.err, "\n"), 1u) << result.err;
    }
  }
}

TEST_F(CliResultsTest, BookingsOfAStatementAsJsonAndCsvInStoredOrder) {
  import_ok(statement_copy("dkb_giro.csv", "in", "giro.csv"));
  const auto json = run_cli_streams(global + " bookings giro --json");
  ASSERT_EQ(json.exit_code, 0) << json.err;
  const auto rows = nlohmann::json::parse(json.out);
  ASSERT_EQ(rows.size(), 2u);
  // Stored order shows as ascending ids, so the first row must have the smaller one.
  EXPECT_LT(rows[0]["id"].get<int>(), rows[1]["id"].get<int>());
  const auto& first = rows[0];
  // The month column holds the first day of the booking's month: 2024-03-25 gives 2024-03-01.
  EXPECT_EQ(first["time1"], "2024-03-25");
  EXPECT_EQ(first["month"], "2024-03-01");
  // An exact comparison works here because the literal and the parsed number both round to the
  // same double.
  EXPECT_EQ(first["val"], -39.9);
  EXPECT_EQ(first["act"], "Lastschrift");
  for (const char* key : {"id", "time1", "time2", "month", "act", "text", "val", "cat", "main_cat"})
    EXPECT_TRUE(first.contains(key)) << key;
  // acc_name belongs to cash-book rows only; a bank statement's rows must leave the key out
  // altogether, not set it to null.
  EXPECT_FALSE(first.contains("acc_name"));

  const auto csv = run_cli_streams(global + " bookings giro --csv");
  ASSERT_EQ(csv.exit_code, 0) << csv.err;
  // The line break is part of the expected text, so an additional column at the end of the header
  // would fail the check.
  EXPECT_TRUE(csv.out.starts_with("id;time1;time2;month;act;text;val;cat;main_cat\n")) << csv.out;
  // The semicolons at both ends make sure that whole fields match, not just parts of longer ones.
  EXPECT_NE(csv.out.find(";2024-03-25;2024-03-25;2024-03-01;Lastschrift;"), std::string::npos) << csv.out;
  EXPECT_NE(csv.out.find(";-39.9;"), std::string::npos) << csv.out;

  const auto unknown = run_cli_streams(global + " bookings nosuch --json");
  EXPECT_EQ(unknown.exit_code, 1);
  EXPECT_NE(unknown.err.find("no dataset named \"nosuch\""), std::string::npos) << unknown.err;
  // Asking for both formats is a usage error and gives 2, while a well-formed request for an
  // unknown dataset gives 1.
  EXPECT_EQ(run_cli_streams(global + " bookings giro --json --csv").exit_code, 2);
}

TEST_F(CliResultsTest, BookingsOfTheCashBookCarryItsAccountAndCashCategory) {
  const auto cashbook = fs::path(ZUNA_TEST_FIXTURES_DIR) / "import" / "xlsx" / "libreoffice_cashbook.xlsx";
  const auto imported = run_cli_streams(global + " import --cashbook " + quoted(cashbook));
  ASSERT_EQ(imported.exit_code, 0) << imported.err;
  const auto rows = nlohmann::json::parse(run_cli_streams(global + " bookings libreoffice_cashbook --json").out);
  // Without this check an empty result would let the loop below pass without testing anything.
  ASSERT_FALSE(rows.empty());
  for (const auto& row : rows) {
    EXPECT_TRUE(row.contains("acc_name")) << row;
    EXPECT_TRUE(row.contains("cashcat")) << row;
    // A cash booking may lack this date; the value is then null.
    EXPECT_TRUE(row["time2"].is_null() || row["time2"].is_string()) << row;
  }
  const auto csv = run_cli_streams(global + " bookings libreoffice_cashbook --csv").out;
  EXPECT_TRUE(csv.starts_with("id;time1;time2;month;act;text;val;cat;main_cat;acc_name;cashcat\n")) << csv;
}

// A worker that cannot open the database must end the command with one clear line, not a wait.
TEST_F(CliResultsTest, AnImportWithAnUnreadableDatabaseFailsAtOnceNamingIt) {
  // The statement lies outside user_dir, so it survives the remove_all at the start of each round.
  const auto statement = statement_copy("dkb_giro.csv", "in", "giro.csv");
  // Each damage is applied after init has made a good database. The first leaves the database as
  // it is and replaces the phrase meant to open it; the second keeps the phrase and overwrites the
  // database with 8192 bytes of x.
  const std::pair<const char*, std::function<void()>> damages[] = {
      {"wrong pass phrase",
       [&] { std::ofstream(user_dir / "passphrase") << "db_passphrase = NozEoxOrgnjRxs93\n"; }},
      {"damaged file",
       [&] { std::ofstream(user_dir / "zuna.db", std::ios::trunc) << std::string(8192, 'x'); }},
  };
  for (const auto& [what, damage] : damages) {
    SCOPED_TRACE(what);
    // Each round starts from a new user folder, otherwise the damage of the first would still be
    // there in the second and hide which one caused the failure.
    fs::remove_all(user_dir);
    ASSERT_EQ(run_cli(global + " init").exit_code, 0);
    damage();
    // A steady clock is used so that a change of the system time cannot distort the measured
    // duration.
    const auto started = std::chrono::steady_clock::now();
    const auto result = run_cli_streams(global + " import " + quoted(statement), "", 60);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(result.exit_code, 1) << result.out << result.err;
    EXPECT_LT(took, std::chrono::seconds(30));
    EXPECT_NE(result.err.find((user_dir / "zuna.db").string()), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("pass phrase"), std::string::npos) << result.err;
    EXPECT_TRUE(result.out.empty()) << result.out;
  }
}

TEST_F(CliResultsTest, AnExportOfANameThatIsNoDatasetIsRefusedBeforeAnythingChanges) {
  import_ok(statement_copy("dkb_giro.csv", "in", "giro.csv"));
  const auto out = dir.path() / "results";
  const auto result = run_cli_streams(global + " analyse --export nosuchname --export giro --out " + quoted(out));
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.err.find("\"nosuchname\""), std::string::npos) << result.err;
  // Only the name that does not exist may be blamed; giro is a valid dataset even though its
  // export is refused along with the other.
  EXPECT_EQ(result.err.find("\"giro\""), std::string::npos) << result.err;
  EXPECT_TRUE(result.out.empty()) << result.out;
  // The names must be checked before any work starts: neither the output folder nor a long-term
  // dataset, whose name would start with Langzeit, may exist afterwards.
  EXPECT_FALSE(fs::exists(out));
  EXPECT_EQ(run_cli(global + " datasets").out.find("Langzeit"), std::string::npos);
}

TEST_F(CliResultsTest, NothingWrittenIsNeverReportedAsExported) {
  import_ok(statement_copy("dkb_giro.csv", "in", "giro.csv"));
  const auto out = dir.path() / "results";
  // No holiday bookings, so the holiday dataset the export asks for is never formed.
  const auto result = run_cli_streams(global + " analyse --holidays --export Urlaube --out " + quoted(out));
  // An export with nothing to write is not an error, so the exit code stays 0 and only the export
  // line tells the difference.
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_NE(result.out.find("export\tnothing to export\n"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("export\tok"), std::string::npos) << result.out;
  EXPECT_FALSE(fs::exists(out));
}

// Scripts read standard output line by line; a diagnostic there breaks them.
TEST_F(CliResultsTest, StandardOutputHoldsOnlyTheDocumentedLines) {
  // Only an income booking: the dataset gets no pies.
  const auto statement = statement_copy("dkb_giro.csv", "in", "giro.csv");
  std::stringstream kept;
  {
    // The inner block closes this stream before the same file is truncated and written again
    // below.
    std::ifstream in(statement, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
      if (line.find("Lastschrift") == std::string::npos) kept << line << '\n';
    }
  }
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the import reads it.
  std::ofstream(statement, std::ios::binary | std::ios::trunc) << kept.str();
  import_ok(statement);
  const auto result =
      run_cli_streams(global + " analyse --export giro --out " + quoted(dir.path() / "results"));
  ASSERT_EQ(result.exit_code, 0) << result.err;
  std::istringstream lines(result.out);
  for (std::string line; std::getline(lines, line);) {
    const bool documented = line.starts_with("longterm\t") ||
                            line.starts_with("export\tworkbooks\t") || line.starts_with("export\tok\t");
    EXPECT_TRUE(documented) << line;
  }
  // Said on standard error instead, with the dataset and the reason.
  EXPECT_NE(result.err.find("\"giro\": pie and overview charts left out: "), std::string::npos) << result.err;
}

TEST_F(CliResultsTest, ResultsLandBesideTheStatementsOrUnderARelativeOutFolder) {
  const auto statement = statement_copy("dkb_giro.csv", "statements", "giro.csv");
  import_ok(statement);
  const auto beside = run_cli_streams(global + " analyse --export giro");
  ASSERT_EQ(beside.exit_code, 0) << beside.err;
  // Only the start of the result folder's name is compared; whatever follows Ergebnisse_ is left
  // open.
  EXPECT_NE(beside.out.find("export\tok\t" + statement.parent_path().string() + "/Ergebnisse_"), std::string::npos)
      << beside.out;

  const auto work = dir.path() / "work";
  fs::create_directories(work);
  // The cd in front of the program sets the folder that the relative --out is resolved against.
  // The export line must still report the full path, here work/results.
  const auto relative = run_cli_streams(global + " analyse --export giro --out results", "cd " + quoted(work) + " &&");
  ASSERT_EQ(relative.exit_code, 0) << relative.err;
  EXPECT_NE(relative.out.find("export\tok\t" + (work / "results").string() + "/Ergebnisse_"), std::string::npos)
      << relative.out;
  EXPECT_TRUE(fs::is_directory(work / "results"));
}

TEST_F(CliResultsTest, TwoFilesOfTheSameNameAreReportedEachWithItsOwnCounts) {
  const auto first = statement_copy("dkb_giro.csv", "march", "giro.csv");
  const auto second = dir.path() / "april" / "giro.csv";
  fs::create_directories(second.parent_path());
  {
    // The same statement with one booking more.
    std::ifstream in(first, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    // The second file repeats the bookings of the first and appends one of 28.03.2024 over 12,00,
    // so exactly one booking in it is new.
    std::ofstream(second, std::ios::binary)
        << content.str() << "\"28.03.2024\";\"28.03.2024\";\"Gutschrift\";\"Anna\";\"Kino\";\"\";\"\";\"12,00\";\"\";\"\";\"\";\n";
  }
  const auto result = run_cli_streams(global + " import --json " + quoted(first) + " " + quoted(second));
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const auto files = nlohmann::json::parse(result.out)["files"];
  ASSERT_EQ(files.size(), 2u);
  // Files are reported in the order of the arguments. The first adds its 2 bookings; the second
  // holds 3, of which 2 are already stored, so it adds 1.
  EXPECT_EQ(files[0]["added"], 2);
  EXPECT_EQ(files[1]["added"], 1);
  // Both files are called giro.csv, so only the path tells the two entries apart.
  EXPECT_EQ(files[1]["path"], second.string());

  const auto broken = dir.path() / "broken" / "giro.csv";
  fs::create_directories(broken.parent_path());
  std::ofstream(broken) << "no statement at all\n";
  const auto mixed = run_cli_streams(global + " import " + quoted(broken) + " " + quoted(first));
  EXPECT_EQ(mixed.exit_code, 1);
  // A bad file does not stop the ones after it, but it does make the exit code 1. The fields are
  // name, status, account and number added: the broken file has no account, and the good one adds
  // 0 because its bookings were stored by the import above.
  EXPECT_EQ(mixed.out, "giro\tErr01\t\t0\ngiro\tok\tDKB Girokonto\t0\n");
  EXPECT_EQ(count_of(mixed.err, "Err01"), 1u) << mixed.err;
}

// A named pipe would keep a reader waiting forever; none of these may look like a bank format.
TEST_F(CliResultsTest, AFileThatCannotBeOpenedIsReportedAsSuchAtOnce) {
  const auto fifo = dir.path() / "pipe.csv";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto folder = dir.path() / "folder.csv";
  // A directory with a .csv name shows that the extension alone does not make something a readable
  // statement.
  fs::create_directories(folder);
  const std::pair<fs::path, const char*> cases[] = {
      {dir.path() / "missing.csv", "cannot be opened: no such file"},
      {folder, "cannot be opened: is a directory"},
      {fifo, "cannot be opened: is not a regular file"},
  };
  for (const auto& [file, reason] : cases) {
    SCOPED_TRACE(file.string());
    const auto result = run_cli_streams(global + " import " + quoted(file), "", 60);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.err.find(file.string() + ": Err01: " + reason), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("unknown_account"), std::string::npos) << result.err;
  }
}

TEST_F(CliResultsTest, TheUserDataAreReadableByTheOwnerAlone) {
  ASSERT_EQ(run_cli(global + " init").exit_code, 0);
  struct stat folder {};
  struct stat database {};
  ASSERT_EQ(::stat(user_dir.c_str(), &folder), 0);
  ASSERT_EQ(::stat((user_dir / "zuna.db").c_str(), &database), 0);
  // The mask drops the file type bits that st_mode also carries. The comparison is exact, so any
  // permission for group or others fails it.
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
  EXPECT_EQ(database.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace zuna
