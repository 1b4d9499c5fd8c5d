#include "watch/live_watch.h"

#include "watch/followed_battle.h"
#include "watch/followed_file.h"
#include "watch/journal_follower.h"
#include "watch/watch_status.h"
#include "watch/watch_terminal.h"

namespace tarnwick {

namespace {

// An idle watch wakes this often to see whether the referee's program is gone.
constexpr int kIdleMilliseconds = 1000;

}  // namespace

std::string LiveWatch::state() {
  if (follower_.stopped()) return follower_.problem();
  if (follower_.finished()) return kBattleOver;
  return file_.held() ? "" : kWaitingForBattle;
}

void LiveWatch::showAndSleep(const Screen& screen, const std::string& what) {
  const std::string whose = whoseBattle(file_.owner(), battle_ != nullptr ? battle_->sides() : "");
  terminal_.show(screen, statusLine(whose, what, screen.width()));
  file_.wait(terminal_.input(), kIdleMilliseconds);
  if (!terminal_.takeKeys().empty()) terminal_.showHelp(WatchTerminal::kHelp);
}

void LiveWatch::awaitMore(const Screen* shown, Caret) {
  const Screen& screen = shown != nullptr ? *shown : blank_;
  // Any whole line taken may be what the battle waits for: a key, a clock
  // reading, or a recalled force journaled after the key that asked for it.
  for (;;) {
    const uint64_t consumed = follower_.consumed();
    file_.update(follower_);
    if (follower_.consumed() != consumed || follower_.finished()) return;
    showAndSleep(screen, state());
  }
}

void LiveWatch::showEnd(const Screen& screen) {
  for (;;) showAndSleep(screen, follower_.stopped() ? follower_.problem() : std::string(kBattleOver));
}

}  // namespace tarnwick
