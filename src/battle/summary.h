#pragma once

#include "battle/battle_state.h"

namespace tarnwick {

// The summary's arithmetic: each side's casualties from the opponent's
// troops engaged and percent, bounded, taken off and rounded down.
void settleCasualties(ExchangeWork& w);
// Its parts for one side: the losses the opponent's engaged troops and
// percent cause, unbounded; then bounded, taken off and rounded down.
float lossesFrom(float opponentFighting, float opponentPercent);
struct SideLosses {
  float casualties;  // as shown
  float remaining;
};
SideLosses takeLosses(float strength, float fighting, float losses);
}  // namespace tarnwick
