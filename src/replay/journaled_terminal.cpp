#include "replay/journaled_terminal.h"

#include "journal/journal_writer.h"
#include "replay/journaled_printer.h"
#include "terminal/command_keys.h"

namespace tarnwick {

JournaledTerminal::JournaledTerminal(TerminalBackend& terminal, JournalWriter* journal,
                                     std::vector<std::string> replayed, JournaledPrinterDevice* printer)
    : terminal_(terminal), journal_(journal), replayed_(std::move(replayed)), printer_(printer),
      replaying_(!replayed_.empty()) {
  terminal_.setKeyLog(this);
  for (std::size_t i = replayed_.size(); i-- > 0;) {
    if (keys::isUndo(replayed_[i]) || keys::isRedo(replayed_[i])) {
      takesBackUntil_ = i + 1;
      break;
    }
  }
}

JournaledTerminal::~JournaledTerminal() { terminal_.setKeyLog(nullptr); }

namespace {

std::string command(const std::string& key) { return keys::commandOf(key); }

}  // namespace

void JournaledTerminal::keyDecoded(const std::string& key) {
  if (!journal_) return;
  std::string taken = command(key);
  if (keys::isUndo(taken)) {
    journal_->undo();
  } else if (keys::isRedo(taken)) {
    journal_->redo();
  } else if (keys::isOutlook(taken)) {
    journal_->outlook();
  } else {
    journal_->key(key);
  }
}

void JournaledTerminal::show(const Screen& screen, Caret caret) {
  // Only the address is kept, so the Screen must stay alive until goLive() draws it.
  shown_ = &screen;
  caret_ = caret;
  if (!replaying_) terminal_.show(screen, caret);
}

bool JournaledTerminal::nextReplayed(std::string& key) {
  if (!replaying_) return false;
  if (next_ < replayed_.size()) {
    // What the run journaled of the record by this key, it had printed by then.
    if (printer_ != nullptr) printer_->replayReached(next_);
    key = taken(replayed_[next_++]);
    return true;
  }
  if (follow_ != nullptr) {
    key = taken(follow_->nextKey(shown_, caret_));
    return true;
  }
  goLive();
  return false;
}

void JournaledTerminal::endReplay() {
  if (replaying_) goLive();
}

void JournaledTerminal::goLive() {
  // Cleared first, so that if release() throws, a later endReplay() does not go live again.
  replaying_ = false;
  replayed_.clear();
  replayed_.shrink_to_fit();
  if (shown_ != nullptr) terminal_.show(*shown_, caret_);
  // After the screen, so that a printer fault is shown on it.
  if (printer_ != nullptr) printer_->release();
}

// A replayed key stands for one that was pending, as it was when the run
// took it: only the sounds of a run of refused keys depend on which.
std::string JournaledTerminal::pollKey() {
  std::string key;
  if (nextReplayed(key)) return key;
  return taken(command(terminal_.pollKey()));
}

std::string JournaledTerminal::waitKey() {
  std::string key;
  if (nextReplayed(key)) return key;
  return taken(command(terminal_.waitKey()));
}

std::string JournaledTerminal::taken(std::string key) {
  if (!key.empty()) {
    ++taken_;
    if (journal_) journal_->keysTaken(taken_);
  }
  return key;
}

void JournaledTerminal::pause(double seconds) {
  if (!replaying_) terminal_.pause(seconds);
}

void JournaledTerminal::bell() {
  if (!replaying_) terminal_.bell();
}

}  // namespace tarnwick
