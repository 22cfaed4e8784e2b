#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "charts/colour.hpp"

namespace zuna::charts {

// The style's colour cycle for bars, boxes and slices without a colour of their own: muted,
// distinguishable tones that carry black labels.
inline constexpr std::array<Colour, 10> DEFAULT_COLOUR_CYCLE{
    Colour::from_hex(0x4C72B0), Colour::from_hex(0xDD8452), Colour::from_hex(0x55A868),
    Colour::from_hex(0xC44E52), Colour::from_hex(0x8172B3), Colour::from_hex(0x937860),
    Colour::from_hex(0xDA8BC3), Colour::from_hex(0x8C8C8C), Colour::from_hex(0xCCB974),
    Colour::from_hex(0x64B5CD)};

Colour cycle_colour(std::size_t index);

// n colours spread evenly along the rainbow scale (violet, blue, green, yellow, red), both ends
// of the scale left out.
std::vector<Colour> rainbow_colours(std::size_t n);
// The rainbow scale at x from 0 (violet) to 1 (red).
Colour rainbow_at(double x);

enum class SequentialScheme { Blue, Orange, Green, Red, Purple };

// The steps at which a breakdown pie reads its scheme from the dark end: 50, 75, ..., 350.
inline constexpr int SCHEME_FIRST_STEP = 50;
inline constexpr int SCHEME_STEP_WIDTH = 25;
inline constexpr std::size_t SCHEME_COLOURS = 13;
inline constexpr int SCHEME_SCALE_STEPS = 256;

// The colour at a step of the scheme's 256-step scale read from the dark end; steps beyond the
// scale give its lightest colour.
Colour scheme_colour_from_dark(SequentialScheme scheme, int step);
// The 13 colours at steps 50, 75, ..., 350.
std::vector<Colour> breakdown_colours(SequentialScheme scheme);

}  // namespace zuna::charts
