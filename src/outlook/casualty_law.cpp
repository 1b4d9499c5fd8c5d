#include "outlook/casualty_law.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

#include "battle/armour_and_chance.h"
#include "battle/distant_attack.h"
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

// A side's outcomes over positions a..b (draws or percents in an order in
// which its casualties never fall); massFrom(pos) is the chance of pos or
// beyond, 0 past b.
struct Ordered {
  std::function<Settled(int64_t)> settle;
  std::function<double(int64_t)> massFrom;
  int64_t a = 0, b = 0;
};

// The least position whose casualties reach c; b + 1 where none does.
int64_t firstReaching(const Ordered& o, double c) {
  int64_t lo = o.a, hi = o.b + 1;
  while (lo < hi) {
    const int64_t mid = lo + (hi - lo) / 2;
    if (static_cast<double>(o.settle(mid).casualties) >= c)
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

// Sum of f(t) for t = from..to. Over the middle, f is smooth (the draws'
// law is piecewise linear or flat, the casualties near linear in it), so it
// is taken by blocks of 2w values summed under the parabola through f at a
// block's start, middle and end: a few hundred values of f in place of one
// for each casualty value. The ends, where the bounds put lumps of mass,
// are summed value by value.
template <typename F>
void sumSmooth(int64_t from, int64_t to, F f, double& sum1, double& sum2) {
  constexpr int64_t kEnds = 4, kBlocks = 256;
  auto exact = [&](int64_t t) {
    const auto [a, b] = f(t);
    sum1 += a;
    sum2 += b;
  };
  int64_t t = from;
  for (; t <= to && t < from + kEnds; ++t) exact(t);
  const int64_t last = to - kEnds;  // the middle ends here
  const int64_t width = std::max<int64_t>(1, (last - t + 1) / (2 * kBlocks));
  bool known = false;
  std::pair<double, double> start{};
  while (t <= last) {
    const int64_t w = std::min(width, (last - t + 1) / 2);
    if (w == 0) {
      exact(t++);
      known = false;
      continue;
    }
    if (!known) start = f(t);
    const auto middle = f(t + w);
    const auto end = f(t + 2 * w);
    // Sums over i = 0..2w-1 of the parabola's three Lagrange weights.
    const double n = static_cast<double>(2 * w), dw = static_cast<double>(w);
    const double s1 = n * (n - 1) / 2, s2 = (n - 1) * n * (2 * n - 1) / 6;
    const double w0 = (s2 - 3 * dw * s1 + 2 * dw * dw * n) / (2 * dw * dw);
    const double w1 = -(s2 - 2 * dw * s1) / (dw * dw);
    const double w2 = (s2 - dw * s1) / (2 * dw * dw);
    sum1 += w0 * start.first + w1 * middle.first + w2 * end.first;
    sum2 += w0 * start.second + w1 * middle.second + w2 * end.second;
    start = end;
    known = true;
    t += 2 * w;
  }
  for (; t <= to; ++t) exact(t);
}

// The law from its cumulative, where the values are too many to list; false
// where they are few, or a fault is possible (the law is then listed).
bool cumulativeLaw(const Ordered& o, double listedValues, SideLaw& law) {
  const Settled first = o.settle(o.a), last = o.settle(o.b);
  if (first.fault || last.fault || !(last.casualties >= first.casualties)) return false;
  if (static_cast<double>(last.casualties) - static_cast<double>(first.casualties) + 1 <= listedValues) return false;
  const auto from = [o](int64_t pos) { return pos > o.b ? 0.0 : o.massFrom(pos); };
  const double total = from(o.a);
  if (!(total > 0)) return false;
  // The ends of the range may be out of the draws' reach: the least and
  // greatest casualties are those of the first and last positions with mass.
  int64_t lo = o.a, hi = o.b;
  while (lo < hi) {
    const int64_t mid = lo + (hi - lo) / 2;
    if (total - from(mid + 1) > 0)
      hi = mid;
    else
      lo = mid + 1;
  }
  const Settled least = o.settle(lo);
  lo = o.a, hi = o.b;
  while (lo < hi) {
    const int64_t mid = hi - (hi - lo) / 2;
    if (from(mid) > 0)
      lo = mid;
    else
      hi = mid - 1;
  }
  const Settled greatest = o.settle(lo);
  law.lowest = least.casualties;
  law.highest = greatest.casualties;
  law.massBelow = [o, from, total](double c) { return total - from(firstReaching(o, c)); };
  // The same outcome as the first point whose cumulative reaches the share.
  for (std::size_t i = 0; i < kPercentiles.size(); ++i) {
    const double target = kPercentiles[i] * total * (1 - 1e-12);
    lo = o.a, hi = o.b;
    while (lo < hi) {
      const int64_t mid = lo + (hi - lo) / 2;
      if (total - from(mid + 1) >= target)
        hi = mid;
      else
        lo = mid + 1;
    }
    const Settled at = o.settle(lo);
    law.casualtiesAt[i] = at.casualties;
    law.remainingAt[i] = at.remaining;
  }
  // Y = casualties - lowest, in steps of h whole men: E[Y] is h times the
  // sum over t >= 1 of P(Y >= t h), E[Y^2] h^2 times that of (2t - 1)
  // P(Y >= t h). h is one man wherever the range can be counted in men (up
  // to 2^40 of them); beyond (forces of 1E13 and more) it is the range's
  // 2^-40th part, and the sums are then within one step of the exact ones.
  const double c0 = least.casualties;
  const double range = static_cast<double>(greatest.casualties) - c0;
  const double h = range > 0x1p40 ? std::ceil(range / 0x1p40) : 1.0;
  const auto n = static_cast<int64_t>(range / h);
  double sum1 = 0, sum2 = 0;
  sumSmooth(
      1, n,
      [&](int64_t t) {
        const double share = from(firstReaching(o, c0 + h * static_cast<double>(t))) / total;
        return std::pair<double, double>{share, static_cast<double>(2 * t - 1) * share};
      },
      sum1, sum2);
  law.mean = c0 + h * sum1;
  law.variance = std::max(0.0, h * h * (sum2 - sum1 * sum1));
  return true;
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
  double squares = 0;
  for (const LawPoint& p : law.points) squares += p.probability * (p.casualties - law.mean) * (p.casualties - law.mean);
  law.variance = squares / total;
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

CasualtyLaw distantLaw(const ExchangeWork& w, double listedValues) {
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
  // In the order of the draws from the top, so that the losses never fall.
  Ordered ordered;
  ordered.settle = [w, attacker, target, shooters](int64_t j) {
    ExchangeWork v = w;
    distantChance(v, drawValue(kGrid - 1 - j));
    return settleFor(target.strength, target.fighting, shooters.fighting, v.side(attacker).attackPercent);
  };
  ordered.massFrom = [](int64_t j) { return static_cast<double>(kGrid - j) / static_cast<double>(kGrid); };
  ordered.a = 0;
  ordered.b = kGrid - 1;
  if (shooters.fighting > 0 && cumulativeLaw(ordered, listedValues, side)) {
    law.sides[attacker] = certain(w, attacker);
    return law;
  }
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

CasualtyLaw closeLaw(const ExchangeWork& w, double listedValues) {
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
    auto leastWorking = [finalPercent](float q) {
      float y = q * 10.0f;
      if (std::isfinite(y) && std::fabs(y) < 1e37f) {
        for (int i = 0; i < 8 && finalPercent(y) >= q; ++i)
          y = std::nextafter(y, -std::numeric_limits<float>::infinity());
        for (int i = 0; i < 16 && finalPercent(y) < q; ++i)
          y = std::nextafter(y, std::numeric_limits<float>::infinity());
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
    auto atLeast = [p, leastWorking](float q) {
      const long double y = leastWorking(q);
      const long double d = std::ceil((y - static_cast<long double>(p)) * static_cast<long double>(kGrid) / 10.0L);
      const int64_t dd = static_cast<int64_t>(std::clamp<long double>(d, -4.0L * kGrid, 4.0L * kGrid));
      return static_cast<double>(pairsAtLeast(dd)) / (static_cast<double>(kGrid) * static_cast<double>(kGrid));
    };
    const SideWork own = w.side(s), opponent = w.side(o);
    Ordered ordered;
    ordered.settle = [own, opponent](int64_t order) {
      return settleFor(own.strength, own.fighting, opponent.fighting, floatOf(order));
    };
    ordered.massFrom = [atLeast](int64_t order) { return atLeast(floatOf(order)); };
    ordered.a = orderOf(lo);
    ordered.b = orderOf(hi);
    if (opponent.fighting > 0 && cumulativeLaw(ordered, listedValues, law.sides[s])) continue;
    law.sides[s] = lawOf(w, s, lo, hi, atLeast);
  }
  return law;
}

}  // namespace

double SideLaw::probabilityOf(float casualties) const {
  if (!listed()) {
    const double c = casualties;
    return massBelow(std::nextafter(c, std::numeric_limits<double>::infinity())) - massBelow(c);
  }
  double sum = 0;
  for (const LawPoint& p : points)
    if (p.casualties == casualties) sum += p.probability;
  return sum;
}

double SideLaw::probabilityBelow(float casualties) const {
  if (!listed()) return massBelow(casualties);
  double sum = 0;
  for (const LawPoint& p : points)
    if (p.casualties < casualties) sum += p.probability;
  return sum;
}

double SideLaw::total() const {
  if (!listed()) return massBelow(std::numeric_limits<double>::infinity());
  double sum = 0;
  for (const LawPoint& p : points) sum += p.probability;
  return sum;
}

std::vector<LawBar> SideLaw::bars(int room) const {
  room = std::max(1, room);
  std::vector<LawBar> out;
  if (!listed()) {
    // Whole men from the least to the greatest, in bars of equal width.
    const double lo = lowest, hi = highest;
    const double perBar = std::max(1.0, std::ceil((hi - lo + 1) / room));
    for (double from = lo; from <= hi; from += perBar) {
      const double to = std::min(hi, from + perBar - 1);
      out.push_back({static_cast<float>(from), static_cast<float>(to), massBelow(to + 1) - massBelow(from)});
    }
    return out;
  }
  // Each value once (a value may come with two remainders).
  std::vector<std::pair<float, double>> values;
  for (const LawPoint& p : points) {
    if (!values.empty() && values.back().first == p.casualties)
      values.back().second += p.probability;
    else
      values.push_back({p.casualties, p.probability});
  }
  const std::size_t perBar = (values.size() + static_cast<std::size_t>(room) - 1) / static_cast<std::size_t>(room);
  for (std::size_t i = 0; i < values.size(); i += std::max<std::size_t>(1, perBar)) {
    const std::size_t end = std::min(values.size(), i + std::max<std::size_t>(1, perBar));
    double p = 0;
    for (std::size_t j = i; j < end; ++j) p += values[j].second;
    out.push_back({values[i].first, values[end - 1].first, p});
  }
  return out;
}

CasualtyLaw exactNextExchange(const ExchangeWork& before, const ExchangeAnswers& given, double listedValues) {
  const ExchangeAnswers answers = withDefaults(given);
  ExchangeWork w = before;
  CasualtyLaw law;
  law.kind = answers.kind;
  // Everything up to the draws is certain: a fault there is a certain fault.
  try {
    fightUpToTheDraws(w, answers);
  } catch (const Fault& fault) {
    law.faultProbability = 1;
    law.faultKind = fault.kind();
    for (int s = 1; s <= 2; ++s) law.sides[s].faultProbability = 1;
    return law;
  }
  law = answers.kind == ExchangeKind::Distant ? distantLaw(w, listedValues) : closeLaw(w, listedValues);
  law.faultProbability = 1 - (1 - law.sides[1].faultProbability) * (1 - law.sides[2].faultProbability);
  // Both sides on one footing: an outcome is one the exchange reaches
  // without a fault on either side. The two sides' losses come from draws of
  // their own (or one side's are certain), so each side's chances are its
  // own times the other's share without a fault; its percentiles, mean and
  // variance, taken over its outcomes, stay as they are.
  std::array<double, 3> keep{1, 1 - law.sides[2].faultProbability, 1 - law.sides[1].faultProbability};
  for (int s = 1; s <= 2; ++s) {
    SideLaw& side = law.sides[s];
    side.faultProbability = law.faultProbability;
    if (keep[s] < 1) {
      for (LawPoint& p : side.points) p.probability *= keep[s];
      if (!side.listed()) side.massBelow = [below = side.massBelow, k = keep[s]](double c) { return k * below(c); };
    }
    if (side.listed()) finish(side);
  }
  return law;
}

}  // namespace tarnwick
