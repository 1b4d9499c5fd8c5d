#include "program/undoable_battle.h"

#include "battle/battle.h"
#include "replay/journaled_clock.h"
#include "replay/journaled_printer.h"
#include "replay/undoable_terminal.h"
#include "printer/printer.h"
#include "battle/battle_driver.h"

namespace tarnwick {

UndoableBattle::UndoableBattle(UndoableTerminal& terminal, JournaledClock& clock, JournaledPrinterDevice& record,
                               int width)
    : clock_(clock), record_(record), console_(terminal, clock, width) {}

void UndoableBattle::play() {
  for (;;) {
    Printer printer(record_);
    Battle battle{state_, console_, printer, random_, clock_, &history_, aside_};
    try {
      startBattle(battle);
      return;
    } catch (const Rebuild&) {
    }
    // Everything as at the program's start; the clock gives its readings
    // again and the record is printed again from its first byte, unseen.
    clock_.rewind();
    record_.restartStream();
    console_.restart();
    state_ = BattleState{};
    random_ = RandomGenerator{};
    history_.clear();
  }
}

}  // namespace tarnwick
