/*
 * Supplies chart colours from three sources: a repeating default cycle, a computed rainbow and
 * five light-to-dark ramps. The ramps are read through ramp_at, which blends neighbouring entries;
 * scheme_colour_from_dark turns a step into a ramp position, and breakdown_colours picks a series
 * of such steps.
 */
#include "charts/chart_colours.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace zuna::charts {

namespace {

using Ramp = std::array<std::uint32_t, 9>;

// Nine-class sequential ColorBrewer ramps (Cynthia Brewer, Apache licence), light to dark.
constexpr Ramp BLUES{0xF7FBFF, 0xDEEBF7, 0xC6DBEF, 0x9ECAE1, 0x6BAED6,
                     0x4292C6, 0x2171B5, 0x08519C, 0x08306B};
constexpr Ramp ORANGES{0xFFF5EB, 0xFEE6CE, 0xFDD0A2, 0xFDAE6B, 0xFD8D3C,
                       0xF16913, 0xD94801, 0xA63603, 0x7F2704};
constexpr Ramp GREENS{0xF7FCF5, 0xE5F5E0, 0xC7E9C0, 0xA1D99B, 0x74C476,
                      0x41AB5D, 0x238B45, 0x006D2C, 0x00441B};
constexpr Ramp REDS{0xFFF5F0, 0xFEE0D2, 0xFCBBA1, 0xFC9272, 0xFB6A4A,
                    0xEF3B2C, 0xCB181D, 0xA50F15, 0x67000D};
constexpr Ramp PURPLES{0xFCFBFD, 0xEFEDF5, 0xDADAEB, 0xBCBDDC, 0x9E9AC8,
                       0x807DBA, 0x6A51A3, 0x54278F, 0x3F007D};

const Ramp& ramp(SequentialScheme scheme) {
  switch (scheme) {
    case SequentialScheme::Blue: return BLUES;
    case SequentialScheme::Orange: return ORANGES;
    case SequentialScheme::Green: return GREENS;
    case SequentialScheme::Red: return REDS;
    case SequentialScheme::Purple: return PURPLES;
  }
  // Reached only by a value that is none of the enumerators, such as one cast from an integer.
  throw std::logic_error("unknown SequentialScheme");
}

double mix(double a, double b, double t) { return a + (b - a) * t; }

// The ramp as a continuous scale, x from 0 (light) to 1 (dark).
Colour ramp_at(const Ramp& colours, double x) {
  const double position = std::clamp(x, 0.0, 1.0) * static_cast<double>(colours.size() - 1);
  // Capped at the last but one entry so that lower + 1 exists: x = 1 gives position 8, lower 7 and
  // t = 1, which is the darkest entry itself.
  const auto lower = std::min(static_cast<std::size_t>(position), colours.size() - 2);
  const double t = position - static_cast<double>(lower);
  const Colour a = Colour::from_hex(colours[lower]);
  const Colour b = Colour::from_hex(colours[lower + 1]);
  return {mix(a.red, b.red, t), mix(a.green, b.green, t), mix(a.blue, b.blue, t), 1.0};
}

}  // namespace

Colour cycle_colour(std::size_t index) {
  // Past the end of the cycle the colours start again from the first.
  return DEFAULT_COLOUR_CYCLE[index % DEFAULT_COLOUR_CYCLE.size()];
}

// Runs from violet at 0 through green to red at 1. At 0.5 red is 0.5, green 1 and blue about 0.71;
// the clamp on red matters above x = 0.75, where the formula exceeds 1.
Colour rainbow_at(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return {std::clamp(std::fabs(2.0 * x - 0.5), 0.0, 1.0), std::sin(x * std::numbers::pi),
          std::cos(x * std::numbers::pi / 2.0), 1.0};
}

std::vector<Colour> rainbow_colours(std::size_t n) {
  std::vector<Colour> colours;
  colours.reserve(n);
  for (std::size_t i = 1; i <= n; ++i) {
    // Dividing by n + 1 leaves out both ends of the scale: three colours sit at 0.25, 0.5 and
    // 0.75, a single one at 0.5.
    colours.push_back(rainbow_at(static_cast<double>(i) / static_cast<double>(n + 1)));
  }
  return colours;
}

// Step 0 is the darkest colour and the last step the lightest, hence the subtraction from 1. Steps
// outside the scale take the nearest end.
Colour scheme_colour_from_dark(SequentialScheme scheme, int step) {
  const int last = SCHEME_SCALE_STEPS - 1;
  const int clamped = std::clamp(step, 0, last);
  return ramp_at(ramp(scheme), 1.0 - static_cast<double>(clamped) / static_cast<double>(last));
}

std::vector<Colour> breakdown_colours(SequentialScheme scheme) {
  std::vector<Colour> colours;
  colours.reserve(SCHEME_COLOURS);
  for (std::size_t i = 0; i < SCHEME_COLOURS; ++i) {
    // A step beyond the scale would be clamped and repeat an end colour, so first step, width and
    // count must fit SCHEME_SCALE_STEPS together.
    const int step = SCHEME_FIRST_STEP + static_cast<int>(i) * SCHEME_STEP_WIDTH;
    colours.push_back(scheme_colour_from_dark(scheme, step));
  }
  return colours;
}

}  // namespace zuna::charts
