#include "replay/undoable_terminal.h"

#include "replay/journaled_printer.h"
#include "replay/journaled_terminal.h"
#include "journal/journal_commands.h"
#include "terminal/keys.h"

namespace tarnwick {

UndoableTerminal::UndoableTerminal(JournaledTerminal& terminal, JournaledPrinterDevice* printer)
    : terminal_(terminal), printer_(printer) {}

void UndoableTerminal::show(const Screen& screen, Caret caret) {
  shown_ = &screen;
  caret_ = caret;
  if (!rebuilding_) terminal_.show(screen, caret);
}

bool UndoableTerminal::nextStanding(std::string& key) {
  if (!rebuilding_) return false;
  if (next_ < keys_.size()) {
    key = unpacked(keys_[next_++]);
    return true;
  }
  surface();
  return false;
}

// The replay is over: the screen as the last key left it, then the record
// (after the screen, so that a printer fault is shown on it). While the
// journal of a resumed battle is still being replayed, it does both itself.
void UndoableTerminal::surface() {
  rebuilding_ = false;
  if (shown_ != nullptr) terminal_.show(*shown_, caret_);
  if (printer_ != nullptr && !terminal_.replaying()) printer_->release();
}

// Every key but a command joins the answers, and ends what could be redone.
// The view's Ctrl-O answers nothing: it is journaled, but left out here.
std::string UndoableTerminal::take(std::string key, bool answer) {
  if (commands::isUndo(key)) return takeBack() ? key : keys::refused();
  if (commands::isRedo(key)) return giveBack() ? key : keys::refused();
  if (!answer || key.empty() || commands::isOutlook(key)) return key;
  keys_.push_back(packed(key));
  ++next_;
  takenBack_.clear();
  return key;
}

std::string UndoableTerminal::pollKey() {
  std::string key;
  if (nextStanding(key)) return key;
  return take(terminal_.pollKey(), true);
}

std::string UndoableTerminal::waitKey() {
  std::string key;
  if (nextStanding(key)) return key;
  return take(terminal_.waitKey(), true);
}

// No view key is ever among the standing ones, so none is asked for while
// they are replayed.
std::string UndoableTerminal::waitAsideKey() { return take(terminal_.waitKey(), false); }

std::string UndoableTerminal::pollAsideKey() { return take(terminal_.pollKey(), false); }

bool UndoableTerminal::replayedKeyNext() const {
  return (rebuilding_ && next_ < keys_.size()) || terminal_.replayedKeyNext();
}

void UndoableTerminal::pause(double seconds) {
  if (!rebuilding_) terminal_.pause(seconds);
}

void UndoableTerminal::bell() {
  if (!rebuilding_) terminal_.bell();
}

std::vector<std::string> UndoableTerminal::standingKeys() const {
  std::vector<std::string> out;
  out.reserve(keys_.size());
  for (Key k : keys_) out.push_back(unpacked(k));
  return out;
}

UndoableTerminal::Key UndoableTerminal::packed(const std::string& key) {
  if (keys::isSpecial(key)) return static_cast<Key>(0x100 | static_cast<unsigned char>(key[1]));
  return static_cast<unsigned char>(key[0]);
}

std::string UndoableTerminal::unpacked(Key key) {
  if (key & 0x100) return keys::special(static_cast<unsigned char>(key & 0xFF));
  return std::string(1, static_cast<char>(key));
}

void UndoableTerminal::questionAsked(bool lineEntry) {
  questions_.push_back({static_cast<uint32_t>(next_), lineEntry});
}

// Back to where the question in hand was first asked when part of a typed
// answer is in (a "?Redo from start" included), else to where the one
// before it was; nothing before the first title key.
bool UndoableTerminal::takeBack() {
  if (questions_.empty()) return false;
  const Question& current = questions_.back();
  std::size_t to;
  if (current.lineEntry && next_ > current.start) {
    to = current.start;
  } else if (questions_.size() >= 2) {
    to = questions_[questions_.size() - 2].start;
  } else {
    return false;
  }
  takenBack_.emplace_back(keys_.begin() + static_cast<std::ptrdiff_t>(to), keys_.end());
  keys_.resize(to);
  rebuild();
}

bool UndoableTerminal::giveBack() {
  if (takenBack_.empty()) return false;
  Keys& last = takenBack_.back();
  keys_.insert(keys_.end(), last.begin(), last.end());
  takenBack_.pop_back();
  rebuild();
}

void UndoableTerminal::rebuild() {
  questions_.clear();
  next_ = 0;
  rebuilding_ = true;
  throw Rebuild{};
}

}  // namespace tarnwick
