// The exact law of the next exchange's casualties, from the law of the
// draws (each uniform on the generator's 2^24 values), never from the
// battle's generator.
#pragma once

#include <array>
#include <vector>

#include "battle/battle_state.h"
#include "battle/exchange.h"
#include "battle/exchange_answers.h"

namespace tarnwick {

// One outcome for a side: its casualties and strength remaining as the
// summary would show them, and their probability.
struct LawPoint {
  float casualties = 0;
  float remaining = 0;
  double probability = 0;
};

struct SideLaw {
  // By casualties ascending (remaining descending); probabilities add up to
  // 1 - faultProbability. Equal casualties may come with two remainders
  // (the loss comes off before rounding), so a value may have two points.
  std::vector<LawPoint> points;
  double faultProbability = 0;    // this side's losses overflow
  double mean = 0;                // of casualties, outcomes without a fault
  std::array<float, 3> casualtiesAt{};  // 5th, 50th and 95th percentile
  std::array<float, 3> remainingAt{};   // strength remaining at those outcomes

  // Probability of exactly these casualties (summed over remainders).
  double probabilityOf(float casualties) const;
  // Of casualties below a value.
  double probabilityBelow(float casualties) const;
  // Mass of the points: 1 - faultProbability.
  double total() const;
};

inline constexpr std::array<double, 3> kPercentiles{0.05, 0.50, 0.95};

struct CasualtyLaw {
  ExchangeKind kind = ExchangeKind::Close;
  std::array<SideLaw, 3> sides;  // sides[s]: losses suffered by side s
  double faultProbability = 0;   // an Overflow or division by zero
  FaultKind faultKind = FaultKind::Overflow;
};

// Unanswered answers are taken as withDefaults gives them.
CasualtyLaw exactNextExchange(const ExchangeWork& before, const ExchangeAnswers& answers);
CasualtyLaw exactNextExchange(const BattleState& before, const ExchangeAnswers& answers);

}  // namespace tarnwick
