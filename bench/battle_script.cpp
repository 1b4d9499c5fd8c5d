#include "battle_script.h"

#include <stdexcept>

namespace tarnwick::bench {

namespace {

constexpr milliseconds kQuestionLimit{10000};

// A text that starts in `column` of its row, as the row reads.
std::string atColumn(int column, const std::string& text) { return std::string(column - 1, ' ') + text; }

}  // namespace

bool titleDrawn(const TerminalModel& screen) {
  // The credit lines are the program's own; keep these in step with them.
  return screen.rowText(10) == atColumn(20, "Tarnwick") &&
         screen.rowText(12) == atColumn(16, "  For Varnholt Campaigns") &&
         screen.rowText(21) == atColumn(13, "Mass battles for referees") &&
         screen.rowText(23) == atColumn(13, "Strike any key to begin");
}

std::string namePrompt(int side) { return "Name side " + std::to_string(side) + "               ->?"; }

void ChangedCells::start(const TerminalModel& screen) { last_ = screen.cells(); }

void ChangedCells::next(const TerminalModel& screen) {
  const std::vector<char>& now = screen.cells();
  for (std::size_t i = 0; i < now.size(); ++i) {
    if (now[i] == last_[i]) continue;
    ++changed_;
    if (now[i] == ' ') ++blanked_;
  }
  last_ = now;
}

void answer(PtySession& session, const std::string& keys, const std::string& question, ChangedCells* cells) {
  std::size_t before = session.bytesReceived();
  session.send(keys);
  session.waitUntil(
      [&](const TerminalModel& screen) {
        return session.bytesReceived() > before && screen.rowText(screen.lastNonBlankRow()) == question;
      },
      kQuestionLimit, "\"" + question + "\" after sending \"" + keys + "\"");
  if (cells) cells->next(session.screen());
}

void reachFirstName(PtySession& session) {
  session.waitUntil(titleDrawn, kQuestionLimit, "the title");
  answer(session, " ", kRecordQuestion);
  answer(session, "n", namePrompt(1));
}

void setUpSides(PtySession& session, const std::string& size) {
  for (int side = 1; side <= 2; ++side) {
    answer(session, side == 1 ? "North\r" : "South\r", "Enter size of force       ->?");
    answer(session, size + "\r", "Enter type [C)avalry, I)nfantry, W)agons]");
    answer(session, "i", "Is the unit C)lose or O)pen order?");
    answer(session, "c", "Is the unit shielded? (Y/N)");
    answer(session, "y", "Is the unit U)namored, in M)ail armor or P)late armor.");
    answer(session, "m", side == 1 ? namePrompt(2) : kExchangeQuestion);
  }
}

void distantExchange(PtySession& session, int attacker, ChangedCells* cells) {
  answer(session, "d", "Attacker is [1 or 2]", cells);
  answer(session, std::to_string(attacker), "Is attack U)p to effective range, or B)etween effective and maximum?",
         cells);
  answer(session, "b", "Are attackers using favored weapon? (Y/N)", cells);
  answer(session, "y", "Strike any key for results...", cells);
  answer(session, " ", kEndQuestion, cells);
}

}  // namespace tarnwick::bench
