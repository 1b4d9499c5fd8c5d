/*
 * Plays the program's dialogue through a pseudo-terminal in lock step: keys go out, then the code
 * blocks until the screen shows the text that must follow. answer() is the building block, and the
 * set-up and exchange functions chain it, each starting at the question the one before it stopped
 * at. The order is therefore fixed: reachFirstName, setUpSides, then fightBattle or
 * fightRecordedBattles. Where a ChangedCells is passed along, it takes one snapshot per answered
 * question.
 */
#include "battle_script.h"

#include <cstdlib>
#include <stdexcept>

namespace tarnwick::bench {

namespace {

constexpr milliseconds kQuestionLimit{10000};
constexpr int kRemainingRow = 10;
// Counted from 1: side 1's half of the row is columns 1 to 39, side 2's starts at 40.
constexpr int kRightColumn = 40;

// A text that starts in `column` of its row, as the row reads.
std::string atColumn(int column, const std::string& text) { return std::string(column - 1, ' ') + text; }

// The number after "Remaining:" in a piece of the summary's row.
double remainingFigure(const std::string& text) {
  const std::string label = "Remaining:";
  std::size_t at = text.find(label);
  if (at == std::string::npos) throw std::runtime_error("no \"Remaining:\" where the summary should show it");
  const char* begin = text.c_str() + at + label.size();
  char* end = nullptr;
  double value = std::strtod(begin, &end);
  // strtod skips leading blanks and stops at the first character that is no part of a number, so
  // only a missing figure leaves `end` at `begin`.
  if (end == begin) throw std::runtime_error("no figure after \"Remaining:\" on the summary");
  return value;
}

}  // namespace

// Rows are compared whole, so a partly drawn row does not match. The two blanks that open row 12's
// text put its words in column 18.
bool titleDrawn(const TerminalModel& screen) {
  // The credit lines are the program's own; keep these in step with them.
  return screen.rowText(10) == atColumn(20, "Tarnwick") &&
         screen.rowText(12) == atColumn(16, "  For Varnholt Campaigns") &&
         screen.rowText(21) == atColumn(13, "Mass battles for referees") &&
         screen.rowText(23) == atColumn(13, "Strike any key to begin");
}

std::string namePrompt(int side) { return "Name side " + std::to_string(side) + "               ->?"; }

// Must come before the first next(), which indexes this copy by the new screen's size. The counts
// are not reset.
void ChangedCells::start(const TerminalModel& screen) { last_ = screen.cells(); }

void ChangedCells::next(const TerminalModel& screen) {
  const std::vector<char>& now = screen.cells();
  for (std::size_t i = 0; i < now.size(); ++i) {
    if (now[i] == last_[i]) continue;
    ++changed_;
    // Such a cell is in both counts: "AB" to "A " adds one to each, "A " to "AC" only to
    // `changed_`.
    if (now[i] == ' ') ++blanked_;
  }
  last_ = now;
}

void answer(PtySession& session, const std::string& keys, const std::string& question, ChangedCells* cells) {
  // Taken before the send, so that a screen already ending in `question` cannot pass for the
  // reply: some output must arrive first.
  std::size_t before = session.bytesReceived();
  session.send(keys);
  session.waitUntil(
      [&](const TerminalModel& screen) {
        return session.bytesReceived() > before && screen.rowText(screen.lastNonBlankRow()) == question;
      },
      kQuestionLimit, "\"" + question + "\" after sending \"" + keys + "\"");
  if (cells) cells->next(session.screen());
}

void reachFirstName(PtySession& session, bool record) {
  session.waitUntil(titleDrawn, kQuestionLimit, "the title");
  answer(session, " ", kRecordQuestion);
  answer(session, record ? "y" : "n", namePrompt(1));
}

NameEntry::NameEntry(PtySession& session) : session_(session) {
  // The entry runs on from just after the prompt, wrapping at the right
  // edge. (Where the terminal's cursor stands is not relied on: the caret's
  // placement may still be on its way.)
  const TerminalModel& screen = session_.screen();
  // With 80 columns and the prompt on row 12 this is 11 * 80 + 30 = 910, which cellAt turns back
  // into row 12, column 31. It is computed once, so the prompt must not move afterwards.
  start_ = (screen.lastNonBlankRow() - 1) * screen.columns() + (kNameEntryColumn - 1);
}

Clock::time_point NameEntry::type(char c) {
  session_.send(std::string(1, c));
  // The awaited cell is the one just past the characters echoed so far, hence `length_` grows only
  // after the wait. `c` must differ from what that cell already shows, or the wait ends before the
  // echo.
  Clock::time_point echoed = session_.waitUntil([&](const TerminalModel&) { return cellAt(start_ + length_) == c; },
                                                kQuestionLimit, "an echo");
  ++length_;
  return echoed;
}

void NameEntry::erase() {
  session_.send("\x1b");
  // Both ends are checked, so an entry cleared only in part does not pass. `length_` is still
  // needed here and is reset only afterwards.
  session_.waitUntil([&](const TerminalModel&) { return cellAt(start_) == ' ' && cellAt(start_ + length_ - 1) == ' '; },
                     kQuestionLimit, "the entry cleared by Esc");
  length_ = 0;
}

char NameEntry::cellAt(int offset) const {
  const TerminalModel& screen = session_.screen();
  return screen.cell(offset / screen.columns() + 1, offset % screen.columns() + 1);
}

void setUpSides(PtySession& session, const std::string& size) {
  for (int side = 1; side <= 2; ++side) {
    answer(session, side == 1 ? "North\r" : "South\r", "Enter size of force       ->?");
    answer(session, size + "\r", "Enter type [C)avalry, I)nfantry, W)agons]");
    answer(session, "i", "Is the unit C)lose or O)pen order?");
    answer(session, "c", "Is the unit shielded? (Y/N)");
    answer(session, "y", "Is the unit U)namored, in M)ail armor or P)late armor.");
    // The last answer for side 1 leads to side 2's name, so each pass starts at a name prompt.
    answer(session, "m", side == 1 ? namePrompt(2) : kExchangeQuestion);
  }
}

void distantExchange(PtySession& session, int attacker, ChangedCells* cells) {
  answer(session, "d", "Attacker is [1 or 2]", cells);
  answer(session, std::to_string(attacker), "Is attack U)p to effective range, or B)etween effective and maximum?",
         cells);
  answer(session, "b", "Are attackers using favored weapon? (Y/N)", cells);
  answer(session, "y", kResultsPrompt, cells);
  answer(session, " ", kEndQuestion, cells);
}

void closeExchange(PtySession& session, bool firstSubMelee, ChangedCells* cells) {
  answer(session, "c", "Pike or long Spear ->", cells);
  // When the charge question is asked, this "n" answers the pike question and the next one answers
  // the charge. Otherwise the next "n" answers the pike question itself. A wrong flag makes the
  // script wait for a question that does not come.
  if (firstSubMelee) answer(session, "n", "Charge ->", cells);
  answer(session, "n", "General with unit ->", cells);
  answer(session, "n", "Attacking rear ->", cells);
  answer(session, "n", kResultsPrompt, cells);
  answer(session, " ", kEndQuestion, cells);
}

Remaining remainingOnSummary(const TerminalModel& screen) {
  std::string row = screen.rowText(kRemainingRow);
  if (row.size() < kRightColumn) throw std::runtime_error("the summary's \"Remaining:\" row is not complete");
  // Split before searching, because remainingFigure takes the first label it finds and would read
  // side 1's figure twice from the whole row.
  return {remainingFigure(row.substr(0, kRightColumn - 1)), remainingFigure(row.substr(kRightColumn - 1))};
}

void fightBattle(PtySession& session, int exchanges, ChangedCells* cells) {
  bool lastWasClose = false;
  int attacker = 1;
  for (int i = 0; i < exchanges; ++i) {
    // Sent between exchanges only, so the battle stops with the last summary still on the screen.
    if (i > 0) answer(session, " ", kExchangeQuestion, cells);
    // Of 52 exchanges, those with i = 2, 5, ... 50 are close: 17 close and 35 distant.
    if (i % 3 == 2) {
      closeExchange(session, !lastWasClose, cells);
      lastWasClose = true;
    } else {
      distantExchange(session, attacker, cells);
      lastWasClose = false;
    }
    // The side that lost more shoots next: the losses a side inflicts grow
    // with its own numbers, so this keeps the two close to each other.
    Remaining left = remainingOnSummary(session.screen());
    if (left.side1 <= 0 || left.side2 <= 0)
      throw std::runtime_error("a side was wiped out in exchange " + std::to_string(i + 1) +
                               "; the battle needs larger forces");
    // With 900 left against 950 side 1 shoots next; on equal figures 3 - attacker swaps 1 and 2.
    attacker = left.side1 < left.side2 ? 1 : left.side2 < left.side1 ? 2 : 3 - attacker;
  }
}

namespace {

// The outlook's row that tells how many exchanges ahead it looks.
std::string headingRow(const TerminalModel& screen) {
  for (int r = 1; r <= screen.rows(); ++r) {
    const std::string row = screen.rowText(r);
    if (row.find("HEADING: ") != std::string::npos) return row;
  }
  return "";
}

// Ctrl-O at the end question, "+" and "-", each until the heading shows it,
// and Esc until the end question is back.
void viewSession(PtySession& session) {
  session.send("\x0f");
  session.waitUntil([](const TerminalModel& screen) { return !headingRow(screen).empty(); }, kQuestionLimit,
                    "the outlook");
  for (const char* key : {"+", "-"}) {
    const std::string before = headingRow(session.screen());
    session.send(key);
    session.waitUntil(
        [&](const TerminalModel& screen) {
          const std::string now = headingRow(screen);
          // The empty check matters while the screen is being redrawn: a missing heading also
          // differs from `before`, but is not yet the answer to the key.
          return !now.empty() && now != before;
        },
        kQuestionLimit, "the outlook looking one exchange further or nearer");
  }
  answer(session, "\x1b", kEndQuestion);
}

}  // namespace

void fightRecordedBattles(PtySession& session, int exchanges, const std::string& size, int undoPairs,
                          int viewSessions) {
  long undone = 0, viewed = 0;
  const std::string defeatPrompt = "Strike any key to continue...";
  bool defeated = false;
  for (int i = 0; i < exchanges; ++i) {
    // A defeat leads back to the title instead of the exchange question, so a new battle is set up
    // before this exchange can be fought.
    if (defeated) {
      std::size_t before = session.bytesReceived();
      session.send(" ");
      session.waitUntil(
          [&](const TerminalModel& screen) { return session.bytesReceived() > before && titleDrawn(screen); },
          kQuestionLimit, "the title after a defeat");
      answer(session, " ", kRecordQuestion);
      answer(session, "y", namePrompt(1));
      setUpSides(session, size);
    } else if (i > 0) {
      answer(session, " ", kExchangeQuestion);
    }
    answer(session, "d", "Attacker is [1 or 2]");
    answer(session, "1", "Is attack U)p to effective range, or B)etween effective and maximum?");
    answer(session, "b", "Are attackers using favored weapon? (Y/N)");
    answer(session, "y", kResultsPrompt);
    std::size_t before = session.bytesReceived();
    session.send(" ");
    // answer() waits for one question only, and this key can lead to either of two, so the wait is
    // written out here.
    session.waitUntil(
        [&](const TerminalModel& screen) {
          if (session.bytesReceived() == before) return false;
          const std::string last = screen.rowText(screen.lastNonBlankRow());
          return last == kEndQuestion || last == defeatPrompt;
        },
        kQuestionLimit, "the end question or a defeat");
    defeated = session.screen().rowText(session.screen().lastNonBlankRow()) == defeatPrompt;
    // Keeps the pairs done in step with the share of exchanges fought, at most one pair an
    // exchange. For 2 pairs in 5 exchanges, 0 < 2 holds at i = 0 and 5 < 6 at i = 2, and no later
    // test holds. A pair that falls due at a defeat waits for the next exchange that ends at its
    // end question.
    if (!defeated && undone * exchanges < static_cast<long>(undoPairs) * (i + 1)) {
      ++undone;
      // Ctrl-Z returns to the results prompt and Ctrl-Y to the end question, so the steps below
      // find the screen where the exchange left it.
      answer(session, "\x1a", kResultsPrompt);
      answer(session, "\x19", kEndQuestion);
    }
    // The same spreading with its own counter; one exchange can have both an undo pair and a view
    // session, since each starts and stops at the end question.
    if (!defeated && viewed * exchanges < static_cast<long>(viewSessions) * (i + 1)) {
      ++viewed;
      viewSession(session);
    }
  }
}

}  // namespace tarnwick::bench
