// The watch's own line, row 25 of its screen (which the battle never
// writes): whose battle it is, that it is a watch, and what stands.
#pragma once

#include <string>

#include "terminal/screen.h"

namespace tarnwick {

// `whose` says whose battle ("alice's battle: Rome v Carthage"); `state`,
// when not empty, what stands ("waiting for the battle to go on") and is
// shown first where the width is short.
std::string statusLine(const std::string& whose, const std::string& state, int width);

// `battle` with `status` on row 25, the caret's place unchanged. On a
// terminal of `rows` < 25 rows, which cannot show row 25, the status takes
// the lowest blank row it shows (row 1 when none is blank).
Screen withStatus(const Screen& battle, const std::string& status, int rows = Screen::kRows);

// "alice's battle", from the owner of the journal, with `sides` once named;
// "(not yours)" when the journal is another user's.
std::string whoseBattle(unsigned owner, const std::string& sides);

}  // namespace tarnwick
