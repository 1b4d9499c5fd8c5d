// How lucky the battle has been: each exchange's casualties dealt against
// their exact law, and the battle's total against the law of the sum.
#pragma once

#include <array>
#include <vector>

#include "battle/exchange_history.h"
#include "outlook/casualty_law.h"

namespace tarnwick {

// Casualties dealt by a side (suffered by its opponent).
struct SideLuck {
  float dealt = 0;
  double expected = 0;
  // Share of outcomes below the one that happened plus half of its own:
  // 50 is as expected, near 0 the worst luck, near 100 the best.
  double percentile = 50;
  // False where the casualties were certain (a side that did not shoot):
  // no luck in them, and the percentile means nothing.
  bool byChance = true;
};

struct ExchangeLuck {
  std::array<SideLuck, 3> sides;
};

struct BattleLuck {
  std::vector<ExchangeLuck> exchanges;
  // Total dealt over the battle. Its law is that of the sum of independent
  // exchanges, each with its exact law given the state it actually began
  // from: the convolution of the exchanges' laws.
  std::array<SideLuck, 3> total;
};

BattleLuck luckSoFar(const std::vector<FoughtExchange>& fought);

// 100 x (P(S < x) + P(S = x) / 2) for S the sum of independent casualties
// with these laws. The values are put in blocks of m whole men, the same m
// for every law, at most about `blockBudget` blocks in all, and the blocks'
// laws convolved: m is 1, and the figure exact, wherever the laws' ranges
// (less tails below 1e-10) add up to the budget; beyond, a block's mass is
// taken as spread evenly over its values. The error is then a matter of how
// unevenly the sum's mass lies within a block of m men, m at most a
// budget's share of the sum's whole range: far below the tenth of a point
// shown.
double sumPercentile(const std::vector<const SideLaw*>& laws, double x, double blockBudget = 16384);

}  // namespace tarnwick
