// Continuations by Monte-Carlo against an exact forward computation of small
// battles, and the same figures for the same inputs however they are stepped.
#include "outlook/continuation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <tuple>

#include "outlook/casualty_law.h"

namespace tarnwick {
namespace {

ExchangeWork sides(float strength1, const char* code1, float strength2, const char* code2) {
  BattleState s;
  s.side(1).strength = strength1;
  s.side(1).unitCode = code1;
  s.side(2).strength = strength2;
  s.side(2).unitCode = code2;
  return s;
}

ExchangeAnswers distantFrom(int attacker) {
  ExchangeAnswers a;
  a.kind = ExchangeKind::Distant;
  a.distant = {attacker, Range::Effective, YesNo::Yes};
  return a;
}

ExchangeAnswers closeWith(SideAnswer spear) {
  ExchangeAnswers a;
  a.kind = ExchangeKind::Close;
  a.close = {spear, SideAnswer::Neither, SideAnswer::Neither, SideAnswer::Neither};
  return a;
}

// The exact chance that each side falls within `ahead`, exchange by
// exchange over the law of every state the battle can be in. A state is
// what the next exchange reads: strengths, last losses, sub-melee count.
struct Exact {
  std::array<double, 3> falls{};
  std::array<double, 3> remaining{};  // expected strength at the stop
};

Exact forward(const ContinuationInputs& in) {
  using State = std::tuple<float, float, float, float, float>;  // s1, s2, c1, c2, sub-melee
  std::map<State, double> now{{{in.start.side(1).strength, in.start.side(2).strength, in.start.side(1).casualties,
                                in.start.side(2).casualties, in.start.subMeleeCount},
                               1.0}};
  const double kept = in.stop == StopRule::Below50 ? 0.5 : 0;
  const double floor1 = kept * in.start.side(1).strength, floor2 = kept * in.start.side(2).strength;
  Exact e;
  for (int i = 1; i <= in.ahead; ++i) {
    const ExchangeAnswers& answers = i == 1 ? in.next : in.later;
    std::map<State, double> next;
    for (const auto& [state, p] : now) {
      ExchangeWork w = in.start;
      std::tie(w.side(1).strength, w.side(2).strength, w.side(1).casualties, w.side(2).casualties,
               w.subMeleeCount) = state;
      const CasualtyLaw law = exactNextExchange(w, answers);
      // The two sides' losses come from separate draws: independent.
      const float count = answers.kind == ExchangeKind::Close ? w.subMeleeCount + 1 : 0;
      for (const LawPoint& a : law.sides[1].points)
        for (const LawPoint& b : law.sides[2].points) {
          const double q = p * a.probability * b.probability;
          bool fell1, fell2;
          if (in.stop == StopRule::Defeat) {
            fell1 = a.remaining == 0;
            fell2 = !fell1 && b.remaining == 0;
          } else {
            fell1 = a.remaining < floor1;
            fell2 = b.remaining < floor2;
          }
          if (fell1 || fell2 || i == in.ahead) {
            e.falls[1] += fell1 ? q : 0;
            e.falls[2] += fell2 ? q : 0;
            e.remaining[1] += q * a.remaining;
            e.remaining[2] += q * b.remaining;
          } else {
            next[{a.remaining, b.remaining, a.casualties, b.casualties, count}] += q;
          }
        }
    }
    now = std::move(next);
  }
  return e;
}

void expectAgrees(const ContinuationInputs& in) {
  Continuation c(in);
  while (!c.step(4096)) {
  }
  const ContinuationFigures f = c.figures();
  const Exact e = forward(in);
  EXPECT_EQ(f.runsDone, in.runs);
  EXPECT_EQ(f.faultChance.value, 0);
  for (int s = 1; s <= 2; ++s) {
    SCOPED_TRACE(s);
    const SideFigures& side = f.sides[s];
    const double fallError = std::max(side.fallChance.error, 1e-9);
    EXPECT_LE(std::abs(side.fallChance.value - e.falls[s]), 4.5 * fallError)
        << side.fallChance.value << " against " << e.falls[s];
    EXPECT_LE(std::abs(side.remaining.value - e.remaining[s]), 4.5 * std::max(side.remaining.error, 1e-9))
        << side.remaining.value << " against " << e.remaining[s];
  }
}

// 40 archers at effective range with their favoured weapon against 60 open,
// unarmoured, unshielded infantry: 10 to 30 percent a volley, so the target
// falls in three to six volleys; the archers never do.
TEST(Continuation, VolleysAgreeWithTheExactForwardLaw) {
  ContinuationInputs in;
  in.start = sides(40, "ICNU", 60, "IONU");
  in.next = in.later = distantFrom(1);
  in.ahead = 5;
  in.runs = 20000;
  expectAgrees(in);
}

// Two small infantry bodies in melee, spears on side 1 in the first
// exchange only; the losses of each exchange change the next one's
// percents, and the third sub-melee on gives both sides the bonus.
TEST(Continuation, MeleesAgreeWithTheExactForwardLaw) {
  ContinuationInputs in;
  in.start = sides(30, "ICSU", 24, "IONM");
  in.next = closeWith(SideAnswer::Side1);
  in.later = closeWith(SideAnswer::Neither);
  in.ahead = 4;
  in.runs = 20000;
  for (StopRule stop : {StopRule::Defeat, StopRule::Below50}) {
    SCOPED_TRACE(static_cast<int>(stop));
    in.stop = stop;
    expectAgrees(in);
  }
}

bool operator==(const Estimate& a, const Estimate& b) {
  return a.value == b.value && a.error == b.error && a.low == b.low && a.high == b.high;
}

std::size_t threadsNow() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

void expectSameFigures(const ContinuationFigures& a, const ContinuationFigures& b) {
  EXPECT_EQ(a.runsDone, b.runsDone);
  EXPECT_TRUE(a.faultChance == b.faultChance);
  for (int s = 1; s <= 2; ++s) {
    // To the bit: the sums are taken in the same order.
    EXPECT_TRUE(a.sides[s].fallChance == b.sides[s].fallChance) << s;
    EXPECT_TRUE(a.sides[s].remaining == b.sides[s].remaining) << s;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(a.sides[s].fallAt[i].at, b.sides[s].fallAt[i].at);
      EXPECT_EQ(a.sides[s].fallAt[i].low, b.sides[s].fallAt[i].low);
      EXPECT_EQ(a.sides[s].fallAt[i].high, b.sides[s].fallAt[i].high);
    }
  }
}

// Run r gets the same draws however the runs are split into steps, and
// the figures come from the inputs alone.
TEST(Continuation, TheSameInputsGiveTheSameFigures) {
  ContinuationInputs in;
  in.start = sides(300, "CCSM", 500, "ICSU");
  in.next = closeWith(SideAnswer::Both);
  in.later = distantFrom(2);
  in.ahead = 30;
  in.stop = StopRule::Below75;
  in.runs = 10000;
  Continuation whole(in), steps(in);
  EXPECT_TRUE(whole.step(in.runs));
  int calls = 0;
  while (!steps.step(777)) ++calls;
  EXPECT_EQ(calls, 12);
  const ContinuationFigures a = whole.figures();
  expectSameFigures(a, steps.figures());
  // Something did happen, and other inputs draw otherwise.
  EXPECT_GT(a.sides[1].fallChance.value + a.sides[2].fallChance.value, 0);
  in.runs = 10001;
  Continuation other(in);
  other.step(in.runs);
  EXPECT_NE(other.figures().sides[2].remaining.value, a.sides[2].remaining.value);
}

// Blocks of runs on threads of their own, combined in the blocks' order:
// the figures of 1, 2 or 15 threads are those of one run after another.
TEST(Continuation, TheSameFiguresOnAnyNumberOfThreads) {
  ContinuationInputs in;
  in.start = sides(3000, "CCSM", 5000, "ICSU");
  in.next = closeWith(SideAnswer::Both);
  in.later = distantFrom(2);
  in.ahead = 12;
  in.stop = StopRule::Below50;
  in.runs = 20 * Continuation::kBlockRuns + 77;
  Continuation alone(in);
  alone.step(in.runs);
  ASSERT_TRUE(alone.done());
  EXPECT_GT(alone.figures().sides[1].fallChance.value, 0);
  for (int threads : {1, 2, 15}) {
    SCOPED_TRACE(threads);
    Continuation shared(in);
    shared.step(100);  // a block begun here is finished here
    shared.runOn(threads);
    while (!shared.waitForBlocks(1)) {
      const ContinuationFigures so = shared.figures();
      if (so.runsDone < in.runs) {
        EXPECT_EQ(so.runsDone % Continuation::kBlockRuns, 0) << "whole blocks from the first";
      }
    }
    expectSameFigures(shared.figures(), alone.figures());
  }
}

// Destroyed while its threads run, it stops them and waits for them.
TEST(Continuation, NoThreadOutlivesIt) {
  ContinuationInputs in;
  in.start = sides(3000000, "ICSM", 2500000, "CCNU");
  in.next = in.later = closeWith(SideAnswer::Neither);
  in.ahead = 99;
  in.runs = 1000000;
  const std::size_t before = threadsNow();
  {
    Continuation c(in);
    c.runOn(6);
    c.waitForBlocks(1);
    EXPECT_EQ(threadsNow(), before + 6);
    EXPECT_FALSE(c.done());
  }
  EXPECT_EQ(threadsNow(), before);
}

// The percentiles of the exchange of falling come from the counts: a
// target that falls at the third volley for certain.
TEST(Continuation, FallingForCertainAtOneExchange) {
  ContinuationInputs in;
  // 100 at 30 to 50 percent against 100: 30 to 50 a volley, so never in
  // two volleys and always by the third... unless more than 50 are left.
  in.start = sides(100, "ICNU", 100, "ICNU");
  in.next = in.later = distantFrom(1);
  in.ahead = 10;
  in.runs = 10000;
  Continuation c(in);
  c.step(in.runs);
  const ContinuationFigures f = c.figures();
  const Exact e = forward(in);
  EXPECT_NEAR(f.sides[2].fallChance.value, e.falls[2], 4.5 * f.sides[2].fallChance.error + 1e-12);
  EXPECT_EQ(f.sides[1].fallChance.value, 0);
  // Beyond the battle's reach: the fall is counted after `ahead`.
  EXPECT_EQ(f.sides[1].fallAt[1].at, in.ahead + 1);
  EXPECT_GE(f.sides[2].fallAt[0].at, 2);
  EXPECT_LE(f.sides[2].fallAt[2].at, 4);
  EXPECT_LE(f.sides[2].fallAt[1].low, f.sides[2].fallAt[1].at);
  EXPECT_GE(f.sides[2].fallAt[1].high, f.sides[2].fallAt[1].at);
}

// An Overflow in a continuation is an outcome, not the end of the program.
TEST(Continuation, OverflowsAreCounted) {
  ContinuationInputs in;
  in.start = sides(1.2e37f, "ICNU", 3e38f / 2, "IOSP");
  in.next = in.later = distantFrom(1);
  in.ahead = 3;
  in.runs = 10000;
  Continuation c(in);
  c.step(in.runs);
  const ContinuationFigures f = c.figures();
  // (15 - 14.18) / 20 of the volleys overflow; three volleys at most.
  const double once = (15 - 1.70141183e38 / 1.2e37) / 20;
  const double expected = 1 - std::pow(1 - once, 3);
  EXPECT_NEAR(f.faultChance.value, expected, 4.5 * f.faultChance.error);
}

}  // namespace
}  // namespace tarnwick
