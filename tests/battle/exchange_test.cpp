// The live exchange and resolveExchange are one arithmetic: every exchange
// fought on random keys is what resolveExchange makes of the state it began
// from, its answers and the generator's draws.
#include "battle/exchange.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "battle/battle_driver.h"
#include "battle/exchange_history.h"
#include "support/random_battle.h"
#include "support/test_battle.h"

namespace tarnwick {
namespace {

using testing::KeysExhausted;
using testing::TestBattle;

bool sameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

// Plays the driver on the keys until they run out or the user ends.
void play(TestBattle& t) {
  try {
    startBattle(t.battle);
  } catch (const KeysExhausted&) {
  }
}

struct Forces {
  const char* side1;  // size and set-up letters as typed
  const char* side2;
};

// Every matchup, armour and order, and a fractional size; large enough
// that no side falls (a new battle would forget the exchanges).
const Forces kForces[] = {
    {"5000000\ricym", "4000000\rccnu"}, {"3000000\rionp", "4500000\rwcyu"}, {"2500000\rccyp", "2600000\rwoym"},
    {"6000000\ricnu", "3000000\rioyp"}, {"3000000\rwonm", "4000000\ricyu"}, {"4000000.5\rcoyu", "3000000\rccnm"},
};

TEST(Exchange, EveryLiveExchangeIsTheResolvedOne) {
  int distant = 0, close = 0;
  for (unsigned seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE(seed);
    TestBattle t;
    ExchangeHistory history;
    t.battle.history = &history;
    const Forces& f = kForces[seed % std::size(kForces)];
    t.type(" n");
    t.type(std::string("North\r") + f.side1);
    t.type(std::string("South\r") + f.side2);
    for (const std::string& key : testing::randomKeys(seed, 150)) t.press(key);
    play(t);

    // The battle seeded once from the clock; then each exchange took its
    // draws in turn.
    RandomGenerator draws;
    draws.seedFromClock(t.clock);
    ASSERT_FALSE(history.foughtSoFar().empty());
    for (const FoughtExchange& fought : history.foughtSoFar()) {
      EXPECT_FALSE(nextQuestion(fought.before, fought.answers));
      Draws d;
      for (int i = 0; i < drawsTaken(fought.answers.kind); ++i) d.r[i] = draws.draw();
      (fought.answers.kind == ExchangeKind::Distant ? distant : close)++;
      const ExchangeOutcome out = resolveExchange(fought.before, fought.answers, d);
      ASSERT_FALSE(out.fault);
      const ExchangeWork& live = fought.outcome.after;
      for (int s = 1; s <= 2; ++s) {
        EXPECT_TRUE(sameBits(out.remaining(s), live.side(s).strength)) << out.remaining(s);
        EXPECT_TRUE(sameBits(out.casualties(s), live.side(s).casualties)) << out.casualties(s);
        EXPECT_TRUE(sameBits(out.percent(s), live.side(s).attackPercent)) << out.percent(s);
        EXPECT_TRUE(sameBits(out.fighting(s), live.side(s).fighting)) << out.fighting(s);
      }
      EXPECT_EQ(out.after.subMeleeCount, live.subMeleeCount);
    }
  }
  EXPECT_GT(distant, 20);
  EXPECT_GT(close, 20);
}

// The exchange in hand holds the answers as they are given and the state as
// the exchange began; the summary moves it to those fought; a defeat
// begins a new battle with none. Each prefix of the keys is a battle of
// its own, stopped where its keys run out.
TEST(Exchange, TheHistoryFollowsTheExchange) {
  const std::string setUp = " nNorth\r100\ricymSouth\r20\rccnu";
  auto after = [&](const std::string& keys, ExchangeHistory& history) {
    TestBattle t;
    t.battle.history = &history;
    t.type(setUp + keys);
    play(t);
    return t.state;
  };
  {
    ExchangeHistory history;
    after("d2u", history);
    ASSERT_TRUE(history.inHand());
    EXPECT_EQ(history.inHand()->before.side(1).strength, 100);
    EXPECT_FALSE(history.inHand()->resultsDue);
    ExchangeAnswers expected;
    expected.kind = ExchangeKind::Distant;
    expected.distant = {2, Range::Effective, YesNo::Unanswered};
    EXPECT_EQ(history.inHand()->answers, expected);
  }
  {
    ExchangeHistory history;
    after("d2uy", history);
    ASSERT_TRUE(history.inHand());
    EXPECT_TRUE(history.inHand()->resultsDue);
    EXPECT_TRUE(history.foughtSoFar().empty());
  }
  {
    ExchangeHistory history;
    const BattleState s = after("d2uy x", history);  // results, then go on
    ASSERT_EQ(history.foughtSoFar().size(), 1u);
    EXPECT_FALSE(history.inHand());
    EXPECT_EQ(s.side(1).strength, history.foughtSoFar()[0].outcome.remaining(1));
  }
  // 100 shooting at close cavalry without shield or armour: 10 + 10 + 10 +
  // 5 + 5 = 40, so 30 to 50 of the 20: side 2 falls. The exchanges stay
  // until the defeat's key, and the new battle has none.
  {
    ExchangeHistory history;
    const BattleState s = after("d1uy ", history);
    EXPECT_EQ(s.side(2).strength, 0);
    EXPECT_EQ(history.foughtSoFar().size(), 1u);
  }
  {
    ExchangeHistory history;
    after("d1uy  ", history);
    EXPECT_TRUE(history.foughtSoFar().empty());
    EXPECT_FALSE(history.inHand());
  }
}

}  // namespace
}  // namespace tarnwick
