// How lucky the battle has been: each exchange's casualties dealt against
// their exact law, and the battle's total against the law of the sum.
#pragma once

#include <array>
#include <vector>

#include "battle/exchange_history.h"

namespace tarnwick {

// Casualties dealt by a side (suffered by its opponent).
struct SideLuck {
  float dealt = 0;
  double expected = 0;
  // Share of outcomes below the one that happened plus half of its own:
  // 50 is as expected, near 0 the worst luck, near 100 the best.
  double percentile = 50;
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

}  // namespace tarnwick
