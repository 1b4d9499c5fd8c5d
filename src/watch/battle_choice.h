// Which battle a watch without a journal named follows: the one being
// fought in the journal folder; with several, the one the watcher picks by
// a single key; with none, the first to start (the watch says it waits).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "terminal/screen.h"

namespace tarnwick {

struct WatchedProgram;
class WatchTerminal;

struct FoughtBattle {
  std::string path;
  std::string text;  // "Rome v Carthage, 3 exchanges"
};

// The unfinished journals of `folder` a running tarnwick holds, most recent
// first; read without a lock, each opened read-only.
std::vector<FoughtBattle> battlesBeingFought(const std::string& folder, const WatchedProgram& program);

// The picture of the choice (or of the wait for a battle), `width` wide.
Screen choiceScreen(const std::vector<FoughtBattle>& battles, const std::string& folder, int width);

// The journal to follow; throws WatchEnded when the watcher leaves first.
std::string chooseBattle(WatchTerminal& terminal, const std::string& folder, const WatchedProgram& program, int width);

}  // namespace tarnwick
