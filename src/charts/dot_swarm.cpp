#include "charts/dot_swarm.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

namespace zuna::charts {

namespace {

struct PlacedDot {
  double position;
  double offset;
};

// Dots placed so far that lie within one diameter along the line before `position`.
std::vector<PlacedDot> near_dots(const std::vector<PlacedDot>& placed, double position,
                                 double diameter) {
  std::vector<PlacedDot> near;
  for (auto it = placed.rbegin(); it != placed.rend() && it->position > position - diameter; ++it) {
    near.push_back(*it);
  }
  return near;
}

bool is_free(double position, double offset, const std::vector<PlacedDot>& near, double diameter) {
  const double min_square = diameter * diameter * (1.0 - 1e-9);
  return std::all_of(near.begin(), near.end(), [&](const PlacedDot& dot) {
    const double along = position - dot.position;
    const double across = offset - dot.offset;
    return along * along + across * across >= min_square;
  });
}

double closest_free_offset(double position, const std::vector<PlacedDot>& near, double diameter) {
  std::vector<double> candidates{0.0};
  for (const PlacedDot& dot : near) {
    const double along = position - dot.position;
    const double across = std::sqrt(std::max(diameter * diameter - along * along, 0.0));
    candidates.push_back(dot.offset + across);
    candidates.push_back(dot.offset - across);
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](double a, double b) { return std::fabs(a) < std::fabs(b); });
  for (double candidate : candidates) {
    if (is_free(position, candidate, near, diameter)) return candidate;
  }
  return candidates.back();  // unreachable: the outermost candidate is always free
}

// Dots side by side in columns one diameter wide, alternating about the centre: linear in the
// number of dots, for categories so full that they are squeezed to their slot anyway.
std::vector<double> stacked_offsets(const std::vector<double>& positions, double diameter) {
  std::unordered_map<long long, std::size_t> taken;
  std::vector<double> offsets;
  offsets.reserve(positions.size());
  for (const double position : positions) {
    const auto column = static_cast<long long>(std::floor(position / diameter));
    const std::size_t k = taken[column]++;
    const double step = static_cast<double>((k + 1) / 2) * diameter;
    offsets.push_back(k % 2 == 1 ? step : -step);
  }
  return offsets;
}

std::vector<double> exact_offsets(const std::vector<double>& positions, double diameter) {
  std::vector<std::size_t> order(positions.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return positions[a] < positions[b]; });

  std::vector<double> offsets(positions.size(), 0.0);
  std::vector<PlacedDot> placed;
  placed.reserve(positions.size());
  for (std::size_t index : order) {
    const double position = positions[index];
    const double offset =
        closest_free_offset(position, near_dots(placed, position, diameter), diameter);
    placed.push_back({position, offset});
    offsets[index] = offset;
  }
  return offsets;
}

double widest_offset(const std::vector<double>& offsets) {
  double widest = 0.0;
  for (const double offset : offsets) widest = std::max(widest, std::fabs(offset));
  return widest;
}

}  // namespace

std::vector<double> swarm_offsets(const std::vector<double>& positions, double diameter,
                                  double max_offset) {
  // Placing each dot against all its neighbours grows with the cube of a dense category; a
  // swarm squeezed to a quarter of its width overlaps anyway, so columns do as well there.
  constexpr std::size_t EXACT_PLACEMENT_LIMIT = 1000;
  constexpr double HEAVY_SQUEEZE = 4.0;
  if (diameter <= 0.0) return std::vector<double>(positions.size(), 0.0);
  std::vector<double> offsets = stacked_offsets(positions, diameter);
  if (positions.size() <= EXACT_PLACEMENT_LIMIT && widest_offset(offsets) <= HEAVY_SQUEEZE * max_offset) {
    offsets = exact_offsets(positions, diameter);
  }
  const double widest = widest_offset(offsets);
  if (widest > max_offset && widest > 0.0) {
    const double squeeze = std::max(max_offset, 0.0) / widest;
    for (double& offset : offsets) offset *= squeeze;
  }
  return offsets;
}

}  // namespace zuna::charts
