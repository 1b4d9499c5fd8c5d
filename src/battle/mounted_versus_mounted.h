#pragma once

#include <optional>

#include "battle/battle_state.h"
#include "battle/exchange_answers.h"

namespace tarnwick {
// Cavalry or wagons on both sides: long spears, the charge, order, then the
// losses, general, shields and rear that the infantry block shares.
std::optional<Question> mountedVersusMounted(ExchangeWork& w, const CloseAnswers& answers);
}  // namespace tarnwick
