// The watcher's own terminal: shows a screen with the watch's line beneath
// it, never a caret, and takes the watcher's keys, which only leave (q,
// Ctrl-C) or show what the keys do.
#pragma once

#include <string>
#include <vector>

#include "terminal/screen.h"
#include "terminal/terminal_backend.h"

namespace tarnwick {

class WatchTerminal {
 public:
  // `terminal` shows and delivers keys; `input` is readable when a key
  // comes; `output` is the terminal whose size is asked.
  WatchTerminal(TerminalBackend& terminal, int input, int output)
      : terminal_(terminal), input_(input), output_(output) {}

  int input() const { return input_; }
  // `battle` with `status` (or the help, while it is asked for) beneath it.
  void show(const Screen& battle, const std::string& status);
  // The keys typed since the last call; throws WatchEnded when one leaves.
  std::vector<std::string> takeKeys();
  // Shows `help` in place of the status until the next call.
  void showHelp(const char* help) { help_ = help; }

  static constexpr const char* kHelp = "q leaves; a watch only shows the battle";

 private:
  TerminalBackend& terminal_;
  int input_;
  int output_;
  Screen shown_;
  const char* help_ = nullptr;
};

}  // namespace tarnwick
