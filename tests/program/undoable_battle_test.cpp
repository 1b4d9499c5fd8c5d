// A rebuild from a checkpoint picks the record's stream up where the
// checkpoint left it: every answer taken back and given back again starts
// from one, and leaves the record as the evening without them printed it.
// (What a restore costs is measured by the benchmark's doubled evening.)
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
  std::string record;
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
  try {
    battle.play();
  } catch (const KeysExhausted&) {
  }
  return {battle.restored(), device.bytes};
}

TEST(UndoableBattleRestore, EachTakeBackStartsFromACheckpointAndLeavesTheRecordAsItWas) {
  std::size_t printed[2] = {0, 0};
  for (int evening = 0; evening < 2; ++evening) {
    const int exchanges = evening == 0 ? 20 : 600;
    SCOPED_TRACE(exchanges);
    const Restores undone = eveningWithUndosAtItsEnd(exchanges, 30);
    const Restores plain = eveningWithUndosAtItsEnd(exchanges, 0);
    EXPECT_GE(undone.restored, 60u) << "every Ctrl-Z and Ctrl-Y starts from a checkpoint";
    EXPECT_EQ(plain.restored, 0u);
    EXPECT_EQ(undone.record, plain.record);
    printed[evening] = plain.record.size();
  }
  EXPECT_GT(printed[1], 20 * printed[0]) << "the long evening prints far more";
}

}  // namespace
}  // namespace tarnwick
