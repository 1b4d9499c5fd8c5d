// The keys and clock readings of a followed journal, handed to the battle
// one at a time as it asks for them. When the battle is ahead of the
// journal, the feed waits for more (its Waiter shows what stands and takes
// in what comes); when the journal says the battle is over, it ends the
// watched battle with WatchEnded.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "replay/journaled_terminal.h"
#include "system/clock.h"
#include "system/fault.h"
#include "terminal/screen.h"
#include "terminal/terminal_backend.h"

namespace tarnwick {

class JournalFollower;
class ScreenSteps;

// Unwinds a watched battle to the watch that plays it: the journal is
// finished and its keys are used up, or the one watching leaves.
struct WatchEnded : ControlTransfer {
  explicit WatchEnded(bool leaving = false) : left(leaving) {}
  bool left;  // the watcher asked to leave
};

class JournalFeed : public FollowedKeys, public Clock {
 public:
  class Waiter {
   public:
    virtual ~Waiter() = default;
    // The battle waits for a key (or a clock reading) beyond the journal's,
    // with `shown` (null: nothing drawn yet) on view. Returns once the
    // follower may hold more; throws WatchEnded to leave.
    virtual void awaitMore(const Screen* shown, Caret caret) = 0;
  };

  JournalFeed(const JournalFollower& follower, Waiter& waiter, MonotonicClock& clock)
      : follower_(follower), waiter_(waiter), clock_(clock) {}

  std::string nextKey(const Screen* shown, Caret caret) override;
  TimeOfDay timeOfDay() override;
  // The journal's n-th recall of a force, waiting for it as for a key: the
  // referee's program journals it as it acts on the key that asked for it.
  // None when the battle keeps no campaign, so recalls nothing.
  std::optional<std::string> recallFact(std::size_t n);
  double now() override { return clock_.now(); }
  // Nothing waits in a watch: the referee's pauses were taken already.
  void sleepUntil(double) override {}

  // Where the screens the battle waits with are noted (null: nowhere).
  void noteSteps(ScreenSteps* steps) { steps_ = steps; }
  std::size_t keysTaken() const { return key_; }
  // What the battle waits for is a key, not a clock reading or a recalled
  // force that the key brings.
  bool waitingForKey() const { return waitingForKey_; }
  // The battle's screen as it stands, or, when the battle left it blank
  // (as "E" does), the last one it waited with a key for.
  Screen lastScreen(const Screen& now) const;

 private:
  void awaitMore(const Screen* shown, Caret caret);

  const JournalFollower& follower_;
  Waiter& waiter_;
  MonotonicClock& clock_;
  std::size_t key_ = 0, time_ = 0;
  const Screen* shown_ = nullptr;
  Caret caret_ = Caret::Hidden;
  ScreenSteps* steps_ = nullptr;
  bool waitingForKey_ = false;
  Screen waited_;  // a copy: the battle's own screen changes after the wait
};

}  // namespace tarnwick
