// The exact law of the next exchange against counts over the generator's
// values, and against laws known in closed form.
#include "outlook/casualty_law.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <utility>

#include "battle/exchange.h"

namespace tarnwick {
namespace {

constexpr int64_t kGrid = int64_t{1} << 24;

float value(int64_t k) { return static_cast<float>(k) / 16777216.0f; }

ExchangeWork sides(float strength1, const char* code1, float strength2, const char* code2) {
  BattleState s;
  s.side(1).strength = strength1;
  s.side(1).unitCode = code1;
  s.side(2).strength = strength2;
  s.side(2).unitCode = code2;
  return s;
}

ExchangeAnswers distant(int attacker, Range range, YesNo weapon) {
  ExchangeAnswers a;
  a.kind = ExchangeKind::Distant;
  a.distant = {attacker, range, weapon};
  return a;
}

ExchangeAnswers close(SideAnswer spear, SideAnswer charge, SideAnswer general, SideAnswer rear) {
  ExchangeAnswers a;
  a.kind = ExchangeKind::Close;
  a.close = {spear, charge, general, rear};
  return a;
}

using Outcomes = std::map<std::pair<float, float>, double>;  // (casualties, remaining) -> probability

void expectLaw(const SideLaw& law, const Outcomes& counted, double tolerance) {
  double lawTotal = 0;
  for (const LawPoint& p : law.points) {
    lawTotal += p.probability;
    auto it = counted.find({p.casualties, p.remaining});
    const double expected = it == counted.end() ? 0.0 : it->second;
    EXPECT_NEAR(p.probability, expected, tolerance) << "casualties " << p.casualties << ", remaining " << p.remaining;
  }
  for (const auto& [outcome, probability] : counted) {
    bool found = false;
    for (const LawPoint& p : law.points) found |= p.casualties == outcome.first && p.remaining == outcome.second;
    if (!found) {
      EXPECT_NEAR(probability, 0.0, tolerance) << "missing " << outcome.first << ", " << outcome.second;
    }
  }
  EXPECT_NEAR(lawTotal, 1.0, 1e-12);
}

struct DistantCase {
  const char* name;
  float attackers;
  const char* target;
  Range range;
  YesNo weapon;
};

class DistantLaw : public ::testing::TestWithParam<DistantCase> {};

// Every one of the 2^24 draws, through the exchange itself.
TEST_P(DistantLaw, AgreesWithACountOverEveryGeneratorValue) {
  const DistantCase& c = GetParam();
  const ExchangeWork start = sides(c.attackers, "ICNU", 500, c.target);
  const ExchangeAnswers answers = distant(1, c.range, c.weapon);
  Outcomes counted;
  for (int64_t k = 0; k < kGrid; ++k) {
    Draws d;
    d.r[0] = value(k);
    const ExchangeOutcome out = resolveExchange(start, answers, d);
    ASSERT_FALSE(out.fault);
    counted[{out.casualties(2), out.remaining(2)}] += 1.0 / static_cast<double>(kGrid);
  }
  const CasualtyLaw law = exactNextExchange(start, answers);
  expectLaw(law.sides[2], counted, 5e-6);
  // The attacker loses nothing, for certain.
  ASSERT_EQ(law.sides[1].points.size(), 1u);
  EXPECT_EQ(law.sides[1].points[0].casualties, 0);
  EXPECT_EQ(law.sides[1].points[0].remaining, std::floor(c.attackers));
}

INSTANTIATE_TEST_SUITE_P(Targets, DistantLaw,
                         ::testing::Values(DistantCase{"CloseUnarmoured", 137, "ICNU", Range::Effective, YesNo::Yes},
                                           DistantCase{"OpenMailShielded", 333, "IOSM", Range::Beyond, YesNo::No},
                                           DistantCase{"PlateCavalry", 1000, "CCSP", Range::Beyond, YesNo::No},
                                           DistantCase{"FractionalArchers", 12.5f, "WOSU", Range::Effective,
                                                       YesNo::No}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CloseCase {
  const char* name;
  float strength1;
  const char* code1;
  float strength2;
  const char* code2;
  ExchangeAnswers answers;
};

class CloseLaw : public ::testing::TestWithParam<CloseCase> {};

// A side's losses depend on the two draws of its opponent's percent only.
// For one draw in every 256, midway in its block, the other draw's 2^24
// values are counted exactly: its losses only grow with it, so halving
// finds where they step. The sampled draw's own spread is what the 5e-6
// leaves room for.
TEST_P(CloseLaw, AgreesWithACountOverTheGeneratorValues) {
  const CloseCase& c = GetParam();
  const ExchangeWork start = sides(c.strength1, c.code1, c.strength2, c.code2);
  const CasualtyLaw law = exactNextExchange(start, c.answers);
  for (int s = 1; s <= 2; ++s) {
    SCOPED_TRACE(s);
    const int first = s == 1 ? 0 : 2;  // the opponent's draws
    auto outcome = [&](int64_t k1, int64_t k2) {
      Draws d;
      d.r[first] = value(k1);
      d.r[first + 1] = value(k2);
      const ExchangeOutcome out = resolveExchange(start, c.answers, d);
      return std::pair<float, float>{out.casualties(s), out.remaining(s)};
    };
    constexpr int64_t kStride = 256;
    const double weight = static_cast<double>(kStride) / static_cast<double>(kGrid) / static_cast<double>(kGrid);
    Outcomes counted;
    for (int64_t k1 = kStride / 2; k1 < kGrid; k1 += kStride) {
      // Steps of the losses along k2, found by halving.
      std::vector<std::pair<int64_t, std::pair<float, float>>> starts{{0, outcome(k1, 0)}};
      std::function<void(int64_t, int64_t, std::pair<float, float>, std::pair<float, float>)> split =
          [&](int64_t lo, int64_t hi, std::pair<float, float> a, std::pair<float, float> b) {
            if (a == b) return;
            if (hi == lo + 1) {
              starts.push_back({hi, b});
              return;
            }
            const int64_t mid = lo + (hi - lo) / 2;
            const auto m = outcome(k1, mid);
            split(lo, mid, a, m);
            split(mid, hi, m, b);
          };
      split(0, kGrid - 1, starts[0].second, outcome(k1, kGrid - 1));
      for (std::size_t i = 0; i < starts.size(); ++i) {
        const int64_t end = i + 1 < starts.size() ? starts[i + 1].first : kGrid;
        counted[starts[i].second] += static_cast<double>(end - starts[i].first) * weight;
      }
    }
    expectLaw(law.sides[s], counted, 5e-6);
  }
}

const SideAnswer N = SideAnswer::Neither, S1 = SideAnswer::Side1, S2 = SideAnswer::Side2, B = SideAnswer::Both;

INSTANTIATE_TEST_SUITE_P(
    Matchups, CloseLaw,
    ::testing::Values(CloseCase{"InfantryUnarmoured", 100, "ICNU", 100, "ICNU", close(N, N, N, N)},
                      CloseCase{"InfantryMailAgainstOpenPlate", 240, "ICSM", 90, "IOSP", close(S1, B, S2, N)},
                      CloseCase{"CavalryAgainstWagons", 150, "CCSM", 80, "WONU", close(B, S1, B, S2)},
                      CloseCase{"InfantryAgainstOpenCavalry", 400, "IOSU", 120, "COSP", close(S2, S2, S1, B)},
                      CloseCase{"PlateWagonsAgainstInfantry", 60, "WCSP", 700, "ICNM", close(S1, S1, N, N)}),
    [](const auto& info) { return std::string(info.param.name); });

// 100 shooting from 10 + 10 (range) + 10 (close order) - 5 (mail) - 5
// (shield) + 5 (weapon) = 25: the percent is spread evenly over (15, 35],
// and so are the losses over 15 to 34, each a fraction short of the next
// whole number, so that 500 keep 499 - v; 35 only for the first draws,
// whose fall rounds away in single precision.
TEST(ExactLaw, AHundredShootingSpreadEvenlyOverTwentyValues) {
  const CasualtyLaw law = exactNextExchange(sides(100, "ICNU", 500, "ICSM"), distant(1, Range::Effective, YesNo::Yes));
  const SideLaw& target = law.sides[2];
  double shortOfWhole = 0, whole = 0;
  for (const LawPoint& p : target.points) {
    if (p.remaining == 499 - p.casualties) shortOfWhole += p.probability;
    if (p.remaining == 500 - p.casualties) whole += p.probability;
  }
  EXPECT_NEAR(shortOfWhole + whole, 1.0, 1e-12);
  EXPECT_GT(shortOfWhole, 0.9999);
  for (int v = 15; v <= 34; ++v) EXPECT_NEAR(target.probabilityOf(static_cast<float>(v)), 0.05, 1e-6) << v;
  EXPECT_GT(target.probabilityOf(35), 0);
  EXPECT_LT(target.probabilityOf(35), 1e-6);
  EXPECT_NEAR(target.mean, 24.5, 1e-4);
  EXPECT_EQ(law.faultProbability, 0);
}

// Equal unarmoured infantry, every answer N: each percent is
// (100 + 10 - 20 u + 10 v) / 10, so 11 + (v - 2 u): the losses of 100
// engaged are 9, 10 or 11 with 1/4, 1/2, 1/4 (the triangle-and-flat law of
// v - 2u on (-2, 1)).
TEST(ExactLaw, EqualInfantryLoseNineTenOrElevenAsTheDrawsSum) {
  const CasualtyLaw law = exactNextExchange(sides(100, "ICNU", 100, "ICNU"), close(N, N, N, N));
  for (int s = 1; s <= 2; ++s) {
    const SideLaw& side = law.sides[s];
    EXPECT_NEAR(side.probabilityOf(9), 0.25, 2e-6);
    EXPECT_NEAR(side.probabilityOf(10), 0.50, 2e-6);
    EXPECT_NEAR(side.probabilityOf(11), 0.25, 2e-6);
    EXPECT_NEAR(side.mean, 10, 1e-5);
    EXPECT_EQ(side.casualtiesAt, (std::array<float, 3>{9, 10, 11}));
    // The fraction lost comes off before rounding: 100 - 9.x keeps 90.
    EXPECT_EQ(side.remainingAt, (std::array<float, 3>{90, 89, 88}));
  }
}

// A fault before the draws is a fault whatever they are; one in the
// summary only where the draws make the product too large.
TEST(ExactLaw, FaultsAreOutcomes) {
  const CasualtyLaw columns = exactNextExchange(sides(3e37f, "ICNU", 100, "ICNU"), close(N, N, N, N));
  EXPECT_EQ(columns.faultProbability, 1);
  EXPECT_EQ(columns.faultKind, FaultKind::Overflow);

  // 1.2e37 shooting at open plate with shields, from 10 + 10 - 5 - 10 - 5
  // + 5 = 5, so at a percent over (-5, 15]: the product passes 2^127
  // (1.7e38) from a percent of 14.18 on.
  const CasualtyLaw shots = exactNextExchange(sides(1.2e37f, "ICNU", 500, "IOSP"),
                                              distant(1, Range::Effective, YesNo::Yes));
  const double expected = (15 - 1.70141183e38 / 1.2e37) / 20;
  EXPECT_NEAR(shots.sides[2].faultProbability, expected, 1e-5);
  EXPECT_NEAR(shots.faultProbability, expected, 1e-5);
  EXPECT_NEAR(shots.sides[2].total(), 1 - expected, 1e-5);
  // The shooters' own losses are certain, but on the same footing: their
  // chart adds up to the exchanges without a fault too.
  EXPECT_NEAR(shots.sides[1].total(), 1 - expected, 1e-5);
  EXPECT_EQ(shots.sides[1].faultProbability, shots.faultProbability);
  double bars = 0;
  for (const LawBar& bar : shots.sides[1].bars(20)) bars += bar.probability;
  EXPECT_NEAR(bars, 1 - expected, 1e-5);
}

// A law too wide to list answers from its cumulative; it must tell what
// listing every value tells. Forced on small battles (a limit of 0) and met
// by itself at a million men.
struct WideCase {
  const char* name;
  float strength1;
  const char* code1;
  float strength2;
  const char* code2;
  ExchangeAnswers answers;
  double listedValues;
};

class CumulativeLaw : public ::testing::TestWithParam<WideCase> {};

TEST_P(CumulativeLaw, AgreesWithEveryValueListed) {
  const WideCase& c = GetParam();
  const ExchangeWork start = sides(c.strength1, c.code1, c.strength2, c.code2);
  const CasualtyLaw listed = exactNextExchange(start, c.answers, std::numeric_limits<double>::infinity());
  const CasualtyLaw wide = exactNextExchange(start, c.answers, c.listedValues);
  bool anyWide = false;
  for (int s = 1; s <= 2; ++s) {
    SCOPED_TRACE(s);
    const SideLaw& all = listed.sides[s];
    const SideLaw& cum = wide.sides[s];
    ASSERT_TRUE(all.listed());
    if (cum.listed()) continue;
    anyWide = true;
    EXPECT_TRUE(cum.points.empty());
    EXPECT_EQ(cum.casualtiesAt, all.casualtiesAt);
    EXPECT_EQ(cum.remainingAt, all.remainingAt);
    EXPECT_NEAR(cum.total(), all.total(), 1e-9);
    EXPECT_EQ(cum.lowest, all.points.front().casualties);
    EXPECT_EQ(cum.highest, all.points.back().casualties);
    // The mean and variance by blocks: far inside the one decimal shown.
    EXPECT_NEAR(cum.mean, all.mean, 1e-3);
    EXPECT_NEAR(cum.variance, all.variance, 1e-4 * all.variance + 1e-6);
    // Every value's chance on small laws; a spread of them, and the ends
    // (where the bounds lump), on wide ones.
    const std::size_t step = std::max<std::size_t>(1, all.points.size() / 300);
    for (std::size_t i = 0; i < all.points.size(); i += step) {
      const float v = all.points[i].casualties;
      EXPECT_NEAR(cum.probabilityBelow(v), all.probabilityBelow(v), 1e-9) << v;
      EXPECT_NEAR(cum.probabilityOf(v), all.probabilityOf(v), 1e-9) << v;
    }
    for (const float v :
         {all.points.front().casualties, all.points.front().casualties + 1, all.points.back().casualties,
          all.points.back().casualties - 1, all.points.back().casualties + 1})
      EXPECT_NEAR(cum.probabilityOf(v), all.probabilityOf(v), 1e-9) << v;
    // Bars of neighbours, each the mass of its values.
    double barred = 0;
    for (const LawBar& bar : cum.bars(20)) {
      EXPECT_NEAR(bar.probability, all.probabilityBelow(bar.to + 1) - all.probabilityBelow(bar.from), 1e-9)
          << bar.from << "-" << bar.to;
      barred += bar.probability;
    }
    EXPECT_LE(cum.bars(20).size(), 20u);
    EXPECT_NEAR(barred, all.total(), 1e-9);
  }
  EXPECT_TRUE(anyWide);
}

INSTANTIATE_TEST_SUITE_P(
    Matchups, CumulativeLaw,
    ::testing::Values(
        WideCase{"SmallInfantry", 240, "ICSM", 90, "IOSP", close(S1, B, S2, N), 0},
        WideCase{"SmallCavalryAgainstWagons", 150, "CCSM", 80, "WONU", close(B, S1, B, S2), 0},
        WideCase{"SmallShots", 333, "ICNU", 500, "IOSM", distant(1, Range::Beyond, YesNo::No), 0},
        WideCase{"MillionInfantryAgainstCavalry", 1000000, "ICSM", 1000000, "CCNU", close(S1, B, N, S2), kListedValues},
        WideCase{"CavalryAgainstPlateInfantry", 300000, "CCSU", 200000, "IOSP", close(N, S1, S1, N), kListedValues},
        WideCase{"MillionShootAtMillion", 1000000, "ICNU", 1000000, "IOSM", distant(1, Range::Effective, YesNo::Yes),
                 kListedValues},
        WideCase{"FiftyThousandShootAtWagons", 50000, "WONU", 70000, "WCSP", distant(2, Range::Beyond, YesNo::Yes),
                 kListedValues}),
    [](const auto& info) { return std::string(info.param.name); });

// Forces too large to count man by man (1E36 a side): the moments are taken
// in steps of many men, and still lie where the percentiles put them.
TEST(ExactLaw, AHugeLawsMomentsLieAmongItsPercentiles) {
  const CasualtyLaw law = exactNextExchange(sides(1e36f, "ICSM", 1e36f, "CCNU"),
                                            distant(1, Range::Effective, YesNo::Yes));
  const SideLaw& target = law.sides[2];
  ASSERT_FALSE(target.listed());
  EXPECT_GT(target.mean, target.casualtiesAt[0]);
  EXPECT_LT(target.mean, target.casualtiesAt[2]);
  EXPECT_NEAR(target.mean / target.casualtiesAt[1], 1, 0.01);
  // The draw is uniform and the losses near linear in it: the spread of a
  // uniform law over the 5th to 95th percentile's ninth tenths.
  const double width = (target.casualtiesAt[2] - target.casualtiesAt[0]) / 0.9;
  EXPECT_NEAR(std::sqrt(target.variance) / (width / std::sqrt(12.0)), 1, 0.02);
}

}  // namespace
}  // namespace tarnwick
