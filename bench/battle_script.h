// The program's dialogue as the benchmark answers it: each answer is sent
// once the question it answers is the last line on the screen, and the next
// question is waited for in turn.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "pty_session.h"

namespace tarnwick::bench {

// The title as it stands when it is fully drawn: rows 10, 12, 21 and 23.
bool titleDrawn(const TerminalModel& screen);

// The texts of the questions (trailing blanks removed, as on the screen).
inline constexpr const char* kRecordQuestion = "Do you want a printed record?";
inline constexpr const char* kExchangeQuestion = "Is the attack D)istant or C)lose?";
inline constexpr const char* kResultsPrompt = "Strike any key for results...";
inline constexpr const char* kEndQuestion = "Strike [E] to end, any other to continue.";
std::string namePrompt(int side);
// The name entry begins right after "Name side N               ->? ".
inline constexpr int kNameEntryColumn = 31;
// Characters typed into an entry (it holds 255) before it is erased with Esc.
inline constexpr int kEntryLimit = 250;

// Counts the screen cells that differ between the successive screens a
// user is shown.
class ChangedCells {
 public:
  void start(const TerminalModel& screen);
  void next(const TerminalModel& screen);
  std::size_t changed() const { return changed_; }
  std::size_t blanked() const { return blanked_; }  // of those, cells that became blank

 private:
  std::vector<char> last_;
  std::size_t changed_ = 0, blanked_ = 0;
};

// Sends `keys` and waits until `question` is the last line on the screen.
void answer(PtySession& session, const std::string& keys, const std::string& question, ChangedCells* cells = nullptr);

// From the title to the name of side 1: the title key, then "n" for no
// record or "y" for one.
void reachFirstName(PtySession& session, bool record = false);

// Characters typed into the name entry whose prompt is the last line on the
// screen when it is made, each waited for until its echo is on the screen.
class NameEntry {
 public:
  explicit NameEntry(PtySession& session);

  // Returns the moment the echo showed.
  Clock::time_point type(char c);
  // Esc, until the entry is blank again.
  void erase();
  int length() const { return length_; }

 private:
  char cellAt(int offset) const;

  PtySession& session_;
  int start_ = 0;  // the entry's first cell, counted row by row from the top left
  int length_ = 0;
};

// From the name of side 1 to the first exchange question: two large
// infantry forces, close order, shielded, in mail.
void setUpSides(PtySession& session, const std::string& size);

// One distant exchange from the exchange question to the end question.
void distantExchange(PtySession& session, int attacker, ChangedCells* cells);

// One close exchange (infantry against infantry, every answer "n") from the
// exchange question to the end question. The charge question is asked only
// in the first of a run of close exchanges.
void closeExchange(PtySession& session, bool firstSubMelee, ChangedCells* cells);

// The two "Remaining:" figures of the summary on the screen.
struct Remaining {
  double side1 = 0, side2 = 0;
};
Remaining remainingOnSummary(const TerminalModel& screen);

// A battle of `exchanges` exchanges, from the first exchange question to the
// last end question: every third exchange close, the others distant, each
// fired by the weaker side so that neither is wiped out.
void fightBattle(PtySession& session, int exchanges, ChangedCells* cells);

// An evening of `exchanges` distant exchanges with a printed record, from
// the first exchange question on: side 1 shoots until a side is defeated,
// and the next battle, its record asked for, is set up with forces of
// `size`. Ends at the summary of the last exchange (its end question, or a
// defeat's "Strike any key to continue..."). Spread evenly over the
// exchanges that end at their end question, `undoPairs` of them take their
// last answer back with Ctrl-Z and give it back with Ctrl-Y, each waited for,
// and `viewSessions` of them open the outlook with Ctrl-O, take one ahead
// more and one less, and close it with Esc, each step waited for.
void fightRecordedBattles(PtySession& session, int exchanges, const std::string& size, int undoPairs = 0,
                          int viewSessions = 0);

}  // namespace tarnwick::bench
