// A finished battle shown again: the screens that asked a question, noted
// as its journal is replayed, and stepped through by the watcher (Space or
// n the next, p the one before, Home and End the first and last, q leaves).
#pragma once

#include <string>
#include <vector>

#include "terminal/screen.h"
#include "terminal/terminal_backend.h"

namespace tarnwick {

class FollowedFile;
class WatchTerminal;

class ScreenSteps {
 public:
  // The battle waits for a key with `screen` shown, `lastKey` the key before.
  // A question is a wait without a caret, or the first wait of an entry
  // (the caret shown, after a question or Enter); keys typed into an entry,
  // refused keys and the outlook's keys show nothing new.
  void waited(const Screen& screen, Caret caret, const std::string& lastKey);
  // The screen the battle ended with.
  void ended(const Screen& screen);

  const std::vector<Screen>& screens() const { return screens_; }

 private:
  void keep(const Screen& screen);

  std::vector<Screen> screens_;
  Caret lastCaret_ = Caret::Hidden;
};

// Shows the steps until the watcher leaves (WatchEnded); `whose` says
// whose battle it was.
[[noreturn]] void stepThrough(WatchTerminal& terminal, FollowedFile& file, const std::vector<Screen>& steps,
                              const std::string& whose);

}  // namespace tarnwick
