// The watch's rows: watchers (tarnwick --watch) on pseudo-terminals of
// their own beside the referee's program.
//
//   key to watcher  a character typed at the referee's first name entry
//                   until a watcher's screen shows what the referee's does;
//   with watchers   the referee's echo and start-up with three watchers
//                   following its journal folder, taken in turns with the
//                   same without any;
//   long evening    exec of --watch of a 5,000-exchange evening's journal
//                   until its last screen is on the watcher's terminal.
#pragma once

#include <string>
#include <vector>

#include "cut_off_journal.h"

namespace tarnwick::bench {

struct WatchSettings {
  std::string program, term, directory, time;
  std::string folder;  // a journal folder of the watch's own, created here
  int keys = 300;
  int startRuns = 21;
};

struct WatchFigures {
  std::vector<double> keyToWatcherMs;
  std::vector<double> echoWithUs, echoWithoutUs;
  std::vector<double> startWithMs, startWithoutMs;
  std::vector<double> eveningShownMs;
};

void measureWatchers(const WatchSettings& s, WatchFigures& figures);
// Exec of --watch of `journal` until its screen is shown, `runs` times.
void measureWatchedEvening(const WatchSettings& s, const CutOffJournal& journal, int runs, WatchFigures& figures);

}  // namespace tarnwick::bench
