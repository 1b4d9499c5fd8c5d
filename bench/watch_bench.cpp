/*
 * Starts the program on pseudo-terminals as referee and as watchers, and times how soon the
 * expected screens appear. Both measuring functions append raw samples to the caller's
 * WatchFigures and summarise nothing. measureWatchers keeps a watched and an unwatched folder
 * apart and adds to the with and without lists in step, so equal indexes are samples taken close
 * together. Each wait is bounded by kLimit, and sessions are ended with SIGTERM.
 */
#include "watch_bench.h"

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "battle_script.h"
#include "pty_session.h"

namespace tarnwick::bench {
namespace {

constexpr milliseconds kLimit{10000};
constexpr int kWatchers = 3;
constexpr int kWatchRows = 25;  // the battle's 24 and the watch's own line

// Keeps the fraction: 1,500 microseconds between a and b give 1.5. The earlier time goes first, or
// the result is negative.
double millisecondsBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}
double microsecondsBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::micro>(b - a).count();
}

std::vector<std::string> referee(const WatchSettings& s, const std::string& folder) {
  return {s.program, "--time", s.time, "--journal-dir", folder};
}

// With no journal named, the command ends at the folder and the watcher finds the battle there;
// otherwise the path is the last argument.
std::unique_ptr<PtySession> watcher(const WatchSettings& s, const std::string& folder,
                                    const std::string& journal = "") {
  std::vector<std::string> command{s.program, "--watch", "--journal-dir", folder};
  if (!journal.empty()) command.push_back(journal);
  return std::make_unique<PtySession>(command, s.term, s.directory, kWatchRows, 80);
}

// Rows 1 to 24 of the watcher are the referee's screen.
bool showsReferee(const TerminalModel& watcher, const TerminalModel& referee) {
  // Row 25 is left out because the watcher's own line stands there. rowText drops trailing blanks,
  // so only visible text has to agree.
  for (int r = 1; r <= 24; ++r)
    if (watcher.rowText(r) != referee.rowText(r)) return false;
  return true;
}

// rfind from position 0 can match only at the start of the row, so this is a prefix test.
void waitForBattle(PtySession& w) {
  w.waitUntil([](const TerminalModel& screen) { return screen.rowText(25).rfind("Watch:", 0) == 0; }, kLimit,
              "a watcher's line");
}

void stop(PtySession& session, int signal) {
  kill(session.pid(), signal);
  session.finish(kLimit);
}

}  // namespace

void measureWatchers(const WatchSettings& s, WatchFigures& figures) {
  const std::string with = s.folder + "/watched", without = s.folder + "/unwatched";
  std::filesystem::create_directories(with);
  std::filesystem::create_directories(without);

  // Start-up: the watchers wait in the folder for a battle to start.
  for (int i = 0; i < s.startRuns; ++i) {
    // Every round gets new watchers, and each must show its line before a referee starts, so their
    // own start-up stays out of the figures.
    std::vector<std::unique_ptr<PtySession>> watchers;
    for (int w = 0; w < kWatchers; ++w) {
      watchers.push_back(watcher(s, with));
      waitForBattle(*watchers.back());
    }
    // The order alternates: round 0 runs watched first, round 1 unwatched first, so neither side
    // always gains from going second.
    for (bool watched : {i % 2 == 0, i % 2 != 0}) {
      const std::string& folder = watched ? with : without;
      PtySession session(referee(s, folder), s.term, s.directory);
      Clock::time_point drawn = session.waitUntil(titleDrawn, kLimit, "the title");
      (watched ? figures.startWithMs : figures.startWithoutMs).push_back(millisecondsBetween(session.started(), drawn));
      if (watched)
        for (auto& w : watchers)
          w->waitUntil([&](const TerminalModel& screen) { return showsReferee(screen, session.screen()); }, kLimit,
                       "the title on a watcher");
      stop(session, SIGTERM);
      // Emptied after each run so that the next referee starts without the last one's files; a
      // subfolder that is not empty would make remove throw.
      for (const auto& entry : std::filesystem::directory_iterator(folder)) std::filesystem::remove(entry.path());
    }
    for (auto& w : watchers) stop(*w, SIGTERM);
  }

  // Keys: one referee watched by three, one alone, typing in turns.
  PtySession watched(referee(s, with), s.term, s.directory), alone(referee(s, without), s.term, s.directory);
  std::vector<std::unique_ptr<PtySession>> watchers;
  for (int w = 0; w < kWatchers; ++w) watchers.push_back(watcher(s, with));
  reachFirstName(watched);
  reachFirstName(alone);
  NameEntry watchedEntry(watched), aloneEntry(alone);
  for (auto& w : watchers)
    w->waitUntil([&](const TerminalModel& screen) { return showsReferee(screen, watched.screen()); }, kLimit,
                 "the first name on a watcher");
  // Letters run from a to z and start again at i = 26. An entry at 200 characters is erased before
  // the clock is read, so erasing is not timed.
  for (int i = 0; i < s.keys; ++i) {
    const char c = static_cast<char>('a' + i % 26);
    if (watchedEntry.length() == 200) watchedEntry.erase();
    if (aloneEntry.length() == 200) aloneEntry.erase();
    Clock::time_point sent = Clock::now();
    Clock::time_point echoed = watchedEntry.type(c);
    figures.echoWithUs.push_back(microsecondsBetween(sent, echoed));
    // The first watcher is timed; the others are read as they come.
    for (std::size_t w = 0; w < watchers.size(); ++w) {
      // Counted from before the key was typed, so this includes the referee's echo. All the
      // watchers must catch up before the lone referee gets its key, which keeps their redrawing
      // out of its time.
      Clock::time_point shown = watchers[w]->waitUntil(
          [&](const TerminalModel& screen) { return showsReferee(screen, watched.screen()); }, kLimit,
          "a key on a watcher");
      if (w == 0) figures.keyToWatcherMs.push_back(millisecondsBetween(sent, shown));
    }
    sent = Clock::now();
    echoed = aloneEntry.type(c);
    figures.echoWithoutUs.push_back(microsecondsBetween(sent, echoed));
  }
  stop(watched, SIGTERM);
  stop(alone, SIGTERM);
  for (auto& w : watchers) stop(*w, SIGTERM);
}

// Starts runs + 1 watchers one after another on the journal restored once at the top: with runs =
// 5, six are started and five timed.
void measureWatchedEvening(const WatchSettings& s, const CutOffJournal& journal, int runs, WatchFigures& figures) {
  restoreJournal(journal);
  for (int i = 0; i <= runs; ++i) {
    std::unique_ptr<PtySession> w = watcher(s, s.folder, journal.path);
    Clock::time_point shown = w->waitUntil(
        [&](const TerminalModel& screen) {
          // Compares as many cells as journal.screen holds, row by row from the top left. It must
          // hold no more than the watcher's 25 x 80 = 2,000, or the comparison reads past the end.
          return std::equal(journal.screen.begin(), journal.screen.end(), screen.cells().begin());
        },
        kLimit, "the evening's last screen on a watcher");
    // The first is untimed: no run pays for a cold page cache.
    if (i > 0) figures.eveningShownMs.push_back(millisecondsBetween(w->started(), shown));
    stop(*w, SIGTERM);
  }
}

}  // namespace tarnwick::bench
