// How far a journaled battle got: its keys replayed unseen, with the record
// thrown away, to learn what the journal alone does not say.
#pragma once

#include <array>
#include <string>

#include "journal/journal_contents.h"

namespace tarnwick {

struct BattleSoFar {
  // Of the battle going on when the journal ends (a defeat begins a new one).
  std::array<std::string, 2> sideNames;
  std::array<bool, 2> named{false, false};  // the name's entry was completed
  int exchanges = 0;                        // summaries shown
  bool recordAnswered = false;              // "Do you want a printed record?" was answered
  bool recordWanted = false;                // and answered yes
};

BattleSoFar replayBattleSoFar(const JournalContents& contents);

}  // namespace tarnwick
