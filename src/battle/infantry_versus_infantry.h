/*
 * Declares the infantry block's arithmetic and the call that puts its questions to the player.
 */
#pragma once

#include <optional>

#include "battle/exchange.h"
#include "battle/exchange_answers.h"

namespace tarnwick {
struct Battle;
std::optional<Question> infantryVersusInfantry(ExchangeWork& w, const CloseAnswers& answers);
void askInfantryVersusInfantry(Battle& b);
}  // namespace tarnwick
