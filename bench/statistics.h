// Order statistics of a set of measurements.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace tarnwick::bench {

struct Spread {
  double median = 0, p25 = 0, p75 = 0, p99 = 0, min = 0, max = 0;
  std::size_t count = 0;
};

// The nearest-rank percentile q (0 < q <= 1) of sorted values.
inline double percentile(const std::vector<double>& sorted, double q) {
  if (sorted.empty()) return 0;
  std::size_t rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(sorted.size())));
  return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

inline Spread spreadOf(std::vector<double> values) {
  Spread s;
  if (values.empty()) return s;
  std::sort(values.begin(), values.end());
  s.count = values.size();
  std::size_t n = values.size();
  s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  s.p25 = percentile(values, 0.25);
  s.p75 = percentile(values, 0.75);
  s.p99 = percentile(values, 0.99);
  s.min = values.front();
  s.max = values.back();
  return s;
}

// The median of a[i] / b[i]: for measures taken in turns, each pair in the
// same conditions, so that the machine's drift between pairs cancels.
inline double pairedRatio(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (b[i] > 0) ratios.push_back(a[i] / b[i]);
  return spreadOf(ratios).median;
}

}  // namespace tarnwick::bench
