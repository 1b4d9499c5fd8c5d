// The whole program on the in-memory terminal, fed an arbitrary key stream.
// At every key it waits for, the battle state must keep its invariants:
// four upper-case unit letters once both sides are set up, whole strengths
// after a summary, exactly one exchange flag after the first exchange, and
// nothing sent to the printer in a run that never asked for a record.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "program/battle_driver.h"
#include "support/test_battle.h"
#include "terminal/fault.h"

namespace {

using tarnwick::BattleState;

bool isWhole(float v) { return std::floor(v) == v; }

bool unitCodeComplete(const std::string& code) {
  if (code.size() != 4) return false;
  for (char c : code)
    if (!std::isupper(static_cast<unsigned char>(c))) return false;
  return std::strchr("CIW", code[0]) && std::strchr("CO", code[1]) && std::strchr("SN", code[2]) &&
         std::strchr("UMP", code[3]);
}

class CheckingBackend : public tarnwick::testing::FakeBackend {
 public:
  CheckingBackend(tarnwick::Clock* clock, const BattleState& state, const std::string& printed)
      : FakeBackend(clock), state_(state), printed_(printed) {}

  std::string waitKey() override {
    check();
    return FakeBackend::waitKey();
  }

 private:
  void check() {
    const BattleState& s = state_;
    everWanted_ = everWanted_ || s.printRecord;
    if (!everWanted_ && !printed_.empty()) std::abort();
    if (s.attackKind != 0) {  // both sides are set up
      if (!unitCodeComplete(s.side(1).unitCode) || !unitCodeComplete(s.side(2).unitCode)) std::abort();
    }
    if (s.exchangeCount > 0) {
      if (s.closeExchange == s.distantExchange) std::abort();
      for (int side = 1; side <= 2; ++side)
        if (!isWhole(s.side(side).strength) || !isWhole(s.side(side).casualties)) std::abort();
    }
  }

  const BattleState& state_;
  const std::string& printed_;
  bool everWanted_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  using namespace tarnwick;
  testing::FakeClock clock;
  BattleState state;
  testing::BufferPrinterDevice device;
  CheckingBackend backend(&clock, state, device.bytes);
  Console console(backend, clock, (size && data[0] & 1) ? 40 : 80);
  Printer printer(device);
  RandomGenerator random;
  Battle battle{state, console, printer, random, clock};
  // A NUL byte and the byte after it make one key without a character.
  for (size_t i = 1; i < size; ++i) {
    if (data[i] == 0 && i + 1 < size) {
      backend.press(std::string(1, '\0') + static_cast<char>(data[++i]));
    } else {
      backend.press(std::string(1, static_cast<char>(data[i])));
    }
  }
  try {
    startBattle(battle);
  } catch (const testing::KeysExhausted&) {
  } catch (const Fault&) {       // overflow from absurd sizes ends the program, as it should
  } catch (const BreakRequest&) {
  }
  return 0;
}
