// What the watch is given by the program above it: the referee's battle,
// made to be played on a followed journal's keys, and the side names of a
// journal's battle for the list of those being fought.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "journal/journal_contents.h"
#include "terminal/screen.h"

namespace tarnwick {

class JournalFeed;

class FollowedBattle {
 public:
  enum class End {
    Over,  // the battle ended (by "E", a break, a fault) or its journal did
    Left   // the watcher left
  };
  virtual ~FollowedBattle() = default;
  // Plays until the battle or its journal ends, or the watcher leaves.
  virtual End play() = 0;
  // The battle's screen as it stands.
  virtual const Screen& screen() = 0;
  // "Rome v Carthage" once both sides are named, else "".
  virtual std::string sides() = 0;
};

struct WatchedProgram {
  std::string version;  // of the journals it writes
  // The battle on `feed`, laid out at `width` columns.
  std::function<std::unique_ptr<FollowedBattle>(JournalFeed& feed, int width)> battle;
  // "Rome v Carthage, 3 exchanges" for a journal read to its end.
  std::function<std::string(const JournalContents&)> describe;
};

}  // namespace tarnwick
