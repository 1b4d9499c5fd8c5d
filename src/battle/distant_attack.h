#pragma once

#include <optional>

#include "battle/battle_state.h"
#include "battle/exchange_answers.h"

namespace tarnwick {

// The distant attack's arithmetic: all troops engaged and the tags; then
// the attacker's percent from the answers and the target's letters, as far
// as the answers go (returns the first question unanswered); then the draw.
void engageAllTroops(ExchangeWork& w);
std::optional<Question> distantPercent(ExchangeWork& w, const DistantAnswers& answers);
void distantChance(ExchangeWork& w, float r);
// The target's shield letter is not "S": a beep after the range answer.
bool targetUnshielded(const ExchangeWork& w);
}  // namespace tarnwick
