// The screen, keyboard and speaker as the program sees them. Output follows
// the placement, number and tab rules exactly on the screen model; the
// backend only shows the model and delivers keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "terminal/answer_history.h"
#include "terminal/screen.h"
#include "terminal/speaker.h"
#include "terminal/terminal_backend.h"

namespace tarnwick {

class Clock;
class EntryRecall;

class Console {
 public:
  // `history` may be null: no answer can be taken back.
  Console(TerminalBackend& backend, Clock& clock, int width = 80, AnswerHistory* history = nullptr);

  void clearScreen();
  // As the program found it at its start: a blank screen, no tone.
  void restart() {
    screen_.clear();
    speaker_.silence();
  }
  void moveCursor(int row, int column);  // off the screen: "Illegal function call"
  void writeText(std::string_view text);
  void writeNumber(float value);
  void writeInteger(int16_t value);
  void tabTo(int column);
  void endLine();
  // writeText then endLine.
  void writeLine(std::string_view text);
  // Characters at the cursor with no placement rule (the line entry's echo).
  void writeRaw(std::string_view text);

  void beep() { speaker_.beep(); }
  void rejectSound() { speaker_.reject(); }

  // "" at once when no key is pending.
  std::string pollKey();
  // Blocks until a key arrives (never spins), showing the model first with
  // the given caret at the cursor. A key the backend refused (keys::refused)
  // is never given: it is answered with the reject sound.
  std::string waitForKey(Caret caret = Caret::Hidden);
  // A key already waiting, or "" at once, without showing the model.
  std::string pendingKey();
  // Said by every question as it is first asked, before its first key: the
  // point an answer taken back returns to (see battle/question.h).
  void questionAsked() { noteQuestion(false); }
  void entryPoint() {
    if (history_ != nullptr) history_->entryPoint();
  }
  // The outlook's keys (see terminal/answer_history.h), with nothing shown:
  // it shows a screen of its own. A refused key is handed on, to close it.
  std::string waitAsideKey() { return history_ != nullptr ? history_->waitAsideKey() : backend_.waitKey(); }
  std::string pollAsideKey() { return history_ != nullptr ? history_->pollAsideKey() : backend_.pollKey(); }
  bool replayedKeyNext() const { return history_ != nullptr && history_->replayedKeyNext(); }

  // The line entry: prompt, "? ", an edited line, one item of the kind asked.
  std::string readText(std::string_view prompt);
  float readNumber(std::string_view prompt);
  // The same with Up and Down recalling what `recall` holds.
  std::string readText(std::string_view prompt, EntryRecall* recall);
  // The same with the entry holding `prefilled` to begin with, to be kept or edited.
  float readNumber(std::string_view prompt, std::string_view prefilled);

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  Speaker& speaker() { return speaker_; }
  TerminalBackend& backend() { return backend_; }
  // Shows the model now (before a fault message leaves the terminal, say).
  void show(Caret caret = Caret::Hidden);

 private:
  // The edited entry, Enter excluded.
  std::string readLine(std::string_view prompt, EntryRecall* recall = nullptr, std::string_view prefilled = {});
  void noteQuestion(bool lineEntry) {
    if (history_ != nullptr) history_->questionAsked(lineEntry);
  }

  TerminalBackend& backend_;
  AnswerHistory* history_;
  Screen screen_;
  Speaker speaker_;
};

}  // namespace tarnwick
