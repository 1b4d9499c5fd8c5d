// What a rebuild from a checkpoint costs besides replaying its own keys:
// the record's stream is picked up where the checkpoint left it, so the
// bytes copied to restore one must not grow with the evening's record.
#include "program/undoable_battle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "journal/journal_contents.h"
#include "replay/journaled_clock.h"
#include "replay/journaled_printer.h"
#include "replay/journaled_terminal.h"
#include "replay/undoable_terminal.h"
#include "support/fake_terminal.h"
#include "support/random_battle.h"
#include "terminal/keys.h"

namespace tarnwick {
namespace {

using testing::BufferPrinterDevice;
using testing::FakeBackend;
using testing::KeysExhausted;
using testing::SteppingClock;

struct Restores {
  std::size_t restored = 0;
  uint64_t copied = 0;
  std::size_t recordBytes = 0;
};

// A battle of `exchanges` exchanges that neither side loses (one armoured
// man against a host), then `undos` answers taken back and given back at
// its end.
Restores eveningWithUndosAtItsEnd(int exchanges, int undos) {
  SteppingClock clock(23);
  FakeBackend backend(&clock);
  backend.type("zyNorth\r1\ricypSouth\r150000\rwcyu");
  for (int i = 0; i < exchanges; ++i) backend.type(i % 2 ? "c11n1x" : "d1uyx");
  for (int i = 0; i < undos; ++i) {
    backend.press(std::string(1, keys::kCtrlZ));
    backend.press(std::string(1, keys::kCtrlY));
  }
  BufferPrinterDevice device;
  JournaledPrinterDevice record(device, nullptr, std::vector<DeliveryEvent>{}, false);
  JournaledClock journaledClock(clock, nullptr, {});
  JournaledTerminal terminal(backend, nullptr, {}, &record);
  UndoableTerminal undoable(terminal, &record);
  UndoableBattle battle(undoable, journaledClock, record);
  const uint64_t before = record.bytesCopied();
  try {
    battle.play();
  } catch (const KeysExhausted&) {
  }
  return {battle.restored(), record.bytesCopied() - before, device.bytes.size()};
}

TEST(UndoableBattleRestore, CopiesNoMoreOfTheRecordForALongEveningThanForAShortOne) {
  const Restores shortEvening = eveningWithUndosAtItsEnd(20, 30);
  const Restores longEvening = eveningWithUndosAtItsEnd(600, 30);
  ASSERT_GE(shortEvening.restored, 60u) << "every Ctrl-Z and Ctrl-Y starts from a checkpoint";
  ASSERT_GE(longEvening.restored, 60u);
  ASSERT_GT(longEvening.recordBytes, 20 * shortEvening.recordBytes) << "the long evening prints far more";
  // An exchange's record line is 80 characters: a restore may copy what one
  // exchange prints, never what the evening has.
  EXPECT_LE(longEvening.copied, longEvening.restored * 160)
      << "bytes copied in " << longEvening.restored << " restores of a " << longEvening.recordBytes << "-byte record";
  EXPECT_LE(longEvening.copied, shortEvening.copied + 160 * longEvening.restored);
}

}  // namespace
}  // namespace tarnwick
