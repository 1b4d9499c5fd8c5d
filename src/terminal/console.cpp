#include "terminal/console.h"

#include "terminal/command_keys.h"

#include "system/fault.h"
#include "numbers/layout_rules.h"
#include "numbers/number_format.h"

namespace tarnwick {

Console::Console(TerminalBackend& backend, Clock& clock, int width, AnswerHistory* history)
    : backend_(backend), history_(history), screen_(width), speaker_(backend, clock) {}

void Console::clearScreen() { screen_.clear(); }

void Console::moveCursor(int row, int column) {
  if (row < 1 || row > Screen::kRows || column < 1 || column > screen_.width())
    raiseFault(FaultKind::IllegalFunctionCall);
  screen_.setCursor(row, column);
}

void Console::writeText(std::string_view text) {
  if (text.empty()) return;
  const int width = screen_.width();
  if (itemNeedsNewLine(screen_.column() - 1, static_cast<int>(text.size()), width)) endLine();
  // A 40-column screen is narrower than some questions: such a text breaks
  // at its last blank that fits rather than cutting a word at the edge. The
  // 80-column screen holds every text the program writes, and keeps the
  // plain wrap.
  while (width < 80 && screen_.column() == 1 && text.size() > static_cast<size_t>(width)) {
    const size_t blank = text.rfind(' ', static_cast<size_t>(width));
    if (blank == std::string_view::npos || blank == 0) break;
    writeRaw(text.substr(0, blank));
    // A part that fills the row has already moved the cursor to the next.
    if (blank < static_cast<size_t>(width)) endLine();
    text.remove_prefix(blank + 1);
  }
  writeRaw(text);
}

void Console::writeNumber(float value) { writeText(numberText(value)); }

void Console::writeInteger(int16_t value) { writeText(integerText(value)); }

void Console::tabTo(int column) {
  TabMove move = tabMove(screen_.column() - 1, column, screen_.width());
  if (move.newLineFirst) endLine();
  for (int i = 0; i < move.blanks; ++i) screen_.put(' ');
}

void Console::endLine() { screen_.newLine(); }

void Console::writeLine(std::string_view text) {
  writeText(text);
  endLine();
}

void Console::writeRaw(std::string_view text) {
  for (char c : text) screen_.put(c);
}

std::string Console::pollKey() {
  backend_.show(screen_, Caret::Hidden);
  return pendingKey();
}

std::string Console::pendingKey() {
  std::string key = backend_.pollKey();
  if (!keys::isRefused(key)) return key;
  rejectSound();
  // A refused key reads as no key at all; this does not try for another.
  return std::string();
}

std::string Console::waitForKey(Caret caret) {
  for (;;) {
    backend_.show(screen_, caret);
    std::string key = backend_.waitKey();
    if (!keys::isRefused(key)) return key;
    rejectSound();
  }
}

void Console::show(Caret caret) { backend_.show(screen_, caret); }

}  // namespace tarnwick
