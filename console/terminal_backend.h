// What the console needs of a real terminal (or of a test's fake one): show
// the screen model, deliver keys in arrival order, ring the bell.
#pragma once

#include <string>

namespace tarnwick {

class Screen;

enum class Caret { Hidden, Underline, Block };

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
};

}  // namespace tarnwick
