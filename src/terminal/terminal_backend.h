// What the console needs of a real terminal (or of a test's fake one): show
// the screen model, deliver keys in arrival order, ring the bell.
#pragma once

#include <string>

namespace tarnwick {

class Screen;

enum class Caret { Hidden, Underline, Block };

// Told of every key as the terminal decodes it, before the program acts on it.
class KeyLog {
 public:
  virtual ~KeyLog() = default;
  virtual void keyDecoded(const std::string& key) = 0;
};

class TerminalBackend {
 public:
  virtual ~TerminalBackend() = default;
  // Makes the terminal show the model, with the caret at the model's cursor.
  virtual void show(const Screen& screen, Caret caret) = 0;
  // The oldest pending key text, or "" at once when none is pending.
  virtual std::string pollKey() = 0;
  // The oldest pending key text, blocking until one arrives. Throws
  // TerminalClosed when the terminal goes away or a terminating signal arrives.
  virtual std::string waitKey() = 0;
  // Waits this long (a sound's waiting rule), taking the keys that arrive
  // meanwhile so that each is decoded as it comes.
  virtual void pause(double seconds) = 0;
  // Starts an audible signal and returns at once.
  virtual void bell() = 0;
  // False while what the program does is neither seen nor heard (a replay):
  // a bell then rings nowhere, and no later tone may wait for it.
  virtual bool heard() const { return true; }

  // Answers can be taken back where the terminal keeps their history (see
  // replay/undoable_terminal.h); a plain terminal keeps none.
  // A question is asked for the first time; `lineEntry` for a typed one.
  virtual void questionAsked(bool lineEntry) { (void)lineEntry; }
  // The program's flow could be entered again here with its state as it
  // stands (see startBattle), so that an answer taken back can start from
  // a copy of that state rather than from the first key.
  virtual void entryPoint() {}
  // A key for a view aside from the battle, which changes nothing: it is
  // journaled like any other but answers nothing, so that taking answers
  // back and giving them back never sees it.
  virtual std::string waitAsideKey() { return waitKey(); }
  virtual std::string pollAsideKey() { return pollKey(); }
  // The next key comes from a replay (a resume, or answers built again),
  // so nothing shown before it will be seen.
  virtual bool replayedKeyNext() const { return false; }

  // Where decoded keys are logged (null: nowhere).
  void setKeyLog(KeyLog* log) { keyLog_ = log; }

 protected:
  void logKey(const std::string& key) {
    if (keyLog_ != nullptr) keyLog_->keyDecoded(key);
  }

 private:
  KeyLog* keyLog_ = nullptr;
};

}  // namespace tarnwick
