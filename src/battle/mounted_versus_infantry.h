#pragma once

#include <optional>

#include "battle/exchange.h"
#include "battle/exchange_answers.h"

namespace tarnwick {
struct Battle;
// Works by roles: mountedSide and infantrySide must be set.
std::optional<Question> mountedVersusInfantry(ExchangeWork& w, const CloseAnswers& answers);
void askMountedVersusInfantry(Battle& b);
}  // namespace tarnwick
