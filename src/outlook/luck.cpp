#include "outlook/luck.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "outlook/casualty_law.h"

namespace tarnwick {

namespace {

// One exchange's casualties dealt, as a law over whole men (the summary
// rounds casualties down to whole numbers): P(X < c) for any c, scaled to the
// outcomes without a fault.
struct DealtLaw {
  const SideLaw* law = nullptr;
  double total = 1;
  double lowest = 0, highest = 0;  // the least and greatest values with mass

  double below(double c) const {
    if (c <= lowest) return 0;
    if (c > highest) return 1;
    return std::clamp(law->probabilityBelow(static_cast<float>(c)) / total, 0.0, 1.0);
  }
};

DealtLaw dealtLaw(const SideLaw& law) {
  DealtLaw d;
  d.law = &law;
  d.total = law.total();
  if (law.listed()) {
    d.lowest = std::numeric_limits<double>::infinity();
    d.highest = -d.lowest;
    for (const LawPoint& p : law.points) {
      if (p.probability <= 0) continue;
      d.lowest = std::min<double>(d.lowest, p.casualties);
      d.highest = std::max<double>(d.highest, p.casualties);
    }
    if (d.lowest > d.highest) d.lowest = d.highest = 0;
  } else {
    d.lowest = law.lowest;
    d.highest = law.highest;
  }
  return d;
}

// Below this share at either end the values are left out of the blocks'
// range (their mass stays, in the end blocks): thin tails would otherwise
// widen every block.
constexpr double kTail = 1e-10;

// The least whole value v with P(X < v + 1) > share, by halving over v.
double valueAtShare(const DealtLaw& d, double share) {
  double lo = d.lowest, hi = d.highest;
  while (hi - lo > 1) {
    const double mid = std::floor(lo + (hi - lo) / 2);
    if (mid <= lo || mid >= hi) break;
    if (d.below(mid + 1) > share)
      hi = mid;
    else
      lo = mid;
  }
  return d.below(lo + 1) > share ? lo : hi;
}

}  // namespace

double sumPercentile(const std::vector<const SideLaw*>& laws, double x, double blockBudget) {
  std::vector<DealtLaw> parts;
  for (const SideLaw* law : laws) {
    if (law->total() <= 0) continue;
    DealtLaw d = dealtLaw(*law);
    if (d.highest > d.lowest) {
      const double lo = valueAtShare(d, kTail), hi = valueAtShare(d, 1 - kTail);
      if (hi >= lo) d.lowest = lo, d.highest = hi;
    }
    parts.push_back(d);
  }
  if (parts.empty()) return 50;
  // Blocks of m whole men, the same m for every exchange: m is 1 (every
  // value its own block, and the sum exact) wherever the values' ranges
  // together fit the budget.
  double range = 0;
  for (const DealtLaw& d : parts) range += d.highest - d.lowest + 1;
  const double m = std::max(1.0, std::ceil(range / blockBudget));
  // The sum of the blocks' first values, and the law of the sum of the
  // blocks' indices, exchange by exchange.
  double origin = 0;
  std::vector<double> sum{1.0}, next, blocks;
  for (const DealtLaw& d : parts) {
    origin += d.lowest;
    const auto count = static_cast<std::size_t>(std::floor((d.highest - d.lowest) / m)) + 1;
    blocks.assign(count, 0.0);
    double before = 0;
    for (std::size_t j = 0; j < count; ++j) {
      const double after = j + 1 == count ? 1.0 : d.below(d.lowest + static_cast<double>(j + 1) * m);
      blocks[j] = std::max(0.0, after - before);
      before = std::max(before, after);
    }
    next.assign(sum.size() + count - 1, 0.0);
    for (std::size_t i = 0; i < sum.size(); ++i) {
      const double p = sum[i];
      if (p == 0) continue;
      double* out = next.data() + i;
      for (std::size_t j = 0; j < count; ++j) out[j] += p * blocks[j];
    }
    sum.swap(next);
  }
  // Block J of the sum stands for the sums of blocks whose indices add up to
  // J: from origin + J m on, each exchange adding (m - 1) / 2 on average
  // within its block. Its mass is taken as spread evenly over the m values
  // around that centre, each value owning the unit around it: P(S < x) +
  // P(S = x) / 2 is then the mass left of x (exact where m is 1).
  const double centre = static_cast<double>(parts.size()) * (m - 1) / 2;
  double share = 0;
  for (std::size_t J = 0; J < sum.size(); ++J) {
    const double start = origin + static_cast<double>(J) * m + centre - m / 2;
    const double part = std::clamp((x - start) / m, 0.0, 1.0);
    if (part == 0) break;
    share += sum[J] * part;
  }
  return 100 * std::clamp(share, 0.0, 1.0);
}

BattleLuck luckSoFar(const std::vector<FoughtExchange>& fought) {
  BattleLuck luck;
  std::vector<CasualtyLaw> laws;
  laws.reserve(fought.size());
  std::array<std::vector<const SideLaw*>, 3> byChance;
  std::array<double, 3> dealt{}, certain{};
  for (const FoughtExchange& f : fought) {
    laws.push_back(exactNextExchange(f.before, f.answers));
    const CasualtyLaw& law = laws.back();
    ExchangeLuck e;
    for (int s = 1; s <= 2; ++s) {
      const SideLaw& victimLaw = law.sides[opponentOf(s)];
      SideLuck& side = e.sides[s];
      side.dealt = f.outcome.casualties(opponentOf(s));
      const double total = victimLaw.total();
      side.expected = victimLaw.mean;
      const DealtLaw d = dealtLaw(victimLaw);
      side.byChance = total > 0 && d.highest > d.lowest;
      if (side.byChance) {
        side.percentile = 100 * (victimLaw.probabilityBelow(side.dealt) + victimLaw.probabilityOf(side.dealt) / 2) /
                          total;
        byChance[s].push_back(&victimLaw);
      } else {
        side.percentile = 50;
        certain[s] += d.lowest;
      }
      dealt[s] += side.dealt;
      luck.total[s].expected += side.expected;
    }
    luck.exchanges.push_back(e);
  }
  for (int s = 1; s <= 2; ++s) {
    SideLuck& total = luck.total[s];
    total.dealt = static_cast<float>(dealt[s]);
    total.byChance = !byChance[s].empty();
    if (byChance[s].size() == 1) {
      // One exchange left to chance: the total is that exchange, shifted.
      for (const ExchangeLuck& e : luck.exchanges)
        if (e.sides[s].byChance) total.percentile = e.sides[s].percentile;
    } else if (total.byChance) {
      total.percentile = sumPercentile(byChance[s], dealt[s] - certain[s]);
    }
  }
  return luck;
}

}  // namespace tarnwick
