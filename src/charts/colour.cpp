/*
 * Computes relative luminance from linearised channels whose weights add up to 1, so white gives
 * 1; opacity is ignored.
 */
#include "charts/colour.hpp"

#include <cmath>

namespace zuna::charts {

namespace {

double linear(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

}  // namespace

double Colour::luminance() const {
  return 0.2126 * linear(red) + 0.7152 * linear(green) + 0.0722 * linear(blue);
}

}  // namespace zuna::charts
