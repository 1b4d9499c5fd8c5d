// The battle as the referee plays it: the driver's whole flow, built again
// each time an answer is taken back or given back (see
// replay/undoable_terminal.h), from a checkpoint of this battle's own where
// there is one, else from its first answer. The console lives on across
// rebuilds; the state, the generator and the printer's line begin afresh,
// as at start, or as the checkpoint has them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/battle_state.h"
#include "battle/exchange_history.h"
#include "battle/question.h"
#include "battle/random_generator.h"
#include "replay/undoable_terminal.h"
#include "terminal/console.h"
#include "terminal/screen.h"

namespace tarnwick {

class JournaledClock;
class JournaledPrinterDevice;
class Printer;

class UndoableBattle : private Checkpoints {
 public:
  // Without `checkpoints` every rebuild starts from the first key (the
  // rebuild the checkpoints are held to).
  UndoableBattle(UndoableTerminal& terminal, JournaledClock& clock, JournaledPrinterDevice& record, int width = 80,
                 bool checkpoints = true);
  ~UndoableBattle() override;
  UndoableBattle(const UndoableBattle&) = delete;
  UndoableBattle& operator=(const UndoableBattle&) = delete;

  // Returns when the user ends with "E".
  void play();

  Console& console() { return console_; }
  const BattleState& state() const { return state_; }
  const RandomGenerator& random() const { return random_; }
  // Copies of the state held now (for tests: they stay few).
  std::size_t checkpointsHeld() const;
  // Rebuilds so far that started from a checkpoint.
  std::size_t restored() const { return restored_; }
  const ExchangeHistory& history() const { return history_; }
  // The view Ctrl-O opens at the exchange loop's questions (null: none).
  void setOutlook(Outlook* outlook) { outlook_ = outlook; }

 private:
  // All a rebuild needs besides the keys after it. No caret: every key wait
  // shows the screen with its caret before it takes a key.
  struct Snapshot {
    BattleState state;
    RandomGenerator random;
    Screen screen;
    int printerColumn = 0;
    uint64_t stream = 0;  // the record stream's offset
    std::size_t clockReadings = 0;
    ExchangeHistory history;  // shares what it holds with later copies
  };

  void keep(std::size_t index) override;
  void forget(std::size_t index) override;
  void forgetFrom(std::size_t index) override;
  bool canRestore(std::size_t index) const override;
  void restore(const Snapshot& snapshot);
  void restart();

  UndoableTerminal& terminal_;
  JournaledClock& clock_;
  JournaledPrinterDevice& record_;
  Console console_;
  BattleState state_;
  RandomGenerator random_;
  const Printer* printer_ = nullptr;                  // of the build under way
  std::vector<std::unique_ptr<Snapshot>> snapshots_;  // by checkpoint; null when not kept
  std::vector<std::unique_ptr<Snapshot>> spare_;      // forgotten, to be used again
  std::size_t restored_ = 0;
  ExchangeHistory history_;  // for the view: filled again by every rebuild
  Outlook* outlook_ = nullptr;
};

}  // namespace tarnwick
