/*
 * Pins the built-in version history to literal values: the order of versions, the number of
 * changes in each, the version string and the changelog texts. The three tests look at the same
 * history through different functions, so a new release means updating the table, the build string
 * and the entry count together.
 */
#include "runtime/version_history.hpp"

#include <gtest/gtest.h>

namespace zuna::runtime {
namespace {

TEST(VersionHistoryTest, TwentyEightVersionsNewestFirstWithTheirNumberOfChanges) {
  const std::vector<std::pair<std::string, std::size_t>> expected = {
      {"5.02.0", 3}, {"5.01.1", 3}, {"5.01.0", 6}, {"4.04.1", 3}, {"4.04.0", 3}, {"4.03.0", 3}, {"4.02.5", 3},
      {"4.02.4", 3}, {"4.02.3", 2}, {"4.02.2", 2}, {"4.02.1", 2}, {"4.02.0", 5}, {"4.01.0", 5}, {"3.07.0", 4},
      {"3.06.0", 3}, {"3.05.5", 3}, {"3.05.0", 3}, {"3.04.0", 3}, {"3.03.0", 3}, {"3.02.0", 3}, {"3.01.0", 4},
      {"2.04.0", 3}, {"2.03.0", 5}, {"2.02.0", 5}, {"2.01.0", 4}, {"1.03.0", 4}, {"1.02.0", 6}, {"1.01.0", 3}};
  const auto& history = version_history();
  // Must be fatal, since the loop below indexes history up to the expected size.
  ASSERT_EQ(history.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].first);
    EXPECT_EQ(history[i].version, expected[i].first);
    EXPECT_EQ(history[i].changes.size(), expected[i].second);
    for (const auto& change : history[i].changes) EXPECT_FALSE(change.empty());
  }
}

TEST(VersionHistoryTest, TheVersionStringIsTheNewestVersionWithItsBuildLabel) {
  EXPECT_EQ(app_version(), "5.02.0 - Build 1");
}

TEST(VersionHistoryTest, EachChangelogEntryIsATitleAfterAnEmptyLineAndABulletList) {
  const auto& list = changelog_list();
  ASSERT_EQ(list.size(), 28u);
  EXPECT_EQ(list.front().first, "\nVersion 5.02.0:");
  EXPECT_EQ(list.back().first, "\nVersion 1.01.0:");
  EXPECT_EQ(list.back().second,
            "• First version of ZUNA.\n• Reads CSV statements of one bank.\n• Sums up income and expenses.");
  for (const auto& [title, changes] : list) {
    SCOPED_TRACE(title);
    // Searching backwards from position 0 can match at the very start or not at all, so a result
    // of 0 means the text has this prefix.
    EXPECT_EQ(title.rfind("\nVersion ", 0), 0u);
    EXPECT_EQ(changes.rfind("• ", 0), 0u);
  }
}

}  // namespace
}  // namespace zuna::runtime
