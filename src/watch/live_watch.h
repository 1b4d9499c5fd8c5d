// Following a battle as it is fought: each time the battle is ahead of its
// journal, the screen it stands at is shown with the watch's line, and the
// watch sleeps until the journal grows, a key is typed, or a second passes
// (to notice that the referee's program is gone).
#pragma once

#include <string>

#include "watch/journal_feed.h"

namespace tarnwick {

class FollowedBattle;
class FollowedFile;
class JournalFollower;
class WatchTerminal;

class LiveWatch : public JournalFeed::Waiter {
 public:
  LiveWatch(WatchTerminal& terminal, FollowedFile& file, JournalFollower& follower, int width)
      : terminal_(terminal), file_(file), follower_(follower), blank_(width) {}

  void watching(FollowedBattle* battle) { battle_ = battle; }
  void awaitMore(const Screen* shown, Caret caret) override;
  // The battle is over (or its journal cannot be read on): its last screen
  // stays, saying so, until the watcher leaves.
  void showEnd(const Screen& screen);

 private:
  // What stands, "" while the battle goes on.
  std::string state();
  // Shows `screen` with the watch's line saying `what`, and sleeps until
  // something may have changed; the watcher's keys are taken.
  void showAndSleep(const Screen& screen, const std::string& what);

  WatchTerminal& terminal_;
  FollowedFile& file_;
  JournalFollower& follower_;
  FollowedBattle* battle_ = nullptr;
  Screen blank_;
};

inline constexpr const char* kWaitingForBattle = "waiting for the battle to go on";
inline constexpr const char* kBattleOver = "the battle is over; q leaves";

}  // namespace tarnwick
