#pragma once

#include <vector>

namespace zuna::charts {

// A Gaussian kernel density estimate with Scott's bandwidth: the samples' standard deviation
// (n - 1 in the denominator) times n^(-1/5). Fewer than two distinct samples give no spread;
// such a density is degenerate and evaluates to 0 everywhere.
class KernelDensity {
 public:
  // Throws std::invalid_argument for no samples.
  explicit KernelDensity(std::vector<double> samples);

  double bandwidth() const { return bandwidth_; }
  bool is_degenerate() const { return !(bandwidth_ > 0.0); }
  double operator()(double x) const;
  double min_sample() const { return samples_.front(); }
  double max_sample() const { return samples_.back(); }

 private:
  std::vector<double> samples_;  // ascending
  double bandwidth_ = 0.0;
};

// Scott's factor n^(-1/5) for n samples in one dimension.
double scott_factor(std::size_t n);

}  // namespace zuna::charts
