#include "system/monotonic_clock.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(MonotonicClock, NeverGoesBackAndWaitsAreRoundedUp) {
  double before = monotonicSeconds();
  double after = monotonicSeconds();
  EXPECT_GE(after, before);
  // A deadline a fraction of a millisecond away still waits a whole one, so
  // that poll() never wakes just short of it; one already passed waits none.
  double soon = monotonicSeconds() + 0.0004;
  int rounded = millisecondsUntil(soon);
  if (monotonicSeconds() < soon) {
    EXPECT_EQ(rounded, 1);  // not yet passed when asked
  }
  EXPECT_EQ(millisecondsUntil(monotonicSeconds() - 1.0), 0);
  int wait = millisecondsUntil(monotonicSeconds() + 2.5);
  EXPECT_GE(wait, 2400);
  EXPECT_LE(wait, 2500);
}

}  // namespace
}  // namespace tarnwick
