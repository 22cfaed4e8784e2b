#pragma once

#include "core/error.hpp"

namespace zuna::charts {

// A chart that cannot be drawn or written: unusable data (a negative pie share) or a PNG file
// that cannot be written. Nothing is written when drawing fails.
class ChartError : public Error {
 public:
  using Error::Error;
};

}  // namespace zuna::charts
