#include "replay/undoable_terminal.h"

#include <algorithm>

#include "replay/journaled_printer.h"
#include "replay/journaled_terminal.h"
#include "terminal/command_keys.h"
#include "terminal/keys.h"

namespace tarnwick {

UndoableTerminal::UndoableTerminal(JournaledTerminal& terminal, JournaledPrinterDevice* printer)
    : terminal_(terminal), printer_(printer) {}

void UndoableTerminal::setCheckpoints(Checkpoints* checkpoints) {
  checkpoints_ = checkpoints;
  marks_.clear();
  passed_ = 0;
}

void UndoableTerminal::show(const Screen& screen, Caret caret) {
  shown_ = &screen;
  caret_ = caret;
  if (!rebuilding_) terminal_.show(screen, caret);
}

bool UndoableTerminal::nextStanding(std::string& key) {
  if (!rebuilding_) return false;
  if (next_ < standing_) {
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

// Every key but a command joins the answers, and ends what could be given
// back: the history after this build's point is another one now. The
// view's Ctrl-O answers nothing: it is journaled, but left out here.
std::string UndoableTerminal::take(std::string key, bool answer) {
  if (keys::isUndo(key)) return takeBack() ? key : keys::refused();
  if (keys::isRedo(key)) return giveBack() ? key : keys::refused();
  if (!answer || key.empty() || keys::isOutlook(key)) return key;
  keys_.resize(standing_);
  keys_.push_back(packed(key));
  ++standing_;
  ++next_;
  redoTo_.clear();
  questions_.resize(asked_);
  if (marks_.size() > passed_) {
    marks_.resize(passed_);
    if (checkpoints_ != nullptr) checkpoints_->forgetFrom(passed_);
  }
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
  return (rebuilding_ && next_ < standing_) || terminal_.replayedKeyNext();
}

void UndoableTerminal::pause(double seconds) {
  if (!rebuilding_) terminal_.pause(seconds);
}

void UndoableTerminal::bell() {
  if (!rebuilding_) terminal_.bell();
}

bool UndoableTerminal::heard() const { return !rebuilding_ && terminal_.heard(); }

std::vector<std::string> UndoableTerminal::standingKeys() const {
  std::vector<std::string> out;
  out.reserve(standing_);
  for (std::size_t i = 0; i < standing_; ++i) out.push_back(unpacked(keys_[i]));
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

// A build replays a history it shares with the builds before it: a question
// it asks where the history has one is that one again.
void UndoableTerminal::questionAsked(bool lineEntry) {
  if (asked_ < questions_.size() && questions_[asked_].start == next_ && questions_[asked_].lineEntry == lineEntry) {
    ++asked_;
    return;
  }
  questions_.resize(asked_);
  questions_.push_back({static_cast<uint32_t>(next_), lineEntry});
  ++asked_;
}

void UndoableTerminal::entryPoint() {
  if (checkpoints_ == nullptr) return;
  if (passed_ < marks_.size() && marks_[passed_].key == next_) {
    ++passed_;
    return;
  }
  if (marks_.size() > passed_) {
    marks_.resize(passed_);
    checkpoints_->forgetFrom(passed_);
  }
  const bool kept = !terminal_.replaying() || terminal_.takesBackAhead() || terminal_.replayedLeft() <= kReplayTail;
  marks_.push_back({static_cast<uint32_t>(next_), static_cast<uint32_t>(asked_), kept});
  if (kept) checkpoints_->keep(passed_);
  ++passed_;
  // Thinned out behind the latest: an answer taken back far back costs the
  // replay of the keys after a sparse one, a few hundred at most.
  if (passed_ > kRecent) {
    std::size_t old = passed_ - 1 - kRecent;
    if (marks_[old].kept && old % kSparse != 0) {
      marks_[old].kept = false;
      checkpoints_->forget(old);
    }
  }
}

// Back to where the question in hand was first asked when part of a typed
// answer is in (a "?Redo from start" included), else to where the one
// before it was; nothing before the first title key.
bool UndoableTerminal::takeBack() {
  if (asked_ == 0) return false;
  const Question& current = questions_[asked_ - 1];
  std::size_t to;
  if (current.lineEntry && next_ > current.start) {
    to = current.start;
  } else if (asked_ >= 2) {
    to = questions_[asked_ - 2].start;
  } else {
    return false;
  }
  redoTo_.push_back(standing_);
  standing_ = to;
  rebuild();
}

bool UndoableTerminal::giveBack() {
  if (redoTo_.empty()) return false;
  standing_ = redoTo_.back();
  redoTo_.pop_back();
  rebuild();
}

// From the latest checkpoint at or before the answers that stand, else from
// the first key.
void UndoableTerminal::rebuild() {
  restoring_.reset();
  next_ = 0;
  asked_ = 0;
  passed_ = 0;
  if (checkpoints_ != nullptr) {
    auto after = std::upper_bound(marks_.begin(), marks_.end(), standing_,
                                  [](std::size_t keys, const Mark& m) { return keys < m.key; });
    for (auto i = static_cast<std::size_t>(after - marks_.begin()); i-- > 0;) {
      if (!marks_[i].kept || !checkpoints_->canRestore(i)) continue;
      restoring_ = i;
      next_ = marks_[i].key;
      asked_ = marks_[i].asked;
      passed_ = i;
      break;
    }
  }
  rebuilding_ = true;
  throw Rebuild{};
}

}  // namespace tarnwick
