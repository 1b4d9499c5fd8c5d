/*
 * Reads CLOCK_MONOTONIC as seconds in a double and turns deadlines on that same scale into poll()
 * timeouts.
 */
#include "system/monotonic_clock.h"

#include <cmath>
#include <ctime>

namespace tarnwick {

namespace {

class SystemMonotonicClock : public MonotonicClock {
 public:
  double now() override {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
  }
};

}  // namespace

int MonotonicClock::millisecondsUntil(double deadline) {
  double left = (deadline - now()) * 1000;
  // A negative result would make poll() wait without limit, so a passed deadline gives 0.
  if (left <= 0) return 0;
  return static_cast<int>(std::ceil(left));
}

MonotonicClock& systemMonotonicClock() {
  static SystemMonotonicClock clock;
  return clock;
}

}  // namespace tarnwick
