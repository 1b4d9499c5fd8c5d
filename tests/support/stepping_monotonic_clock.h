// A monotonic clock that a test moves: each reading is `step` seconds after
// the one before (0: time stands still), whatever the real time does.
#pragma once

#include "system/monotonic_clock.h"

namespace tarnwick::testing {

class SteppingMonotonicClock : public MonotonicClock {
 public:
  explicit SteppingMonotonicClock(double step) : step_(step) {}
  double now() override {
    ++readings;
    double t = time_;
    time_ += step_;
    return t;
  }

  int readings = 0;

 private:
  double step_;
  double time_ = 1000.0;
};

}  // namespace tarnwick::testing
