/*
 * Checks the tick grid that links imported files, one per row, to accounts, one per column.
 * check_columns() takes the whole grid and returns the boxes to untick, chosen_accounts() gives
 * the choice that results, and link() writes it to the stored datafiles. Which tick counts as the
 * latest depends on the grids passed before, so the steps of the first test build on each other
 * and must keep their order.
 */
#include "runtime/file_account_links.hpp"

#include <gtest/gtest.h>

#include "storage/database.hpp"
#include "storage/storage_error.hpp"
#include "support/temp_dir.hpp"

namespace zuna::runtime {
namespace {

using Box = FileAccountLinks::Box;
using Chosen = std::vector<std::optional<std::string>>;

// Short names let a row of ticks be read as a picture: {o, X, o} ticks the second account.
constexpr bool X = true;
constexpr bool o = false;

TEST(FileAccountLinksTest, EachFileKeepsOnlyItsLatestTick) {
  struct Step {
    const char* what;
    FileAccountLinks::Ticks ticks;
    std::vector<Box> untick;
    Chosen chosen;
  };
  // A Box is {file, account}, counted from 0. In the third step file 0 goes from {X, o, o} to {X,
  // X, o}: account 1 is new, so {0, 0} is to be unticked and "Karte" is chosen. The next step
  // passes the grid with that box already unticked.
  const Step steps[] = {
      {"nothing ticked", {{o, o, o}, {o, o, o}}, {}, {std::nullopt, std::nullopt}},
      {"one tick per file", {{X, o, o}, {o, o, X}}, {}, {"Giro", "Depot"}},
      {"a second tick unticks the first", {{X, X, o}, {o, o, X}}, {{0, 0}}, {"Karte", "Depot"}},
      {"unticked by the user", {{o, X, o}, {o, o, o}}, {}, {"Karte", std::nullopt}},
      // Both new in one run: read from left to right, so the right one counts as the latest.
      {"two new ticks at once", {{o, X, o}, {X, o, X}}, {{1, 0}}, {"Karte", "Depot"}},
      {"an earlier account ticked again", {{X, X, o}, {o, o, X}}, {{0, 1}}, {"Giro", "Depot"}},
  };
  FileAccountLinks links({"giro.csv", "depot.csv"}, {"Giro", "Karte", "Depot"});
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    EXPECT_EQ(links.check_columns(step.ticks), step.untick);
    EXPECT_EQ(links.chosen_accounts(), step.chosen);
  }
}

class FileAccountLinksStoreTest : public ::testing::Test {
 protected:
  // Declared before the connection, so the folder is removed only after the database in it has
  // been closed.
  test::TempDir dir;
  storage::Connection conn{dir.path() / "zuna.db", storage::PassPhrase("0123456789abcdef")};

  void SetUp() override { storage::create_tables(conn); }

  std::string stored_account(const std::string& name) {
    return storage::get_datafile(conn, name)->account_name.value_or("(none)");
  }
};

TEST_F(FileAccountLinksStoreTest, ATickedAccountIsStoredAndAnUntickedFileKeepsOnlyAUsersAccount) {
  struct Case {
    std::string file;
    std::optional<std::string> carried;
    bool ticked;  // the account "Karte"
    std::string stored;
  };
  // Only "Giro" and "Karte" are accounts of the user. A carried "Giro" therefore survives without
  // a tick, while "Altes Konto" is not in the list and gives way to the fallback name.
  const Case cases[] = {
      {"ticked.csv", std::nullopt, true, "Karte"},
      {"ticked_over_old.csv", "Giro", true, "Karte"},
      {"keeps_users.csv", "Giro", false, "Giro"},
      {"drops_removed.csv", "Altes Konto", false, "Nicht zugeordnet"},
      {"without_account.csv", std::nullopt, false, "Nicht zugeordnet"},
  };
  std::vector<std::string> files;
  FileAccountLinks::Ticks ticks;
  for (const auto& c : cases) {
    storage::add_datafile(conn, {0, c.file, c.carried, std::nullopt, "session"});
    files.push_back(c.file);
    ticks.push_back({o, c.ticked});
  }
  // This file is stored but not handed to FileAccountLinks, so link() must leave its account
  // alone.
  storage::add_datafile(conn, {0, "other.csv", "Giro", std::nullopt, "session"});

  FileAccountLinks links(files, {"Giro", "Karte"});
  links.check_columns(ticks);
  links.link(conn, "Nicht zugeordnet");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(stored_account(c.file), c.stored);
  }
  EXPECT_EQ(stored_account("other.csv"), "Giro");
}

TEST_F(FileAccountLinksStoreTest, AFailedWriteChangesNoDataset) {
  storage::add_datafile(conn, {0, "a.csv", "Giro", std::nullopt, "session"});
  storage::add_datafile(conn, {0, "b.csv", "Giro", std::nullopt, "session"});
  FileAccountLinks links({"a.csv", "b.csv"}, {"Giro", "Karte"});
  // Both files would change from "Giro" to "Karte", so a first write that was not rolled back
  // would show in a.csv.
  links.check_columns({{o, X}, {o, X}});
  // The second write fails: the first must be taken back.
  conn.execute(
      "CREATE TRIGGER full_disk BEFORE UPDATE ON datafiles WHEN OLD.filename = 'b.csv' "
      "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  EXPECT_THROW(links.link(conn, "Nicht zugeordnet"), storage::StorageError);
  EXPECT_EQ(stored_account("a.csv"), "Giro");
  EXPECT_EQ(stored_account("b.csv"), "Giro");
}

}  // namespace
}  // namespace zuna::runtime
