#include "watch/watch_terminal.h"

#include <sys/ioctl.h>

#include "terminal/keys.h"
#include "watch/journal_feed.h"
#include "watch/watch_status.h"

namespace tarnwick {

void WatchTerminal::show(const Screen& battle, const std::string& status) {
  // restoreFrom moves the version past both: the terminal never takes a new
  // picture for the one it drew last.
  const std::string line = help_ != nullptr ? statusLine(help_, "", battle.width()) : status;
  // Asked at every picture: the terminal may have been resized since.
  winsize size{};
  const int rows = ::ioctl(output_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 ? size.ws_row : Screen::kRows;
  shown_.restoreFrom(withStatus(battle, line, rows));
  terminal_.show(shown_, Caret::Hidden);
}

std::vector<std::string> WatchTerminal::takeKeys() {
  std::vector<std::string> typed;
  // Polled even when nothing was typed: the terminal acts on signals and
  // resizes as it polls.
  for (std::string key = terminal_.pollKey(); !key.empty(); key = terminal_.pollKey()) {
    if (key == "q" || key == "Q" || key == std::string(1, keys::kCtrlC)) {
      throw WatchEnded(true);
    }
    typed.push_back(key);
  }
  if (!typed.empty()) help_ = nullptr;
  return typed;
}

}  // namespace tarnwick
