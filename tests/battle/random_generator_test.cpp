/*
 * Checks a pseudo-random sequence in which a draw first advances the seed and then returns it
 * divided by 16777216 (2^24), so results lie from 0 up to but not including 1. Seeding from the
 * clock replaces the bits above the low 8 and keeps those 8, so the outcome also depends on the
 * seed before it. Queued draws are handed out first and do not advance the seed.
 */
#include "battle/random_generator.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>

#include "support/fake_terminal.h"
#include "support/scripted_random.h"

namespace tarnwick {
namespace {

using testing::FakeClock;
using testing::ScriptedRandom;

// The clock gives 34 x 11 + 56 = 430, and 430 x 256 + 5 = 110085, where 5 is the low byte of a new
// generator. Exact comparison works because integers up to 2^24 fit a float and dividing by a
// power of two loses nothing.
TEST(RandomGenerator, WorkedExampleFromTwelveThirtyFourFiftySix) {
  FakeClock clock;
  clock.time = {12, 34, 56, 0};
  RandomGenerator g;
  g.seedFromClock(clock);
  EXPECT_EQ(g.seed(), 110085u);
  EXPECT_EQ(g.draw(), 6154420.0f / 16777216.0f);
  EXPECT_EQ(g.seed(), 6154420u);
  EXPECT_EQ(g.draw(), 15512743.0f / 16777216.0f);
  EXPECT_EQ(g.draw(), 4578510.0f / 16777216.0f);
  EXPECT_NEAR(4578510.0 / 16777216.0, 0.272900462, 1e-9);
}

TEST(RandomGenerator, EdgeSeeds) {
  ScriptedRandom g;
  g.setSeed(0);
  EXPECT_EQ(g.draw(), 1744579.0f / 16777216.0f);
  g.setSeed(7140929);
  EXPECT_EQ(g.draw(), 0.0f);
  // The largest seed still yields a value below 1.
  for (uint32_t s = 0; s < 4096; ++s) {
    g.setSeed(s * 4099);
    float r = g.draw();
    ASSERT_GE(r, 0.0f);
    ASSERT_LT(r, 1.0f);
  }
}

struct SeedCase {
  TimeOfDay time;
  // Minutes x 11 + rounded seconds; the hours do not count. Seconds that round to 60 carry into
  // the minute: 34:59.99 gives 35 x 11 = 385, not 34 x 11 + 60 = 434.
  uint32_t n;
};

void PrintTo(const SeedCase& c, std::ostream* os) {
  char text[48];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%02d", c.time.hours, c.time.minutes, c.time.seconds,
                c.time.hundredths);
  *os << text;
}

class SeedFromClock : public ::testing::TestWithParam<SeedCase> {};

TEST_P(SeedFromClock, UpperBitsFromMinutesAndRoundedSecondsLowBitsKept) {
  FakeClock clock;
  clock.time = GetParam().time;
  ScriptedRandom g;
  g.setSeed(4578510);  // low 8 bits 206
  g.seedFromClock(clock);
  EXPECT_EQ(g.seed(), GetParam().n * 256 + 206);
}

INSTANTIATE_TEST_SUITE_P(Times, SeedFromClock,
                         ::testing::Values(SeedCase{{12, 34, 56, 0}, 430}, SeedCase{{0, 0, 0, 0}, 0},
                                           SeedCase{{23, 59, 59, 50}, 0},    // rounds up to the next minute
                                           SeedCase{{23, 59, 59, 49}, 708},  // .49 does not
                                           SeedCase{{12, 59, 59, 0}, 708}, SeedCase{{12, 34, 56, 50}, 431},
                                           SeedCase{{12, 34, 59, 99}, 35 * 11}));

TEST(SeedFromClock, TwiceAtTheSameSecondChangesNothing) {
  FakeClock clock;
  RandomGenerator g;
  g.seedFromClock(clock);
  uint32_t first = g.seed();
  g.seedFromClock(clock);
  EXPECT_EQ(g.seed(), first);
}

TEST(RandomGenerator, QueuedDrawsComeFirstAndLeaveTheSequenceAlone) {
  ScriptedRandom g;
  g.setSeed(0);
  g.queueDraws({0.5f, 0.25f});
  EXPECT_EQ(g.draw(), 0.5f);
  EXPECT_EQ(g.draw(), 0.25f);
  EXPECT_EQ(g.draw(), 1744579.0f / 16777216.0f);
}

}  // namespace
}  // namespace tarnwick
