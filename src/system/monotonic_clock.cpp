#include "system/monotonic_clock.h"

#include <cmath>
#include <ctime>

namespace tarnwick {

double monotonicSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

int millisecondsUntil(double deadline) {
  double left = (deadline - monotonicSeconds()) * 1000;
  if (left <= 0) return 0;
  return static_cast<int>(std::ceil(left));
}

}  // namespace tarnwick
