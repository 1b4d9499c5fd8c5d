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
inline constexpr const char* kEndQuestion = "Strike [E] to end, any other to continue.";
std::string namePrompt(int side);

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
void answer(PtySession& session, const std::string& keys, const std::string& question,
            ChangedCells* cells = nullptr);

// From the title to the name of side 1: the title key and "n" for no record.
void reachFirstName(PtySession& session);

// From the name of side 1 to the first exchange question: two large
// infantry forces, close order, shielded, in mail.
void setUpSides(PtySession& session, const std::string& size);

// One distant exchange from the exchange question to the end question.
void distantExchange(PtySession& session, int attacker, ChangedCells* cells);

}  // namespace tarnwick::bench
