// What every operation of a battle is handed: the state and the single
// console, printer, generator and clock of the run.
#pragma once

#include <string>

#include "battle/battle_state.h"
#include "battle/question.h"
#include "battle/random_generator.h"
#include "printer/printer.h"
#include "terminal/console.h"

namespace tarnwick {

class Clock;
class ExchangeHistory;

struct Battle {
  BattleState& state;
  Console& console;
  Printer& printer;
  RandomGenerator& random;
  Clock& clock;
  // Where the exchanges are remembered for the outlook; none in a battle
  // that nobody looks at.
  ExchangeHistory* history = nullptr;
  Outlook* outlook = nullptr;  // what Ctrl-O opens (null: none)
};

}  // namespace tarnwick
