/*
 * Runs a table of texts through parseTimeOfDay and checks SystemClock both with a fixed time and
 * with the running one. Each row pairs a text with the time it must give, or with nullopt where it
 * must be refused, and the parameterized test compares the fields only once both sides agree that
 * there is a time. Tests on the running clock can't know the exact value, so they check ranges and
 * order instead.
 */
#include "system/clock.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace tarnwick {
namespace {

struct TimeCase {
  const char* text;
  std::optional<TimeOfDay> expected;
};

// GoogleTest finds this by argument-dependent lookup and shows the text of a failing case. The
// quotes make a leading or trailing blank visible.
void PrintTo(const TimeCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ParseTimeOfDayTest : public ::testing::TestWithParam<TimeCase> {};

TEST_P(ParseTimeOfDayTest, ReadsOnlyValidTimes) {
  const TimeCase& c = GetParam();
  std::optional<TimeOfDay> t = parseTimeOfDay(c.text);
  ASSERT_EQ(t.has_value(), c.expected.has_value()) << "'" << c.text << "'";
  // Both sides are empty here, so there are no fields to compare.
  if (!t) return;
  EXPECT_EQ(t->hours, c.expected->hours);
  EXPECT_EQ(t->minutes, c.expected->minutes);
  EXPECT_EQ(t->seconds, c.expected->seconds);
  EXPECT_EQ(t->hundredths, c.expected->hundredths);
}

// Accepted are two digits in each place, then optionally a point and exactly two more:
// "07:08:09.05" gives 5 hundredths, while ".5", ".500" and a bare "." are refused.
INSTANTIATE_TEST_SUITE_P(Times, ParseTimeOfDayTest,
                         ::testing::Values(TimeCase{"12:34:56", TimeOfDay{12, 34, 56, 0}},
                                           TimeCase{"00:00:00", TimeOfDay{0, 0, 0, 0}},
                                           TimeCase{"23:59:59", TimeOfDay{23, 59, 59, 0}},
                                           TimeCase{"23:59:59.50", TimeOfDay{23, 59, 59, 50}},
                                           TimeCase{"12:59:59.49", TimeOfDay{12, 59, 59, 49}},
                                           TimeCase{"07:08:09.05", TimeOfDay{7, 8, 9, 5}},
                                           TimeCase{"24:00:00", std::nullopt}, TimeCase{"12:60:00", std::nullopt},
                                           TimeCase{"12:00:60", std::nullopt}, TimeCase{"1:02:03", std::nullopt},
                                           TimeCase{"12:34", std::nullopt}, TimeCase{"12:34:56.5", std::nullopt},
                                           TimeCase{"12:34:56.500", std::nullopt}, TimeCase{"12:34:56.", std::nullopt},
                                           TimeCase{"12:34:56 ", std::nullopt}, TimeCase{" 12:34:56", std::nullopt},
                                           TimeCase{"12-34-56", std::nullopt}, TimeCase{"+1:02:03", std::nullopt},
                                           TimeCase{"ab:cd:ef", std::nullopt}, TimeCase{"", std::nullopt}));

// Null can't be a row of the table, because PrintTo would stream it, and streaming a null const
// char* is undefined.
TEST(ParseTimeOfDayTest, NullTextIsMalformed) { EXPECT_FALSE(parseTimeOfDay(nullptr).has_value()); }

TEST(SystemClockTest, FixedTimeIsReadEveryTime) {
  SystemClock clock(TimeOfDay{12, 34, 56, 75});
  for (int i = 0; i < 2; ++i) {
    TimeOfDay t = clock.timeOfDay();
    EXPECT_EQ(t.hours, 12);
    EXPECT_EQ(t.minutes, 34);
    EXPECT_EQ(t.seconds, 56);
    EXPECT_EQ(t.hundredths, 75);
  }
}

TEST(SystemClockTest, TimeOfDayIsWithinItsRanges) {
  SystemClock clock;
  TimeOfDay t = clock.timeOfDay();
  EXPECT_GE(t.hours, 0);
  EXPECT_LE(t.hours, 23);
  EXPECT_GE(t.minutes, 0);
  EXPECT_LE(t.minutes, 59);
  EXPECT_GE(t.seconds, 0);
  EXPECT_LE(t.seconds, 59);
  EXPECT_GE(t.hundredths, 0);
  EXPECT_LE(t.hundredths, 99);
}

TEST(SystemClockTest, SleepUntilReachesTheDeadline) {
  SystemClock clock;
  double before = clock.now();
  // A deadline is a point on the scale of now(), not a length of time.
  double deadline = before + 0.02;
  clock.sleepUntil(deadline);
  EXPECT_GE(clock.now(), deadline);
  // A deadline already passed returns without going back in time.
  double after = clock.now();
  clock.sleepUntil(before);
  EXPECT_GE(clock.now(), after);
}

}  // namespace
}  // namespace tarnwick
