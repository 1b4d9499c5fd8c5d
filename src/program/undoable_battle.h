// The battle as the referee plays it: the driver's whole flow, built again
// from its first answer each time an answer is taken back or given back
// (see replay/undoable_terminal.h). The console lives on across rebuilds;
// the state, the generator and the printer's line begin afresh, as at start.
#pragma once

#include "battle/battle_state.h"
#include "battle/exchange_history.h"
#include "battle/question.h"
#include "terminal/console.h"
#include "battle/random_generator.h"

namespace tarnwick {

class JournaledClock;
class JournaledPrinterDevice;
class UndoableTerminal;

class UndoableBattle {
 public:
  UndoableBattle(UndoableTerminal& terminal, JournaledClock& clock, JournaledPrinterDevice& record, int width = 80);

  // Returns when the user ends with "E".
  void play();

  Console& console() { return console_; }
  const BattleState& state() const { return state_; }
  const RandomGenerator& random() const { return random_; }
  const ExchangeHistory& history() const { return history_; }
  // The view Ctrl-O opens at the exchange loop's questions (null: none).
  void setAside(QuestionAside* aside) { aside_ = aside; }

 private:
  JournaledClock& clock_;
  JournaledPrinterDevice& record_;
  Console console_;
  BattleState state_;
  RandomGenerator random_;
  ExchangeHistory history_;  // for the view: filled again by every rebuild
  QuestionAside* aside_ = nullptr;
};

}  // namespace tarnwick
