/*
 * Estimates a smooth density from samples and evaluates it at single points. The constructor sorts
 * the samples and fixes the bandwidth; evaluation relies on that order to find the samples near x
 * by binary search and sums only their kernels. A degenerate density returns before anything is
 * divided by its zero bandwidth.
 */
#include "charts/kernel_density.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace zuna::charts {

namespace {

// Beyond this many bandwidths a sample adds less than 1e-14 of its peak.
constexpr double KERNEL_REACH = 8.0;

double sample_standard_deviation(const std::vector<double>& samples) {
  // A single sample would divide by n - 1 = 0 below.
  if (samples.size() < 2) return 0.0;
  double mean = 0.0;
  for (double s : samples) mean += s;
  mean /= static_cast<double>(samples.size());
  double squares = 0.0;
  for (double s : samples) squares += (s - mean) * (s - mean);
  return std::sqrt(squares / static_cast<double>(samples.size() - 1));
}

}  // namespace

double scott_factor(std::size_t n) { return std::pow(static_cast<double>(n), -0.2); }

KernelDensity::KernelDensity(std::vector<double> samples) : samples_(std::move(samples)) {
  if (samples_.empty()) throw std::invalid_argument("kernel density of no samples");
  std::sort(samples_.begin(), samples_.end());
  bandwidth_ = sample_standard_deviation(samples_) * scott_factor(samples_.size());
}

double KernelDensity::operator()(double x) const {
  if (is_degenerate()) return 0.0;
  const double reach = KERNEL_REACH * bandwidth_;
  const auto first = std::lower_bound(samples_.begin(), samples_.end(), x - reach);
  const auto last = std::upper_bound(first, samples_.end(), x + reach);
  double sum = 0.0;
  for (auto it = first; it != last; ++it) {
    const double z = (x - *it) / bandwidth_;
    sum += std::exp(-0.5 * z * z);
  }
  // Counts all samples, including those skipped as too far away, so that the density still
  // integrates to about 1.
  const double norm =
      static_cast<double>(samples_.size()) * bandwidth_ * std::sqrt(2.0 * std::numbers::pi);
  return sum / norm;
}

}  // namespace zuna::charts
