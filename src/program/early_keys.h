// Keys the terminal decoded before the battle's journal could hear of them:
// typed right behind the answer to the offer at start, they came in with
// it. They are journaled first, before any key decoded later, and given to
// the battle first, so that a resume replays them in their place.
#pragma once

#include <deque>
#include <string>

#include "terminal/terminal_backend.h"

namespace tarnwick {

class EarlyKeys : public TerminalBackend, private KeyLog {
 public:
  EarlyKeys(TerminalBackend& terminal, std::deque<std::string> early);
  ~EarlyKeys() override;
  EarlyKeys(const EarlyKeys&) = delete;
  EarlyKeys& operator=(const EarlyKeys&) = delete;

  // Once the journal listens (its terminal is built on this one), before any
  // key is read: tells it of the early keys, in order.
  void logEarlyKeys();

  void show(const Screen& screen, Caret caret) override { terminal_.show(screen, caret); }
  std::string pollKey() override;
  std::string waitKey() override;
  void pause(double seconds) override { terminal_.pause(seconds); }
  void bell() override { terminal_.bell(); }
  bool heard() const override { return terminal_.heard(); }

 private:
  void keyDecoded(const std::string& key) override { logKey(key); }

  TerminalBackend& terminal_;
  std::deque<std::string> early_;
};

}  // namespace tarnwick
