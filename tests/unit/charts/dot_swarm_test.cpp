#include "charts/dot_swarm.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace zuna::charts {
namespace {

double closest_pair(const std::vector<double>& positions, const std::vector<double>& offsets) {
  double closest = 1e300;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    for (std::size_t j = i + 1; j < positions.size(); ++j) {
      closest = std::min(closest, std::hypot(positions[i] - positions[j], offsets[i] - offsets[j]));
    }
  }
  return closest;
}

TEST(DotSwarmTest, DotsWithRoomNeverOverlap) {
  std::mt19937 random(7);
  std::normal_distribution<double> around(200.0, 25.0);
  std::vector<double> positions;
  for (int i = 0; i < 300; ++i) positions.push_back(around(random));
  positions.push_back(positions.front());  // two bookings of the same amount

  const std::vector<double> offsets = swarm_offsets(positions, 8.0, 1e9);
  ASSERT_EQ(offsets.size(), positions.size());
  EXPECT_GE(closest_pair(positions, offsets), 8.0 * (1.0 - 1e-6));
}

TEST(DotSwarmTest, DotsStayOnTheLineWhereTheyHaveRoomAndPackTightlyWhereNot) {
  EXPECT_EQ(swarm_offsets({0.0, 10.0, 20.0}, 8.0, 100.0), (std::vector<double>{0.0, 0.0, 0.0}));
  const std::vector<double> offsets = swarm_offsets({5.0, 5.0, 5.0, 5.0, 5.0}, 2.0, 100.0);
  std::vector<double> sorted = offsets;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<double>{-4.0, -2.0, 0.0, 2.0, 4.0}));
}

TEST(DotSwarmTest, ASwarmTooWideIsSqueezedIntoItsSlot) {
  const std::vector<double> positions(21, 50.0);
  const std::vector<double> free = swarm_offsets(positions, 2.0, 1e9);
  const std::vector<double> squeezed = swarm_offsets(positions, 2.0, 5.0);
  double widest = 0.0;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    widest = std::max(widest, std::fabs(squeezed[i]));
    EXPECT_NEAR(squeezed[i], free[i] * 5.0 / 20.0, 1e-12);  // the free swarm reaches 20
  }
  EXPECT_NEAR(widest, 5.0, 1e-12);
}

// Ten years of groceries in one category: far too many dots to place one by one against all
// neighbours; the swarm still alternates about the line and fits its slot.
TEST(DotSwarmTest, AVeryFullCategoryIsStackedInColumnsAndSqueezed) {
  std::vector<double> positions;
  for (int i = 0; i < 50'000; ++i) positions.push_back(4.0 * static_cast<double>(i % 40));
  const std::vector<double> offsets = swarm_offsets(positions, 4.0, 30.0);
  ASSERT_EQ(offsets.size(), positions.size());
  EXPECT_EQ(offsets[0], 0.0);
  EXPECT_GT(offsets[40], 0.0);  // the second dot of its column
  EXPECT_LT(offsets[80], 0.0);
  for (const double offset : offsets) EXPECT_LE(std::fabs(offset), 30.0 + 1e-9);
}

}  // namespace
}  // namespace zuna::charts
