/*
 * Drives the command-line program through repeated imports of the same bank statement and checks
 * the printed result line and the number of stored bookings. The helpers run one command each
 * against the fixture's user-data folder, so what one call leaves for the next lies on disk. Order
 * matters: rules must be imported before the statement whose categories they are to change.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/cli_runner.hpp"
#include "support/temp_dir.hpp"

namespace zuna {
namespace {

using test::run_cli;

std::string fixture(const std::string& name) {
  return "'" + std::string(ZUNA_TEST_FIXTURES_DIR) + "/duplicates/" + name + "'";
}

// Importing the same statement again must not count its money twice, whatever categories the
// bookings get this time; two equal purchases in one statement are two bookings.
class CliDuplicatesTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  // Built from dir, so dir must stay declared above it.
  std::string global = "--user-dir '" + (dir.path() / "userdata").string() + "'";

  std::string import(const std::string& file) {
    const auto result = run_cli(global + " import " + fixture(file));
    EXPECT_EQ(result.exit_code, 0) << result.out;
    return result.out;
  }

  void import_rules(const std::string& file) {
    const auto result = run_cli(global + " rules import " + fixture(file));
    // A fatal failure leaves just this helper; the calling test goes on.
    ASSERT_EQ(result.exit_code, 0) << result.out;
  }

  std::string category_of(const std::string& text) {
    // The text goes between single quotes unescaped, so it must not hold one itself.
    const auto result = run_cli(global + " classify --json '" + text + "'");
    EXPECT_EQ(result.exit_code, 0) << result.out;
    return nlohmann::json::parse(result.out).at(0).at("cat");
  }

  int stored_bookings(const std::string& dataset) {
    const auto result = run_cli(global + " datasets --json");
    EXPECT_EQ(result.exit_code, 0) << result.out;
    for (const auto& entry : nlohmann::json::parse(result.out)) {
      if (entry["name"] == dataset) return entry["bookings"];
    }
    // No expected count is -1, so a missing dataset cannot pass for an empty one.
    return -1;
  }
};

TEST_F(CliDuplicatesTest, ReimportAfterChangedRulesAddsNothing) {
  const std::string newspaper = "Lastschrift Süddeutsche Zeitung GmbH Abo März";
  import_rules("rules_newspaper_as_media.csv");
  ASSERT_EQ(category_of(newspaper), "Zeitungen");
  EXPECT_EQ(import("dkb_giro_march.csv"), "dkb_giro_march\tok\tDKB Girokonto\t3\n");

  import_rules("rules_newspaper_as_subscription.csv");
  ASSERT_EQ(category_of(newspaper), "Abonnements");  // the import now categorises differently
  EXPECT_EQ(import("dkb_giro_march.csv"), "dkb_giro_march\tok\tDKB Girokonto\t0\n");
  EXPECT_EQ(stored_bookings("dkb_giro_march"), 3);
}

TEST_F(CliDuplicatesTest, APurchaseMadeTwiceIsStoredTwiceAndOnlyOnce) {
  // Dropping equal rows within one file would give 2 here instead of 3.
  EXPECT_EQ(import("dkb_giro_same_purchase_twice.csv"), "dkb_giro_same_purchase_twice\tok\tDKB Girokonto\t3\n");
  EXPECT_EQ(stored_bookings("dkb_giro_same_purchase_twice"), 3);

  EXPECT_EQ(import("dkb_giro_same_purchase_twice.csv"), "dkb_giro_same_purchase_twice\tok\tDKB Girokonto\t0\n");
  EXPECT_EQ(stored_bookings("dkb_giro_same_purchase_twice"), 3);
}

}  // namespace
}  // namespace zuna
