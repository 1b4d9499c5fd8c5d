#include "watch/watch_run.h"

#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

#include "journal/shown_text.h"
#include "system/monotonic_clock.h"
#include "system/signals.h"
#include "terminal/curses_terminal.h"
#include "watch/battle_choice.h"
#include "watch/followed_battle.h"
#include "watch/followed_file.h"
#include "watch/journal_feed.h"
#include "watch/journal_follower.h"
#include "watch/live_watch.h"
#include "watch/screen_steps.h"
#include "watch/watch_status.h"
#include "watch/watch_terminal.h"

namespace tarnwick {

namespace {

// For a finished journal nothing is ever awaited: its battle ends with its keys.
class NothingMore : public JournalFeed::Waiter {
 public:
  void awaitMore(const Screen*, Caret) override { throw WatchEnded{}; }
};

// Follows the journal at `path` on the terminal until the watcher leaves.
[[noreturn]] void watchJournal(WatchTerminal& terminal, FollowedFile& file, JournalFollower& follower, int width,
                               const WatchedProgram& program) {
  if (follower.finished()) {
    NothingMore nothing;
    JournalFeed feed(follower, nothing, systemMonotonicClock());
    ScreenSteps steps;
    feed.noteSteps(&steps);
    std::unique_ptr<FollowedBattle> battle = program.battle(feed, width);
    battle->play();
    steps.ended(feed.lastScreen(battle->screen()));
    stepThrough(terminal, file, steps.screens(), whoseBattle(file.owner(), battle->sides()));
  }
  LiveWatch live(terminal, file, follower, width);
  JournalFeed feed(follower, live, systemMonotonicClock());
  std::unique_ptr<FollowedBattle> battle = program.battle(feed, width);
  live.watching(battle.get());
  if (battle->play() == FollowedBattle::End::Left) throw WatchEnded(true);
  live.showEnd(feed.lastScreen(battle->screen()));
  throw WatchEnded(true);
}

}  // namespace

int runWatch(const std::optional<std::string>& journal, const std::string& folder, int width,
             const WatchedProgram& program) {
  std::unique_ptr<FollowedFile> file;
  JournalFollower follower(program.version);
  // A journal named is looked at before the terminal is taken: one that
  // cannot be watched is told of on the shell's own lines.
  if (journal) {
    file = std::make_unique<FollowedFile>(*journal);
    if (file->valid()) file->update(follower);
    const std::string& why = file->valid() ? follower.problem() : file->problem();
    if (!file->valid() || follower.otherVersion() || (follower.stopped() && !follower.begun())) {
      std::fprintf(stderr, "%s%s\n", pathLead(*journal).c_str(), why.c_str());
      return 1;
    }
  }
  // Woken by the referee's every journal line, a watch must never take the
  // processor from the referee's program: as a batch task it does not
  // preempt it on waking. (Failing that, it only runs as any program does.)
  sched_param batch{};
  ::sched_setscheduler(0, SCHED_BATCH, &batch);
  ignoreSignalsThatWouldKill();
  std::unique_ptr<CursesTerminal> curses;
  try {
    curses = std::make_unique<CursesTerminal>();
  } catch (const std::runtime_error& e) {
    std::fprintf(stderr, "tarnwick: %s\n", e.what());
    return 2;  // as for a battle: it cannot run on this terminal
  }
  WatchTerminal terminal(*curses, STDIN_FILENO, STDOUT_FILENO);
  int status = 0;
  try {
    if (!file) {
      file = std::make_unique<FollowedFile>(chooseBattle(terminal, folder, program, width));
      if (file->valid())
        file->update(follower);
      else
        follower.stop(file->problem());
    }
    watchJournal(terminal, *file, follower, width, program);
  } catch (const WatchEnded&) {
  } catch (const TerminalClosed& closed) {
    status = closed.signal != 0 ? 128 + closed.signal : 1;
  } catch (...) {
    // main tells of it, on the terminal given back.
    curses->restore();
    throw;
  }
  curses->restore();
  // What stopped the watch short, in full: its line had only the room there was.
  if (follower.stopped()) std::fprintf(stderr, "%s%s\n", pathLead(file->path()).c_str(), follower.problem().c_str());
  return status;
}

}  // namespace tarnwick
