#include "outlook/casualty_law.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

#include "battle/armour_and_chance.h"
#include "battle/distant_attack.h"
#include "battle/frontage.h"
#include "battle/matchup.h"
#include "battle/summary.h"

namespace tarnwick {

namespace {

constexpr int64_t kGrid = int64_t{1} << 24;  // the generator's values k / 2^24
constexpr float kStep = 1.0f / 16777216.0f;

float drawValue(int64_t k) { return static_cast<float>(k) * kStep; }

// Floats in their order as integers, so that a range of floats can be halved.
int64_t orderOf(float f) {
  const int32_t bits = std::bit_cast<int32_t>(f);
  return bits >= 0 ? bits : -static_cast<int64_t>(bits & 0x7FFFFFFF);
}
float floatOf(int64_t order) {
  if (order >= 0) return std::bit_cast<float>(static_cast<int32_t>(order));
  return std::bit_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(-order) | 0x80000000u));
}

// What the summary makes of one side's losses for an opponent's percent q.
struct Settled {
  bool fault = false;
  float casualties = 0;
  float remaining = 0;
  bool operator==(const Settled&) const = default;
};

struct Piece {
  int64_t from, to;  // orders of the opponent's percent, inclusive
  Settled settled;
};

// Points lo..hi stand for draws or for percents in their order; a side's
// summary is monotone in them, so the points settle alike in runs and only
// the ends of the runs need finding. Runs next to each other are about as
// long: each end is looked for around where the last run's length puts it,
// then halved down to the point.
using Settle = std::function<Settled(int64_t)>;

std::vector<Piece> pieceLaw(const Settle& settle, int64_t lo, int64_t hi) {
  std::vector<Piece> pieces;
  int64_t from = lo;
  int64_t length = 1;
  while (from <= hi) {
    const Settled here = settle(from);
    // Last point known to settle as `from` does, and a point known not to
    // (hi + 1 stands for beyond the end).
    int64_t same = from, other = hi + 1;
    const int64_t slack = length / 64 + 1;
    const int64_t guess = from + length - 1 - slack;
    if (guess > same && guess <= hi) {
      if (settle(guess) == here)
        same = guess;
      else
        other = guess;
    }
    if (other == hi + 1) {
      // Forward in growing steps until a point settles otherwise.
      for (int64_t step = 2 * slack;; step *= 2) {
        const int64_t probe = std::min(hi, same + step);
        if (probe == same) break;
        if (settle(probe) == here) {
          same = probe;
          if (probe == hi) break;
        } else {
          other = probe;
          break;
        }
      }
    }
    while (other - same > 1) {
      const int64_t mid = same + (other - same) / 2;
      if (settle(mid) == here)
        same = mid;
      else
        other = mid;
    }
    pieces.push_back({from, same, here});
    length = same - from + 1;
    from = same + 1;
  }
  return pieces;
}

Settled settleFor(float strength, float fighting, float opponentFighting, float q) {
  try {
    const SideLosses l = takeLosses(strength, fighting, lossesFrom(opponentFighting, q));
    return {false, l.casualties, l.remaining};
  } catch (const Fault&) {
    return {true, 0, 0};
  }
}

// The law of side s's losses when the opponent's percent has the law given
// by atLeast (the probability that it is q or more) on [lo, hi].
SideLaw lawOf(const ExchangeWork& w, int s, float lo, float hi, const std::function<double(float)>& atLeast) {
  const SideWork& own = w.side(s);
  const SideWork& opponent = w.side(opponentOf(s));
  auto settle = [&](int64_t order) { return settleFor(own.strength, own.fighting, opponent.fighting, floatOf(order)); };
  SideLaw law;
  // Each piece's end is the next one's start: its chance is taken once.
  double fromHere = atLeast(lo);
  for (const Piece& p : pieceLaw(settle, orderOf(lo), orderOf(hi))) {
    const double fromNext = p.to == orderOf(hi) ? 0.0 : atLeast(floatOf(p.to + 1));
    const double mass = fromHere - fromNext;
    fromHere = fromNext;
    if (mass <= 0) continue;
    if (p.settled.fault)
      law.faultProbability += mass;
    else
      law.points.push_back({p.settled.casualties, p.settled.remaining, mass});
  }
  return law;
}

SideLaw certain(const ExchangeWork& w, int s) {
  const SideWork& opponent = w.side(opponentOf(s));
  const float q = opponent.attackPercent;
  return lawOf(w, s, q, q, [](float) { return 1.0; });
}

// Equal outcomes together, in the order of the summary's casualties; then
// the mean and the percentiles.
void finish(SideLaw& law) {
  std::sort(law.points.begin(), law.points.end(), [](const LawPoint& a, const LawPoint& b) {
    return a.casualties != b.casualties ? a.casualties < b.casualties : a.remaining > b.remaining;
  });
  std::vector<LawPoint> merged;
  for (const LawPoint& p : law.points) {
    if (!merged.empty() && merged.back().casualties == p.casualties && merged.back().remaining == p.remaining)
      merged.back().probability += p.probability;
    else
      merged.push_back(p);
  }
  law.points = std::move(merged);
  const double total = law.total();
  if (total <= 0) return;
  double sum = 0;
  for (const LawPoint& p : law.points) sum += p.probability * p.casualties;
  law.mean = sum / total;
  for (std::size_t i = 0; i < kPercentiles.size(); ++i) {
    double cumulative = 0;
    for (const LawPoint& p : law.points) {
      cumulative += p.probability;
      law.casualtiesAt[i] = p.casualties;
      law.remainingAt[i] = p.remaining;
      if (cumulative >= kPercentiles[i] * total * (1 - 1e-12)) break;
    }
  }
}

// Pairs (k1, k2) of draws with k2 - 2 k1 >= d.
int64_t pairsAtLeast(int64_t d) {
  const int64_t n = kGrid;
  auto floorDiv = [](int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  // k1 below a: every k2 counts (d + 2 k1 <= 0); from b on, none (d + 2 k1 >= n).
  const int64_t a = std::clamp<int64_t>(floorDiv(-d, 2) + 1, 0, n);
  const int64_t b = std::clamp<int64_t>(floorDiv(n - d + 1, 2), a, n);
  return n * a + (b - a) * (n - d) - (b - a) * (a + b - 1);
}

CasualtyLaw distantLaw(const ExchangeWork& w) {
  CasualtyLaw law;
  law.kind = ExchangeKind::Distant;
  const int attacker = w.attacker;
  const int defender = opponentOf(attacker);
  const SideWork& target = w.side(defender);
  const SideWork& shooters = w.side(attacker);
  // One draw: the target's losses are monotone in it, so the steps are
  // found on the draws themselves and each piece counts its draws.
  auto settle = [&](int64_t k) {
    ExchangeWork v = w;
    distantChance(v, drawValue(k));
    return settleFor(target.strength, target.fighting, shooters.fighting, v.side(attacker).attackPercent);
  };
  SideLaw& side = law.sides[defender];
  for (const Piece& p : pieceLaw(settle, 0, kGrid - 1)) {
    const double mass = static_cast<double>(p.to - p.from + 1) / static_cast<double>(kGrid);
    if (p.settled.fault)
      side.faultProbability += mass;
    else
      side.points.push_back({p.settled.casualties, p.settled.remaining, mass});
  }
  law.sides[attacker] = certain(w, attacker);
  return law;
}

CasualtyLaw closeLaw(const ExchangeWork& w) {
  CasualtyLaw law;
  law.kind = ExchangeKind::Close;
  for (int s = 1; s <= 2; ++s) {
    // Side s's losses come from its opponent's percent, which s's armour
    // has changed and two draws vary.
    const int o = opponentOf(s);
    ExchangeWork armoured = w;
    armourAgainst(armoured, s);
    const float p = armoured.side(o).attackPercent;
    auto finalPercent = [](float working) { return finalScale(working); };
    const float lo = finalPercent(varied(p, drawValue(kGrid - 1), 0));
    const float hi = finalPercent(varied(p, 0, drawValue(kGrid - 1)));
    // q or more takes a working value of y or more, the least y whose tenth
    // rounds to q or above; then the draws whose p - 20 u + 10 v reaches y.
    // The least working value whose tenth reaches q: near ten times q, a
    // few steps of one unit in the last place away; halving from the whole
    // range where ten times q is out of it.
    auto leastWorking = [&](float q) {
      float y = q * 10.0f;
      if (std::isfinite(y) && std::fabs(y) < 1e37f) {
        for (int i = 0; i < 8 && finalPercent(y) >= q; ++i) y = std::nextafter(y, -std::numeric_limits<float>::infinity());
        for (int i = 0; i < 16 && finalPercent(y) < q; ++i) y = std::nextafter(y, std::numeric_limits<float>::infinity());
        const float below = std::nextafter(y, -std::numeric_limits<float>::infinity());
        if (finalPercent(y) >= q && finalPercent(below) < q) return y;
      }
      int64_t a = orderOf(-std::numeric_limits<float>::max()), b = orderOf(std::numeric_limits<float>::max());
      while (a < b) {
        const int64_t mid = a + (b - a) / 2;
        if (finalPercent(floatOf(mid)) >= q)
          b = mid;
        else
          a = mid + 1;
      }
      return floatOf(a);
    };
    auto atLeast = [&](float q) {
      const long double y = leastWorking(q);
      const long double d = std::ceil((y - static_cast<long double>(p)) * static_cast<long double>(kGrid) / 10.0L);
      const int64_t dd = static_cast<int64_t>(std::clamp<long double>(d, -4.0L * kGrid, 4.0L * kGrid));
      return static_cast<double>(pairsAtLeast(dd)) / (static_cast<double>(kGrid) * static_cast<double>(kGrid));
    };
    law.sides[s] = lawOf(w, s, lo, hi, atLeast);
  }
  return law;
}

}  // namespace

double SideLaw::probabilityOf(float casualties) const {
  double sum = 0;
  for (const LawPoint& p : points)
    if (p.casualties == casualties) sum += p.probability;
  return sum;
}

double SideLaw::probabilityBelow(float casualties) const {
  double sum = 0;
  for (const LawPoint& p : points)
    if (p.casualties < casualties) sum += p.probability;
  return sum;
}

double SideLaw::total() const {
  double sum = 0;
  for (const LawPoint& p : points) sum += p.probability;
  return sum;
}

CasualtyLaw exactNextExchange(const ExchangeWork& before, const ExchangeAnswers& given) {
  const ExchangeAnswers answers = withDefaults(given);
  ExchangeWork w = before;
  CasualtyLaw law;
  law.kind = answers.kind;
  // Everything up to the draws is certain: a fault there is a certain fault.
  try {
    if (answers.kind == ExchangeKind::Distant) {
      w.attackKind = 10;
      w.side(1).attackPercent = w.side(2).attackPercent = w.attackKind;
      engageAllTroops(w);
      distantPercent(w, answers.distant);
    } else {
      w.attackKind = 100;
      w.side(1).attackPercent = w.side(2).attackPercent = w.attackKind;
      countSubMelee(w);
      setColumn(w, 1);
      setColumn(w, 2);
      engageColumns(w);
      closeBlock(w, answers.close);
    }
  } catch (const Fault& fault) {
    law.faultProbability = 1;
    law.faultKind = fault.kind();
    for (int s = 1; s <= 2; ++s) law.sides[s].faultProbability = 1;
    return law;
  }
  law = answers.kind == ExchangeKind::Distant ? distantLaw(w) : closeLaw(w);
  law.faultProbability = 1 - (1 - law.sides[1].faultProbability) * (1 - law.sides[2].faultProbability);
  for (int s = 1; s <= 2; ++s) finish(law.sides[s]);
  return law;
}

CasualtyLaw exactNextExchange(const BattleState& before, const ExchangeAnswers& answers) {
  return exactNextExchange(workOf(before), answers);
}

}  // namespace tarnwick
