// An unfinished battle as the user is shown it, in `--list` and in the offer
// at start: its journal's summary with how far the battle got.
#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "journal/journal_summary.h"
#include "program/battle_so_far.h"

namespace tarnwick {

struct UnfinishedBattle {
  JournalSummary journal;
  BattleSoFar so;  // empty unless the journal is sound
};

UnfinishedBattle describeBattle(JournalSummary journal);

// "YYYY-MM-DD HH:MM:SS", or "?" when unknown.
std::string dateAndTime(const std::tm& localTime);
std::string dateAndTime(time_t when);
std::string beganText(const UnfinishedBattle& b);

// "Scouts" for a side named so, "(not named yet)" before its name came.
std::string sideText(const UnfinishedBattle& b, int side);
// "3 exchanges", "1 exchange".
std::string exchangesText(const UnfinishedBattle& b);
// Where the battle going on sends its record: true when it prints one, and
// `text` its destination (its path, or "command CMD"); otherwise `text` is
// "none" when the record was declined, "not asked yet" before that.
bool recordText(const UnfinishedBattle& b, std::string& text);

// How `--list` shows a battle: for a person, a block of labelled lines,
// each within 40 columns but for a long path or name; for a script
// (`--tab`), one line of tab-separated fields. Both end in a line end.
std::string listedBlock(const UnfinishedBattle& b);
std::string listedLine(const UnfinishedBattle& b);

// Prints the unfinished battles of the journal folder on stdout, most recent
// first, in blocks with an empty line between them, or with `tabs` a line
// each; the exit status (1, saying why, without a folder).
int listUnfinishedBattles(const std::optional<std::string>& folder, bool tabs);

}  // namespace tarnwick
