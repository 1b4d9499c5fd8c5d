#pragma once

#include <string_view>

namespace tarnwick {
struct Battle;

// The sides an answer to a modifier question names.
enum class Named { Side1, Side2, Both, Neither };

// Prints the prompt as a line and reads keys until "1", "2", "N"/"n" or (when
// acceptBoth) "B"/"b" arrives; other keys are ignored silently.
Named askModifier(Battle& b, std::string_view prompt, bool acceptBoth);
bool names(Named answer, int side);

// Prints the opening lines and the matchup, sets the roles of a mixed
// matchup and runs its question block.
void classifyMatchup(Battle& b);
void askMountedVersusMounted(Battle& b);
}  // namespace tarnwick
