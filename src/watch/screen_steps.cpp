/*
 * Picks out the screens worth showing again and pages through them. During the replay waited() and
 * ended() pass screens to keep(), which drops one equal to its predecessor. stepThrough() then
 * moves an index over the finished list, redrawing before each sleep.
 */
#include "watch/screen_steps.h"

#include <string>

#include "terminal/command_keys.h"
#include "terminal/keys.h"
#include "watch/followed_file.h"
#include "watch/watch_status.h"
#include "watch/watch_terminal.h"

namespace tarnwick {

namespace {

// Widths are compared first, then the text of each row.
bool sameCells(const Screen& a, const Screen& b) {
  if (a.width() != b.width()) return false;
  for (int r = 1; r <= Screen::kRows; ++r)
    if (a.rowText(r) != b.rowText(r)) return false;
  return true;
}

constexpr const char* kStepHelp = "Space/n next, p back, Home, End, q leaves";

}  // namespace

void ScreenSteps::waited(const Screen& screen, Caret caret, const std::string& lastKey) {
  // lastCaret_ starts as Hidden, so the first wait counts. For waits with the caret hidden, shown,
  // then shown again after "a", the first two count and the third does not.
  const bool question = caret == Caret::Hidden || lastCaret_ == Caret::Hidden || lastKey == "\r";
  lastCaret_ = caret;
  if (question) keep(screen);
}

void ScreenSteps::ended(const Screen& screen) { keep(screen); }

void ScreenSteps::keep(const Screen& screen) {
  // Only the last kept screen is compared: A, A, B, A leaves A, B, A.
  if (!screens_.empty() && sameCells(screens_.back(), screen)) return;
  screens_.push_back(screen);
}

void stepThrough(WatchTerminal& terminal, FollowedFile& file, const std::vector<Screen>& steps,
                 const std::string& whose) {
  // An empty list gives 0 as well, so the blank screen is shown as "1 of 1" and steps is never
  // indexed.
  const std::size_t last = steps.empty() ? 0 : steps.size() - 1;
  std::size_t at = 0;
  const Screen blank;
  for (;;) {
    const Screen& screen = steps.empty() ? blank : steps[at];
    const std::string where = "shown again, " + std::to_string(at + 1) + " of " + std::to_string(last + 1);
    terminal.show(screen, statusLine(whose, where, screen.width()));
    // Only the keyboard ends this sleep: a finished journal does not change.
    file.wait(terminal.input(), -1);
    // Keys that arrive together are all applied before the next redraw.
    for (const std::string& key : terminal.takeKeys()) {
      if (key == " " || key == "n" || key == "N" || key == std::string(1, keys::kEnter) ||
          keys::isCode(key, keys::kPageDown) || keys::isCode(key, keys::kDown) || keys::isCode(key, keys::kRight)) {
        if (at < last) ++at;
      } else if (key == "p" || key == "P" || key == std::string(1, keys::kBackspace) ||
                 keys::isCode(key, keys::kPageUp) || keys::isCode(key, keys::kUp) || keys::isCode(key, keys::kLeft)) {
        if (at > 0) --at;
      } else if (keys::isCode(key, keys::kHome)) {
        at = 0;
      } else if (keys::isCode(key, keys::kEnd)) {
        at = last;
      } else {
        terminal.showHelp(kStepHelp);
      }
    }
  }
}

}  // namespace tarnwick
