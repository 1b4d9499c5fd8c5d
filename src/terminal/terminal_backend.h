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
