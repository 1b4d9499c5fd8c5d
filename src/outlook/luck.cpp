#include "outlook/luck.h"

#include <cmath>
#include <map>

#include "outlook/casualty_law.h"

namespace tarnwick {

namespace {

// A law over casualty values, summed over the remainders and scaled to the
// outcomes without a fault.
using ValueLaw = std::map<double, double>;

ValueLaw valuesOf(const SideLaw& law) {
  ValueLaw values;
  const double total = law.total();
  if (total <= 0) return values;
  for (const LawPoint& p : law.points) values[p.casualties] += p.probability / total;
  return values;
}

double percentileOf(const ValueLaw& law, double x) {
  double below = 0, at = 0;
  for (const auto& [value, probability] : law) {
    if (value < x) below += probability;
    if (value == x) at += probability;
  }
  return 100 * (below + at / 2);
}

double meanOf(const ValueLaw& law) {
  double sum = 0;
  for (const auto& [value, probability] : law) sum += value * probability;
  return sum;
}

// Beyond this many value pairs a convolution step is not worth its time:
// the total's law is then taken as normal, with the summed mean and variance.
constexpr double kExactConvolutionLimit = 4e7;

struct TotalLaw {
  ValueLaw exact;
  bool normal = false;
  double mean = 0, variance = 0;

  // A law too wide to list comes as its mean and variance: the total is
  // then taken as normal.
  void addWide(double m, double v) {
    mean += m;
    variance += v;
    normal = true;
    exact.clear();
  }

  void add(const ValueLaw& law) {
    double m = 0, v = 0;
    for (const auto& [value, probability] : law) m += value * probability;
    for (const auto& [value, probability] : law) v += (value - m) * (value - m) * probability;
    mean += m;
    variance += v;
    if (normal) return;
    if (exact.empty()) {
      exact = law;
      return;
    }
    if (static_cast<double>(exact.size()) * static_cast<double>(law.size()) > kExactConvolutionLimit) {
      normal = true;
      exact.clear();
      return;
    }
    ValueLaw sum;
    for (const auto& [a, pa] : exact)
      for (const auto& [b, pb] : law) sum[a + b] += pa * pb;
    exact = std::move(sum);
  }

  double percentile(double x) const {
    if (!normal) return percentileOf(exact, x);
    if (variance <= 0) return x < mean ? 0 : x > mean ? 100 : 50;
    // The casualties are whole numbers: the value's own half unit.
    return 100 * 0.5 * std::erfc(-(x - mean) / std::sqrt(2 * variance));
  }
};

}  // namespace

BattleLuck luckSoFar(const std::vector<FoughtExchange>& fought) {
  BattleLuck luck;
  std::array<TotalLaw, 3> totals;
  for (const FoughtExchange& f : fought) {
    const CasualtyLaw law = exactNextExchange(f.before, f.answers);
    ExchangeLuck e;
    for (int s = 1; s <= 2; ++s) {
      const int victim = opponentOf(s);
      const SideLaw& victimLaw = law.sides[victim];
      SideLuck& side = e.sides[s];
      side.dealt = f.outcome.casualties(victim);
      if (!victimLaw.listed()) {
        // From the cumulative: the percentile stays exact.
        const double total = victimLaw.total();
        side.expected = victimLaw.mean;
        side.percentile = 100 * (victimLaw.probabilityBelow(side.dealt) + victimLaw.probabilityOf(side.dealt) / 2) /
                          total;
        totals[s].addWide(victimLaw.mean, victimLaw.variance);
      } else {
        const ValueLaw values = valuesOf(victimLaw);
        side.expected = meanOf(values);
        side.percentile = percentileOf(values, side.dealt);
        totals[s].add(values);
      }
      luck.total[s].dealt += side.dealt;
    }
    luck.exchanges.push_back(e);
  }
  for (int s = 1; s <= 2; ++s) {
    luck.total[s].expected = totals[s].mean;
    luck.total[s].percentile = fought.empty() ? 50 : totals[s].percentile(luck.total[s].dealt);
  }
  return luck;
}

}  // namespace tarnwick
