// Long battles on the in-memory terminal: keys are handed out an exchange at
// a time, and every summary is checked when the end question asks for its
// key. Nothing may drift over 100,000 exchanges: not the summary count, not
// the sub-melee count, not the strengths, and not the memory in use.
#include <malloc.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "battle/battle.h"
#include "battle/battle_driver.h"
#include "support/fake_terminal.h"

#if defined(__SANITIZE_ADDRESS__)
#define TARNWICK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARNWICK_ASAN 1
#endif
#endif
#if defined(TARNWICK_ASAN)
// From the sanitizer's run-time library (g++ ships no header declaring it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace tarnwick {
namespace {

using testing::BufferPrinterDevice;
using testing::FakeBackend;
using testing::FakeClock;

// Bytes handed out by the allocator and not yet given back.
size_t liveHeapBytes() {
#if defined(TARNWICK_ASAN)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

// A FakeBackend that asks for the next keys whenever the program waits with
// none left, and only counts its bells, so that the test double itself does
// not grow with the battle.
class ExchangeByExchangeBackend : public FakeBackend {
 public:
  using FakeBackend::FakeBackend;
  std::function<void()> refill;
  long bells = 0;

  std::string waitKey() override {
    if (keys.empty() && refill) refill();
    return FakeBackend::waitKey();
  }
  void bell() override { ++bells; }
};

// The program's whole run on in-memory devices, with no printed record.
struct LongBattle {
  LongBattle()
      : backend(&clock), console(backend, clock),
        printer(device), battle{state, console, printer, random, clock, nullptr} {}

  // Runs the driver to its end ("E"); false if the keys ran out first.
  bool run() {
    try {
      startBattle(battle);
      return true;
    } catch (const testing::KeysExhausted&) {
      return false;
    }
  }

  BattleState state;
  FakeClock clock;
  ExchangeByExchangeBackend backend;
  Console console;
  BufferPrinterDevice device;
  Printer printer;
  RandomGenerator random;
  Battle battle;
};

constexpr const char* kEndQuestion = "Strike [E] to end, any other to continue.";

// True when the program waits at the end question; otherwise the script and
// the program have parted, and no more keys are given, which ends the run.
bool atEndQuestion(const Console& console) { return console.screen().rowText(15) == kEndQuestion; }

// A summary row: side 1's text from column 1, side 2's from column 40.
std::string summaryRow(const std::string& left, const std::string& right) {
  std::string row = left;
  row.resize(39, ' ');
  return row + right;
}

std::string whole(float v) { return std::to_string(static_cast<long>(v)); }

// Collects mismatches; keeps the first few so that a failure stays readable.
struct Mismatches {
  long count = 0;
  std::ostringstream first;
  void add(long exchange, const std::string& what) {
    if (count++ < 5) first << "exchange " << exchange << ": " << what << "\n";
  }
  template <typename T>
  void expect(long exchange, const char* what, const T& actual, const T& expected) {
    if (!(actual == expected)) {
      std::ostringstream m;
      m << what << " is " << actual << ", expected " << expected;
      add(exchange, m.str());
    }
  }
};

// 100,000 exchanges of one battle, distant and close in turn. Side 1 is one
// infantryman in close order, shielded, in plate; side 2 is a column of
// wagons in close order, shielded, unarmoured. Whatever the random draws,
// side 1's distant attack at effective range with its favoured weapon hits
// side 2 for less than one man, which counts as one; and in the close
// exchange that follows (a first sub-melee, the answers all for side 1)
// side 2 engages 0.375 men, which is all it can lose, while side 1's own
// percentage stays below 0. So side 2 loses exactly one man per exchange,
// side 1 none.
TEST(LongBattle, HundredThousandExchangesKeepEveryCountAndStrengthAndNoMemory) {
  constexpr long kExchanges = 100000;
  constexpr long kSide2Size = 150000;
  constexpr long kEarlySample = 10000;
  LongBattle t;
  Mismatches wrong;
  std::optional<size_t> heapAtEarlySample, heapAtEnd;
  long exchange = 0;

  auto nextExchangeKeys = [&] {
    ++exchange;
    if (exchange % 2 == 1)
      t.backend.type("d1uyx");  // attacker, range, favoured weapon, results
    else
      t.backend.type("c11n1x");  // long spear, charge, general, rear, results
  };
  t.backend.type("z");  // the title
  t.backend.type("n");  // no printed record
  t.backend.type("North\r1\ricyp");
  t.backend.type("South\r" + std::to_string(kSide2Size) + "\rwcyu");
  nextExchangeKeys();

  // Called at the end question of every exchange, with its summary shown.
  t.backend.refill = [&] {
    if (!atEndQuestion(t.console)) return;
    const BattleState& s = t.state;
    const long n = exchange;
    const bool close = n % 2 == 0;
    wrong.expect(n, "exchangeCount", s.exchangeCount, static_cast<float>(n));
    wrong.expect(n, "subMeleeCount", s.subMeleeCount, close ? 1.0f : 0.0f);
    wrong.expect(n, "closeExchange", s.closeExchange, close);
    wrong.expect(n, "side 1 strength", s.side(1).strength, 1.0f);
    wrong.expect(n, "side 2 strength before", s.record(2).logStrength, static_cast<float>(kSide2Size - n + 1));
    wrong.expect(n, "side 2 casualties", s.record(2).logCasualties, close ? 0.0f : 1.0f);
    wrong.expect(n, "side 2 strength", s.side(2).strength, static_cast<float>(kSide2Size - n));
    wrong.expect(n, "side 1 casualties", s.record(1).logCasualties, 0.0f);
    wrong.expect(n, "summary heading", t.console.screen().rowText(1), "Summary of Melee " + std::to_string(n));
    wrong.expect(n, "strength row", t.console.screen().rowText(7),
                 summaryRow("Strength: 1", "Strength: " + whole(s.record(2).logStrength)));
    wrong.expect(n, "remaining row", t.console.screen().rowText(10),
                 summaryRow("Remaining: 1", "Remaining: " + whole(s.side(2).strength)));

    if (n == kEarlySample) heapAtEarlySample = liveHeapBytes();
    if (n == kExchanges) {
      heapAtEnd = liveHeapBytes();
      t.backend.type("e");
      return;
    }
    t.backend.type(" ");
    nextExchangeKeys();
  };

  ASSERT_TRUE(t.run()) << "the battle stopped at exchange " << exchange;
  EXPECT_EQ(exchange, kExchanges);
  EXPECT_EQ(wrong.count, 0) << wrong.first.str();

  // One beep before the record question, then one per summary: nothing
  // else sounded (the defender is shielded, the weapon favoured).
  EXPECT_EQ(t.backend.bells, kExchanges + 1);
  // Without a record nothing at all reaches the printer.
  EXPECT_TRUE(t.device.bytes.empty());
  EXPECT_EQ(t.printer.column(), 0);

  // The state holds what one battle needs, whatever its length.
  EXPECT_EQ(t.state.record(1).sideName, "North");
  EXPECT_EQ(t.state.record(2).sideName, "South");
  EXPECT_EQ(t.state.side(1).unitCode, "ICSP");
  EXPECT_EQ(t.state.side(2).unitCode, "WCSU");
  EXPECT_EQ(t.state.lastKey, "e");
  EXPECT_EQ(t.state.mountedKey, "2");
  EXPECT_EQ(t.state.infantryKey, "1");
  EXPECT_TRUE(t.backend.keys.empty());

  // 90,000 exchanges between the two samples: a single byte kept per
  // exchange would show as 90,000 bytes.
  ASSERT_TRUE(heapAtEarlySample.has_value());
  ASSERT_TRUE(heapAtEnd.has_value());
  EXPECT_LE(*heapAtEnd, *heapAtEarlySample + 4096)
      << "memory in use grew from " << *heapAtEarlySample << " to " << *heapAtEnd << " bytes";
}

// Long unbroken runs of close exchanges: the sub-melee count goes up by one
// in each and starts again after a distant exchange, and every summary
// starts from the strengths the last one left. Two large infantry columns
// lose a few percent per exchange; 1E+19 is the largest size whose frontage
// products stay within the range of a real, so the runs are 200 long.
TEST(LongBattle, LongRunsOfSubMeleesCountEachOne) {
  constexpr long kRun = 200;
  LongBattle t;
  Mismatches wrong;
  long exchange = 0;
  long expectedSubMelee = 0;
  float remaining[3] = {0, 1e19f, 1e19f};

  // Exchange 1 and kRun + 2 are distant; the others close.
  auto nextExchangeKeys = [&] {
    ++exchange;
    if (exchange % (kRun + 1) == 1) {
      expectedSubMelee = 0;
      t.backend.type("d1byx");  // side 1 shoots beyond effective range
    } else {
      ++expectedSubMelee;
      // Pike, charge (first sub-melee only), general, rear, results.
      t.backend.type(expectedSubMelee == 1 ? "cnnnnx" : "cnnnx");
    }
  };
  t.backend.type("zn");
  t.backend.type("North\r1e19\ricyp");
  t.backend.type("South\r1e19\ricyp");
  nextExchangeKeys();

  t.backend.refill = [&] {
    if (!atEndQuestion(t.console)) return;
    const BattleState& s = t.state;
    const long n = exchange;
    wrong.expect(n, "exchangeCount", s.exchangeCount, static_cast<float>(n));
    wrong.expect(n, "subMeleeCount", s.subMeleeCount, static_cast<float>(expectedSubMelee));
    for (int side = 1; side <= 2; ++side) {
      const SideRecord& r = s.record(side);
      const float strength = s.side(side).strength;
      wrong.expect(n, side == 1 ? "side 1 strength before" : "side 2 strength before", r.logStrength, remaining[side]);
      wrong.expect(n, side == 1 ? "side 1 strength after" : "side 2 strength after", strength, r.logRemaining);
      if (!(strength > 0 && strength <= r.logStrength && strength == std::floor(strength)))
        wrong.add(n, "side " + std::to_string(side) + " strength " + std::to_string(strength) +
                         " is not a whole number between 0 and " + std::to_string(r.logStrength));
      remaining[side] = strength;
    }
    if (n == 2 * (kRun + 1)) {
      t.backend.type("e");
      return;
    }
    t.backend.type("x");
    nextExchangeKeys();
  };

  ASSERT_TRUE(t.run()) << "the battle stopped at exchange " << exchange;
  EXPECT_EQ(exchange, 2 * (kRun + 1));
  EXPECT_EQ(t.state.subMeleeCount, static_cast<float>(kRun));
  EXPECT_EQ(wrong.count, 0) << wrong.first.str();
  // The columns really were worn down: side 2, the narrower, fights whole
  // and has lost all but a few thousand of its 1E+19.
  EXPECT_LT(t.state.side(1).strength, 1e19f);
  EXPECT_LT(t.state.side(2).strength, 1e5f);
}

}  // namespace
}  // namespace tarnwick
