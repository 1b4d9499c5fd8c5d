// What a replay does unseen leaves no trace in what is heard afterwards: a
// tone sounded during it rang nowhere, so the first live tone after it
// does not wait for it to end.
#include "replay/journaled_terminal.h"

#include <gtest/gtest.h>

#include "replay/undoable_terminal.h"
#include "support/fake_terminal.h"
#include "terminal/speaker.h"

namespace tarnwick {
namespace {

using testing::FakeBackend;
using testing::FakeClock;

TEST(UnseenReplay, ATonePlayedInItLeavesNothingForTheNextToneToWaitFor) {
  FakeClock clock;
  FakeBackend backend(&clock);
  JournaledTerminal journaled(backend, nullptr, {"x", "y"});
  UndoableTerminal terminal(journaled, nullptr);
  Speaker speaker(terminal, clock);

  EXPECT_EQ(terminal.waitKey(), "x");
  speaker.beep();  // the replay's beep, at the moment the replay runs
  EXPECT_EQ(terminal.waitKey(), "y");
  speaker.reject();
  EXPECT_TRUE(backend.bellTimes.empty()) << "a replay rings nothing";

  journaled.endReplay();
  const double live = clock.now();
  speaker.beep();
  ASSERT_EQ(backend.bellTimes.size(), 1u);
  EXPECT_DOUBLE_EQ(backend.bellTimes[0], live) << "waited for a tone that never played";
  EXPECT_EQ(backend.pauses, 0);
  // Live tones still wait for each other.
  speaker.beep();
  ASSERT_EQ(backend.bellTimes.size(), 2u);
  EXPECT_DOUBLE_EQ(backend.bellTimes[1], live + Speaker::kBeepSeconds);
}

}  // namespace
}  // namespace tarnwick
