// The whole program on in-memory devices, put together as main does it
// (journaled terminal, clock and record, and the layer that takes answers
// back, and the outlook), fed an arbitrary key stream in which Ctrl-Z
// (0x1A) and Ctrl-Y (0x19) take back and give back answers and Ctrl-O
// (0x0F) opens the view that changes nothing. At every key it waits for, the
// battle state must keep its invariants: four upper-case unit letters once
// both sides are set up, whole strengths after a summary, exactly one
// exchange flag after the first exchange, and nothing sent to the printer
// in a run that never asked for a record.
//
// A run is a pure function of the answers that stand: the same program
// given only those keys, on the plain driver with no undo layer and no
// view, must end with the same state (to the bit), generator, screen and
// caret (unless the view is still open), and, for a record file (cut back
// when answers are withdrawn), the same record. The view's keys are no
// answers, so this holds with view sessions anywhere in the stream.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "replay/journaled_clock.h"
#include "replay/journaled_printer.h"
#include "replay/journaled_terminal.h"
#include "replay/undoable_terminal.h"
#include "battle/battle_driver.h"
#include "outlook/outlook_session.h"
#include "program/undoable_battle.h"
#include "support/random_battle.h"
#include "support/test_battle.h"
#include "system/fault.h"

namespace {

using tarnwick::BattleState;
using tarnwick::Caret;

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
  CheckingBackend(tarnwick::Clock* clock, const std::string& printed) : FakeBackend(clock), printed_(printed) {}

  // The state to check, once the program that owns it is built.
  void watch(const BattleState& state) { state_ = &state; }

  std::string waitKey() override {
    check();
    return FakeBackend::waitKey();
  }
  void show(const tarnwick::Screen& screen, Caret caret) override {
    shown = &screen;
    FakeBackend::show(screen, caret);
  }
  const tarnwick::Screen* shown = nullptr;

 private:
  void check() {
    if (state_ == nullptr) std::abort();
    const BattleState& s = *state_;
    everWanted_ = everWanted_ || s.printRecord;
    if (!everWanted_ && !printed_.empty()) std::abort();
    if (s.attackKind != 0) {  // both sides are set up
      if (!unitCodeComplete(s.side(1).unitCode.text()) || !unitCodeComplete(s.side(2).unitCode.text())) std::abort();
    }
    if (s.exchangeCount > 0) {
      if (s.closeExchange == s.distantExchange) std::abort();
      for (int side = 1; side <= 2; ++side)
        if (!isWhole(s.side(side).strength) || !isWhole(s.side(side).casualties)) std::abort();
    }
  }

  const BattleState* state_ = nullptr;
  const std::string& printed_;
  bool everWanted_ = false;
};

struct Outcome {
  std::string state, screen, record;
  uint32_t seed = 0;
  int row = 0, column = 0;
  Caret caret = Caret::Hidden;
  bool ended = false;
  bool viewOpen = false;  // cut off with the view showing: its caret, not the battle's
};

// Figures at no cost: what is looked at here is what the view leaves alone.
class QuickArithmetic : public tarnwick::OutlookArithmetic {
 public:
  class Runs : public tarnwick::OutlookRuns {
   public:
    bool step(int) override { return ++steps_ >= 3; }
    bool done() const override { return steps_ >= 3; }
    tarnwick::ContinuationFigures figures() const override {
      tarnwick::ContinuationFigures f;
      f.runsDone = steps_;
      f.runsWanted = 3;
      return f;
    }

   private:
    int steps_ = 0;
  };
  tarnwick::CasualtyLaw nextExchange(const BattleState& start, const tarnwick::ExchangeAnswers& answers) override {
    tarnwick::CasualtyLaw law;
    law.kind = answers.kind;
    for (int s = 1; s <= 2; ++s) law.sides[s].points.push_back({0.0f, start.side(s).strength, 1.0});
    return law;
  }
  std::unique_ptr<tarnwick::OutlookRuns> heading(const tarnwick::ContinuationInputs&) override {
    return std::make_unique<Runs>();
  }
  tarnwick::BattleLuck luck(const std::vector<tarnwick::FoughtExchange>& fought) override {
    tarnwick::BattleLuck l;
    l.exchanges.resize(fought.size());
    return l;
  }
};

// Ends a run the way the program ends: out of keys (the user is still
// typing), "E", a fault of the arithmetic from absurd sizes, or Ctrl-C.
template <typename Play>
bool playToEnd(Play play) {
  try {
    play();
    return true;
  } catch (const tarnwick::testing::KeysExhausted&) {
  } catch (const tarnwick::Fault&) {
  } catch (const tarnwick::BreakRequest&) {
  }
  return false;
}

Outcome outcomeOf(const BattleState& state, const tarnwick::Console& console, const tarnwick::RandomGenerator& random,
                  const CheckingBackend& backend, const std::string& record, bool ended) {
  Outcome o;
  o.state = tarnwick::testing::dump(state);
  for (int r = 1; r <= tarnwick::Screen::kRows; ++r) o.screen += console.screen().rowText(r) + '\n';
  o.record = record;
  o.seed = random.seed();
  o.row = backend.caretRow;
  o.column = backend.caretColumn;
  o.caret = backend.lastCaret;
  o.ended = ended;
  return o;
}

// The program as main puts it together; `standing` gets the keys of the
// answers that stand at the end.
Outcome playUndoable(const std::vector<std::string>& keys, int width, bool file, std::vector<std::string>& standing) {
  using namespace tarnwick;
  testing::SteppingClock clock(23);
  testing::BufferPrinterDevice device;
  device.cuttable = file;
  CheckingBackend backend(&clock, device.bytes);
  for (const std::string& k : keys) backend.press(k);
  JournaledPrinterDevice record(device, nullptr, 0, false);
  JournaledClock journaledClock(clock, nullptr);
  JournaledTerminal terminal(backend, nullptr, {}, &record);
  UndoableTerminal undoable(terminal, &record);
  UndoableBattle battle(undoable, journaledClock, record, width);
  QuickArithmetic arithmetic;
  OutlookSession view(battle.console(), arithmetic);
  battle.setOutlook(&view);
  backend.watch(battle.state());
  bool ended = playToEnd([&] { battle.play(); });
  standing = undoable.standingKeys();
  Outcome o = outcomeOf(battle.state(), battle.console(), battle.random(), backend, device.bytes, ended);
  o.viewOpen = backend.shown != &battle.console().screen();
  return o;
}

// The plain console and battle driver, with nothing to take back.
Outcome playPlain(const std::vector<std::string>& keys, int width, bool file) {
  using namespace tarnwick;
  testing::SteppingClock clock(23);
  testing::BufferPrinterDevice device;
  device.cuttable = file;
  CheckingBackend backend(&clock, device.bytes);
  for (const std::string& k : keys) backend.press(k);
  BattleState state;
  backend.watch(state);
  Console console(backend, clock, width);
  Printer printer(device);
  RandomGenerator random;
  Battle battle{state, console, printer, random, clock, nullptr};
  bool ended = playToEnd([&] { startBattle(battle); });
  return outcomeOf(state, console, random, backend, device.bytes, ended);
}

void mustEqual(const char* what, const std::string& undone, const std::string& plain) {
  if (undone == plain) return;
  std::fprintf(stderr, "the %s after answers taken back differs from the standing answers':\n%s\n--- versus ---\n%s\n",
               what, undone.c_str(), plain.c_str());
  std::abort();
}

}  // namespace

// The first byte chooses the width (bit 0: 40 columns) and the record's
// destination (bit 1: a file, else paper). A NUL byte and the byte after it
// make one key without a character.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  const int width = (size && data[0] & 1) ? 40 : 80;
  const bool file = size && data[0] & 2;
  std::vector<std::string> keys;
  for (size_t i = 1; i < size; ++i) {
    if (data[i] == 0 && i + 1 < size) {
      keys.push_back(std::string(1, '\0') + static_cast<char>(data[++i]));
    } else {
      keys.emplace_back(1, static_cast<char>(data[i]));
    }
  }
  std::vector<std::string> standing;
  Outcome undone = playUndoable(keys, width, file, standing);
  Outcome plain = playPlain(standing, width, file);
  mustEqual("state", undone.state, plain.state);
  mustEqual("screen", undone.screen, plain.screen);
  if (file) mustEqual("record file", undone.record, plain.record);
  const bool caretDiffers = !undone.viewOpen &&
                            (undone.row != plain.row || undone.column != plain.column || undone.caret != plain.caret);
  if (undone.seed != plain.seed || caretDiffers || undone.ended != plain.ended) {
    std::fprintf(stderr, "seed %u/%u caret %d,%d,%d/%d,%d,%d ended %d/%d\n", undone.seed, plain.seed, undone.row,
                 undone.column, static_cast<int>(undone.caret), plain.row, plain.column, static_cast<int>(plain.caret),
                 undone.ended, plain.ended);
    std::abort();
  }
  return 0;
}
