// The exact law of the next exchange's casualties, from the law of the
// draws (each uniform on the generator's 2^24 values), never from the
// battle's generator.
#pragma once

#include <array>
#include <functional>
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

// Values of casualties side by side, from..to, with their probability:
// one bar of the histogram.
struct LawBar {
  float from = 0, to = 0;
  double probability = 0;
};

// Beyond this many casualty values a side's law is not listed: it answers
// from its cumulative, found by halving over the draws, so that its cost
// does not grow with the forces (a million men have 100,000 values, which no
// screen shows one by one).
inline constexpr int kListedValues = 1000;

struct SideLaw {
  // By casualties ascending (remaining descending); probabilities add up to
  // 1 - faultProbability. Equal casualties may come with two remainders
  // (the loss comes off before rounding), so a value may have two points.
  // Empty where the values are too many to list (listed() is false).
  std::vector<LawPoint> points;
  double faultProbability = 0;          // this side's losses overflow
  double mean = 0;                      // of casualties, outcomes without a fault
  double variance = 0;                  // the same
  std::array<float, 3> casualtiesAt{};  // 5th, 50th and 95th percentile
  std::array<float, 3> remainingAt{};   // strength remaining at those outcomes

  // Of casualties below a value, for a law not listed (exact: from the
  // draws' own law); points are used where it is empty.
  std::function<double(double)> massBelow;
  // The least and greatest casualties, for a law not listed.
  float lowest = 0, highest = 0;

  bool listed() const { return !massBelow; }
  // Probability of exactly these casualties (summed over remainders).
  double probabilityOf(float casualties) const;
  // Of casualties below a value.
  double probabilityBelow(float casualties) const;
  // Mass of the points: 1 - faultProbability.
  double total() const;
  // The values in at most `room` bars, each of neighbouring values; every
  // value a bar of its own where they fit.
  std::vector<LawBar> bars(int room) const;
};

inline constexpr std::array<double, 3> kPercentiles{0.05, 0.50, 0.95};

struct CasualtyLaw {
  ExchangeKind kind = ExchangeKind::Close;
  std::array<SideLaw, 3> sides;  // sides[s]: losses suffered by side s
  double faultProbability = 0;   // an Overflow or division by zero
  FaultKind faultKind = FaultKind::Overflow;
};

// Unanswered answers are taken as withDefaults gives them. A side with more
// than listedValues values is not listed (the tests list every one).
CasualtyLaw exactNextExchange(const ExchangeWork& before, const ExchangeAnswers& answers,
                              double listedValues = kListedValues);

}  // namespace tarnwick
