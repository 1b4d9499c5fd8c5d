// What standard error says after a printer fault: where the record was
// going, and how to go on with the battle.
#pragma once

#include <optional>
#include <string>

#include "program/journal_set_up.h"

namespace tarnwick {

// Lines for stderr, each ending in "\n". `defaultFolder` is the journal
// folder a plain --resume searches; a journal elsewhere is named by its folder.
std::string printerFaultHint(const JournalSetUp& journal, const std::optional<std::string>& defaultFolder);

// A word for /bin/sh: as it is when that is safe, else in single quotes.
std::string shellWord(const std::string& text);

}  // namespace tarnwick
