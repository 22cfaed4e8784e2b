#pragma once

#include <optional>
#include <utility>

namespace zuna::charts {

// The value range of a panel's value axis.
struct AxisLimits {
  double low = 0.0;
  double high = 1.0;
  friend bool operator==(const AxisLimits&, const AxisLimits&) = default;
};

// The cost chart's two panels: period sums above, monthly averages below.
struct CostAxisLimits {
  AxisLimits total;
  AxisLimits monthly;
  friend bool operator==(const CostAxisLimits&, const CostAxisLimits&) = default;
};

// How a chart chooses its value axis: "getval" lets the drawing find its own limits, "setval"
// imposes the limits of an earlier part so that all parts of a split chart share one axis.
// The plotters return the limits they used either way.
template <class Limits>
class AxisInstruction {
 public:
  static AxisInstruction getval() { return AxisInstruction(std::nullopt); }
  static AxisInstruction setval(Limits limits) { return AxisInstruction(std::move(limits)); }

  bool is_setval() const { return limits_.has_value(); }
  const std::optional<Limits>& limits() const { return limits_; }

 private:
  explicit AxisInstruction(std::optional<Limits> limits) : limits_(std::move(limits)) {}

  std::optional<Limits> limits_;
};

}  // namespace zuna::charts
