#include "program/battle_so_far.h"

#include <cstddef>
#include <vector>

#include "battle/battle.h"
#include "battle/battle_state.h"
#include "chance/clock.h"
#include "chance/random_generator.h"
#include "console/console.h"
#include "console/terminal_backend.h"
#include "printer/printer.h"
#include "printer/printer_device.h"
#include "program/battle_driver.h"

namespace tarnwick {

namespace {

struct KeysUsedUp {};

// The journal's keys, then the end of the replay. Nothing is shown or sounded.
class ReplayedKeys : public TerminalBackend {
 public:
  explicit ReplayedKeys(const std::vector<std::string>& keys) : keys_(keys) {}
  void show(const Screen&, Caret) override {}
  std::string pollKey() override { return next_ < keys_.size() ? keys_[next_++] : ""; }
  std::string waitKey() override {
    if (next_ == keys_.size()) throw KeysUsedUp{};
    return keys_[next_++];
  }
  void pause(double) override {}
  void bell() override {}

 private:
  const std::vector<std::string>& keys_;
  std::size_t next_ = 0;
};

// The journal's seeding times; time stands still, so no tone is waited for.
class ReplayedClock : public Clock {
 public:
  ReplayedClock(const std::vector<TimeOfDay>& times, std::optional<TimeOfDay> fixed)
      : times_(times), fixed_(fixed) {}
  TimeOfDay timeOfDay() override {
    if (next_ < times_.size()) return times_[next_++];
    return fixed_.value_or(TimeOfDay{});
  }
  double now() override { return 0; }
  void sleepUntil(double) override {}

 private:
  const std::vector<TimeOfDay>& times_;
  std::optional<TimeOfDay> fixed_;
  std::size_t next_ = 0;
};

class DiscardedRecord : public PrinterDevice {
 public:
  void send(char) override {}
};

}  // namespace

BattleSoFar replayBattleSoFar(const JournalContents& contents) {
  ReplayedKeys keys(contents.keys);
  ReplayedClock clock(contents.times, contents.options.fixedTime);
  DiscardedRecord device;
  Console console(keys, clock, contents.options.width);
  Printer printer(device);
  RandomGenerator random;
  BattleState state;
  Battle battle{state, console, printer, random, clock};
  try {
    startBattle(battle);
  } catch (...) {
    // The keys ran out (the usual end), or the battle ended in a fault or a
    // break: either way the state is as far as the battle got.
  }
  BattleSoFar so;
  for (int s = 1; s <= 2; ++s) {
    const SideRecord& side = state.side(s);
    so.sideNames[s - 1] = side.sideName;
    // An empty name is a name too once the set-up has gone past it.
    so.named[s - 1] = !side.sideName.empty() || !side.unitCode.empty() || state.sideIndex > s;
  }
  so.exchanges = static_cast<int>(state.exchangeCount);
  return so;
}

}  // namespace tarnwick
