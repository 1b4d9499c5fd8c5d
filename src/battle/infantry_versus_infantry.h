/*
 * Declares the infantry block, which returns its first unanswered question, if any.
 */
#pragma once

#include <optional>

#include "battle/battle_state.h"
#include "battle/exchange_answers.h"

namespace tarnwick {
std::optional<Question> infantryVersusInfantry(ExchangeWork& w, const CloseAnswers& answers);
}  // namespace tarnwick
