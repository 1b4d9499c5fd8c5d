// The matchup of a close exchange: which pairing of troop types meets, the
// roles of a mixed pairing, its question block and the questions' texts.
#pragma once

#include <cstdint>
#include <optional>

#include "battle/battle_state.h"
#include "battle/exchange_answers.h"

namespace tarnwick {

enum class Matchup : uint8_t { MountedVersusMounted, MountedVersusInfantry, InfantryVersusInfantry, None };
Matchup matchupOf(const ExchangeWork& work);
// The roles of a mounted side against an infantry side, from the type letters.
void setRoles(ExchangeWork& w);
// The matchup's roles and block: the whole of it between frontage and armour,
// run from the percents as the frontage left them up to the first question
// the answers leave open (which it returns).
std::optional<Question> closeBlock(ExchangeWork& w, const CloseAnswers& answers);

// A question as the matchup asks it: its line and the answers it takes
// ("1", "2", "N", and "B" where acceptsBoth; anyKey: the first key).
struct QuestionText {
  const char* prompt;
  bool acceptsBoth;
  bool anyKey;
};
QuestionText questionText(Matchup matchup, Question question);

}  // namespace tarnwick
