#pragma once

#include <optional>
#include <string_view>

#include "battle/exchange.h"
#include "battle/exchange_answers.h"

namespace tarnwick {
struct Battle;

// The sides an answer to a modifier question names.
enum class Named { Side1, Side2, Both, Neither };
SideAnswer answerOf(Named named);

// Prints the prompt as a line and reads keys until "1", "2", "N"/"n" or (when
// acceptBoth) "B"/"b" arrives; other keys are ignored silently.
Named askModifier(Battle& b, std::string_view prompt, bool acceptBoth);

// A question block's arithmetic, run from the percents as the frontage left
// them up to the first question the answers leave open (which it returns).
using QuestionBlock = std::optional<Question> (*)(ExchangeWork&, const CloseAnswers&);
std::optional<Question> mountedVersusMounted(ExchangeWork& w, const CloseAnswers& answers);
// The roles of a mounted side against an infantry side, from the type letters.
void setRoles(ExchangeWork& w);
// The matchup's roles and block: the whole of it between frontage and armour.
std::optional<Question> closeBlock(ExchangeWork& w, const CloseAnswers& answers);

// Asks the block's questions one by one, each answer changing the percents
// as far as the block goes before its next question.
void askBlock(Battle& b, Matchup matchup, QuestionBlock block);

// Prints the opening lines and the matchup, sets the roles of a mixed
// matchup and runs its question block.
void classifyMatchup(Battle& b);
void askMountedVersusMounted(Battle& b);
}  // namespace tarnwick
