#pragma once

#include <optional>

#include "battle/battle_state.h"
#include "battle/exchange_answers.h"

namespace tarnwick {
// Cavalry or wagons against infantry. Works by roles: mountedSide and
// infantrySide must be set (setRoles).
std::optional<Question> mountedVersusInfantry(ExchangeWork& w, const CloseAnswers& answers);
}  // namespace tarnwick
