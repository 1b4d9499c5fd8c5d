#include "watch/watch_status.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>

#include "journal/shown_text.h"

namespace tarnwick {

namespace {

// Anything read from a journal, fit to show: printable ASCII only.
std::string shown(const std::string& text) { return excerpt(text, std::string::npos); }

std::string fitted(const std::string& text, std::size_t width) {
  if (text.size() <= width) return text;
  return width < 3 ? text.substr(0, width) : text.substr(0, width - 3) + "...";
}

}  // namespace

std::string statusLine(const std::string& whose, const std::string& state, int width) {
  // The last column is left alone: writing it would wrap the cursor off the screen.
  const std::size_t room = static_cast<std::size_t>(std::max(1, width - 1));
  const std::string lead = "Watch: ";
  if (state.empty()) return fitted(lead + shown(whose), room);
  const std::string tail = " | " + shown(state);
  if (lead.size() + tail.size() + 8 > room) return fitted(lead + shown(state), room);
  return fitted(lead + shown(whose), room - tail.size()) + tail;
}

Screen withStatus(const Screen& battle, const std::string& status, int rows) {
  Screen out = battle;
  const int row = battle.row(), column = battle.column();
  int line = Screen::kRows;
  if (rows < Screen::kRows) {
    line = std::max(1, rows);
    while (line > 1 && !battle.rowText(line).empty()) --line;
  }
  out.setCursor(line, 1);
  for (int c = 1; c < battle.width(); ++c)
    out.put(c <= static_cast<int>(status.size()) ? status[static_cast<std::size_t>(c - 1)] : ' ');
  out.setCursor(row, column);
  return out;
}

std::string whoseBattle(unsigned owner, const std::string& sides) {
  const passwd* user = ::getpwuid(owner);
  std::string whose = user != nullptr ? std::string(user->pw_name) + "'s battle" : "the battle";
  // Another user's journal is shown as any other, but said to be theirs.
  if (owner != ::getuid()) whose += " (not yours)";
  if (!sides.empty()) whose += ": " + sides;
  return whose;
}

}  // namespace tarnwick
