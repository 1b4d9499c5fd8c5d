/*
 * Checks when the speaker's tones start, using a fake clock and a backend that records bell times,
 * so exact moments can be compared. Each table case replays timed requests through one speaker and
 * compares the recorded starts, measured from the clock's initial reading, with the expected ones.
 * A separate test covers silencing between two beeps.
 */
#include "terminal/speaker.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "support/fake_terminal.h"

namespace tarnwick {
namespace {

using testing::FakeBackend;
using testing::FakeClock;

// Expected times follow the speaker's own lengths, but the literal request times do not: 0.1 and
// 0.05 must stay below kBeep, and 0.5 must not be less than it, or the cases change meaning.
constexpr double kBeep = Speaker::kBeepSeconds;
constexpr double kReject = Speaker::kRejectSeconds;

enum class Sound { Beep, Reject };

struct Request {
  double at;  // clock time the sound is asked for (if the clock has not passed it)
  Sound sound;
};

struct ToneCase {
  const char* name;
  std::vector<Request> requests;
  std::vector<double> bells;  // when each tone starts, relative to the start
};

void PrintTo(const ToneCase& c, std::ostream* os) { *os << c.name; }

class SpeakerTimingTest : public ::testing::TestWithParam<ToneCase> {};

TEST_P(SpeakerTimingTest, ToneWaitsOnlyForTheOneStillSounding) {
  FakeClock clock;
  FakeBackend backend(&clock);
  Speaker speaker(backend, clock);
  const double start = clock.monotonic;
  for (const Request& r : GetParam().requests) {
    clock.sleepUntil(start + r.at);
    if (r.sound == Sound::Beep)
      speaker.beep();
    else
      speaker.reject();
  }
  const std::vector<double>& expected = GetParam().bells;
  // Fatal on mismatch, because the loop below indexes bellTimes by the expected count.
  ASSERT_EQ(backend.bellTimes.size(), expected.size());
  // The tolerance absorbs rounding from adding start and subtracting it again.
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(backend.bellTimes[i] - start, expected[i], 1e-9) << "tone " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Tones, SpeakerTimingTest,
    ::testing::Values(ToneCase{"OneBeepStartsAtOnce", {{0, Sound::Beep}}, {0}},
                      ToneCase{"SecondBeepWaitsForTheFirst", {{0, Sound::Beep}, {0, Sound::Beep}}, {0, kBeep}},
                      ToneCase{"ThreeBeepsQueueEndToEnd",
                               {{0, Sound::Beep}, {0, Sound::Beep}, {0, Sound::Beep}},
                               {0, kBeep, kBeep + kBeep}},
                      ToneCase{"BeepHalfWayThroughWaitsTheRest", {{0, Sound::Beep}, {0.1, Sound::Beep}}, {0, kBeep}},
                      ToneCase{"BeepAfterTheToneEndedDoesNotWait", {{0, Sound::Beep}, {0.5, Sound::Beep}}, {0, 0.5}},
                      ToneCase{"RejectSoundIsShorter", {{0, Sound::Reject}, {0, Sound::Beep}}, {0, kReject}},
                      ToneCase{"RejectWaitsForABeep", {{0, Sound::Beep}, {0.05, Sound::Reject}}, {0, kBeep}}));

// Without silence() the second beep would start kBeep later, as in SecondBeepWaitsForTheFirst;
// here both start at the same clock time.
TEST(SpeakerTest, SilenceForgetsTheToneInProgress) {
  FakeClock clock;
  FakeBackend backend(&clock);
  Speaker speaker(backend, clock);
  speaker.beep();
  speaker.silence();
  speaker.beep();
  ASSERT_EQ(backend.bellTimes.size(), 2u);
  EXPECT_DOUBLE_EQ(backend.bellTimes[1], backend.bellTimes[0]);
}

}  // namespace
}  // namespace tarnwick
