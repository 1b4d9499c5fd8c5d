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

// The opponent's percent runs over [lo, hi]; each side's summary is monotone
// in it, so an interval whose two ends settle alike settles alike
// throughout, and only the steps need finding.
void findPieces(const std::function<Settled(float)>& settle, int64_t lo, int64_t hi, Settled atLo, Settled atHi,
                std::vector<Piece>& out) {
  if (atLo == atHi) {
    if (!out.empty() && out.back().settled == atLo && out.back().to + 1 == lo)
      out.back().to = hi;
    else
      out.push_back({lo, hi, atLo});
    return;
  }
  if (hi == lo + 1) {
    findPieces(settle, lo, lo, atLo, atLo, out);
    findPieces(settle, hi, hi, atHi, atHi, out);
    return;
  }
  const int64_t mid = lo + (hi - lo) / 2;
  const Settled atMid = settle(floatOf(mid));
  findPieces(settle, lo, mid, atLo, atMid, out);
  findPieces(settle, mid, hi, atMid, atHi, out);
}

// Pieces overlap at their shared ends (mid is in both halves): merge them.
std::vector<Piece> pieceLaw(const std::function<Settled(float)>& settle, float lo, float hi) {
  std::vector<Piece> raw;
  const int64_t a = orderOf(lo), b = orderOf(hi);
  findPieces(settle, a, b, settle(lo), settle(hi), raw);
  std::vector<Piece> merged;
  for (Piece p : raw) {
    if (!merged.empty() && p.from <= merged.back().to) p.from = merged.back().to + 1;
    if (p.from > p.to) continue;
    if (!merged.empty() && merged.back().settled == p.settled && merged.back().to + 1 == p.from)
      merged.back().to = p.to;
    else
      merged.push_back(p);
  }
  return merged;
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
  auto settle = [&](float q) { return settleFor(own.strength, own.fighting, opponent.fighting, q); };
  SideLaw law;
  for (const Piece& p : pieceLaw(settle, lo, hi)) {
    const double mass = atLeast(floatOf(p.from)) - (p.to == orderOf(hi) ? 0.0 : atLeast(floatOf(p.to + 1)));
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
  auto percentFor = [&](int64_t k) {
    ExchangeWork v = w;
    distantChance(v, drawValue(k));
    return v.side(attacker).attackPercent;
  };
  // The percent falls as the draw grows: count the draws that reach q.
  auto atLeast = [&](float q) {
    int64_t lo = 0, hi = kGrid;  // the first draw below q is in [lo, hi]
    while (lo < hi) {
      const int64_t mid = lo + (hi - lo) / 2;
      if (percentFor(mid) < q)
        hi = mid;
      else
        lo = mid + 1;
    }
    return static_cast<double>(lo) / static_cast<double>(kGrid);
  };
  law.sides[defender] = lawOf(w, defender, percentFor(kGrid - 1), percentFor(0), atLeast);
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
    auto atLeast = [&](float q) {
      int64_t a = orderOf(-std::numeric_limits<float>::max()), b = orderOf(std::numeric_limits<float>::max());
      while (a < b) {
        const int64_t mid = a + (b - a) / 2;
        if (finalPercent(floatOf(mid)) >= q)
          b = mid;
        else
          a = mid + 1;
      }
      const long double y = floatOf(a);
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
