// The exchange as the referee plays it: its questions, its working figures
// and its summary on the screen. Each runs the rules' arithmetic on the
// battle's own state (BattleState is the figures the arithmetic takes), so
// the state at every question is what resolveExchange would make of it.
#pragma once

#include <string_view>

#include "battle/exchange_answers.h"

namespace tarnwick {
struct Battle;

// A missile exchange: one side shoots, the other's percentage is 0.
void distantAttack(Battle& b);

// A close exchange: computeFrontage, classifyMatchup, applyArmourAndChance.
void subMelee(Battle& b);
// Counts the sub-melee, works out columns, troops engaged and base percents,
// and shows the working figures.
void computeFrontage(Battle& b);
// Prints the opening lines and the matchup, sets the roles of a mixed
// matchup and runs its question block.
void classifyMatchup(Battle& b);
// Prints the prompt as a line and reads keys until "1", "2", "N"/"n" or (when
// acceptBoth) "B"/"b" arrives; other keys are ignored silently.
SideAnswer askModifier(Battle& b, std::string_view prompt, bool acceptBoth);
// The question blocks, asked one question at a time; each answer changes the
// percents as far as the block goes before its next question.
void askMountedVersusMounted(Battle& b);
void askMountedVersusInfantry(Battle& b);
void askInfantryVersusInfantry(Battle& b);
// Armour, the four draws and the division by 10.
void applyArmourAndChance(Battle& b);

// Clears the screen, shows the exchange's table, takes the casualties off
// and, with a record wanted, prints the exchange line.
void showSummary(Battle& b);

}  // namespace tarnwick
