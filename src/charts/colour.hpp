#pragma once

#include <cstdint>

namespace zuna::charts {

// An sRGB colour with opacity, each part from 0 to 1.
struct Colour {
  double red = 0.0;
  double green = 0.0;
  double blue = 0.0;
  double alpha = 1.0;

  static constexpr Colour from_hex(std::uint32_t rgb, double alpha = 1.0) {
    return {static_cast<double>((rgb >> 16) & 0xFFu) / 255.0,
            static_cast<double>((rgb >> 8) & 0xFFu) / 255.0,
            static_cast<double>(rgb & 0xFFu) / 255.0, alpha};
  }

  // Relative luminance after the sRGB transfer curve; 0 black, 1 white.
  double luminance() const;

  friend bool operator==(const Colour&, const Colour&) = default;
};

}  // namespace zuna::charts
