// The monotonic clock, read through this one interface: when keys arrived,
// how long to wait, the beep's length and the deadlines of the printer's
// time-outs. Whoever waits is handed one, so that a test can move time.
#pragma once

namespace tarnwick {

class MonotonicClock {
 public:
  virtual ~MonotonicClock() = default;
  // Seconds since an arbitrary start; never goes back.
  virtual double now() = 0;
  // Milliseconds for poll() until `deadline` (in now()), rounded up so that
  // the wait never ends just short of it; 0 once it has passed.
  int millisecondsUntil(double deadline);
};

// The system's (CLOCK_MONOTONIC). It holds nothing, so one serves all.
MonotonicClock& systemMonotonicClock();

}  // namespace tarnwick
