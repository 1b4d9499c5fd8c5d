#include "system/monotonic_clock.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(MonotonicClock, NeverGoesBackAndWaitsAreRoundedUp) {
  MonotonicClock& clock = systemMonotonicClock();
  double before = clock.now();
  double after = clock.now();
  EXPECT_GE(after, before);
  // A deadline a fraction of a millisecond away still waits a whole one, so
  // that poll() never wakes just short of it; one already passed waits none.
  double soon = clock.now() + 0.0004;
  int rounded = clock.millisecondsUntil(soon);
  if (clock.now() < soon) {
    EXPECT_EQ(rounded, 1);  // not yet passed when asked
  }
  EXPECT_EQ(clock.millisecondsUntil(clock.now() - 1.0), 0);
  int wait = clock.millisecondsUntil(clock.now() + 2.5);
  EXPECT_GE(wait, 2400);
  EXPECT_LE(wait, 2500);
}

}  // namespace
}  // namespace tarnwick
