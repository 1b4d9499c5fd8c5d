/*
 * Plays a battle that can be rebuilt from a checkpoint or from its start. play() runs the driver
 * over the members until it returns; a Rebuild thrown out of it leads to restore() or restart(),
 * and the driver is entered again. Meanwhile keep() and the forget calls, made through the
 * Checkpoints interface, fill and empty the snapshots by index.
 */
#include "program/undoable_battle.h"

#include <utility>

#include "battle/battle.h"
#include "battle/battle_driver.h"
#include "printer/printer.h"
#include "replay/journaled_clock.h"
#include "replay/journaled_printer.h"

namespace tarnwick {

UndoableBattle::UndoableBattle(UndoableTerminal& terminal, JournaledClock& clock, JournaledPrinterDevice& record,
                               int width, bool checkpoints)
    : terminal_(terminal), clock_(clock), record_(record), console_(terminal, clock, width, &terminal) {
  if (checkpoints) terminal_.setCheckpoints(this);
}

// The terminal is only referred to here, so it must not be left pointing at a destroyed object.
UndoableBattle::~UndoableBattle() { terminal_.setCheckpoints(nullptr); }

void UndoableBattle::play() {
  const Snapshot* from = nullptr;
  for (;;) {
    // The printer is new for each build and takes its column from the checkpoint, since the line
    // may have been half printed there.
    Printer printer(record_, from ? from->printerColumn : 0);
    printer_ = &printer;
    Battle battle{state_, console_, printer, random_, clock_, &history_, outlook_};
    try {
      startBattle(battle, from ? Entry::Exchange : Entry::Title);
      // printer_ points at a local of this loop, so it is cleared on both ways out, before keep()
      // could read a dead printer.
      printer_ = nullptr;
      return;
    } catch (const Rebuild&) {
    }
    printer_ = nullptr;
    std::optional<std::size_t> at = terminal_.restoring();
    // A null slot leads to a restart, as no index does. The pointer is used only before the driver
    // runs again, because keep() and forget() may then reuse the snapshot behind it.
    from = at ? snapshots_[*at].get() : nullptr;
    if (from) {
      ++restored_;
      restore(*from);
    } else {
      restart();
    }
  }
}

// Everything as at the program's start; the clock gives its readings again
// and the record is printed again from its first byte, unseen.
void UndoableBattle::restart() {
  clock_.rewind();
  record_.restartStream();
  console_.restart();
  state_ = BattleState{};
  random_ = RandomGenerator{};
  history_.clear();
}

// Everything as it stood at the checkpoint; the record goes on from its
// offset then, and the clock from its readings then.
void UndoableBattle::restore(const Snapshot& snapshot) {
  clock_.rewindTo(snapshot.clockReadings);
  record_.restartStreamAt(snapshot.stream);
  console_.restart();
  console_.screen().restoreFrom(snapshot.screen);
  // Copied, not moved: the same checkpoint may be restored again.
  state_ = snapshot.state;
  random_ = snapshot.random;
  history_ = snapshot.history;
}

void UndoableBattle::keep(std::size_t index) {
  // Skipped indexes stay null: keeping 3 in an empty vector leaves 0 to 2 unset.
  if (snapshots_.size() <= index) snapshots_.resize(index + 1);
  std::unique_ptr<Snapshot>& slot = snapshots_[index];
  if (!slot) {
    if (spare_.empty()) {
      slot = std::make_unique<Snapshot>();
    } else {
      slot = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  // Assigned into storage used before, so that keeping one costs no allocation.
  slot->state = state_;
  slot->random = random_;
  slot->screen = console_.screen();
  slot->printerColumn = printer_ ? printer_->column() : 0;
  slot->stream = record_.streamOffset();
  slot->clockReadings = clock_.position();
  slot->history = history_;
}

void UndoableBattle::forget(std::size_t index) {
  // The slot stays behind as null, so later checkpoints keep their indexes.
  if (index < snapshots_.size() && snapshots_[index]) spare_.push_back(std::move(snapshots_[index]));
}

void UndoableBattle::forgetFrom(std::size_t index) {
  for (std::size_t i = index; i < snapshots_.size(); ++i) forget(i);
  // Shrinking comes after the snapshots have moved to spare_, or it would free them. From index 2
  // of 5, slots 2 to 4 are handed over and two remain.
  if (snapshots_.size() > index) snapshots_.resize(index);
}

bool UndoableBattle::canRestore(std::size_t index) const {
  // Having the snapshot is not enough: the record must also be able to go on from its offset.
  return index < snapshots_.size() && snapshots_[index] && record_.canRestartAt(snapshots_[index]->stream);
}

std::size_t UndoableBattle::checkpointsHeld() const {
  std::size_t held = 0;
  for (const auto& s : snapshots_) held += s ? 1 : 0;
  return held;
}

}  // namespace tarnwick
