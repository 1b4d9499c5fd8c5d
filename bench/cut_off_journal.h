// A battle cut off by SIGKILL after many keys, and its journal kept as the
// kill left it, so that every resume starts from the same journal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarnwick::bench {

struct CutOffJournal {
  std::string path;          // where the program wrote it
  std::string keptCopy;      // as the kill left it
  std::size_t keys = 0;      // key records in it
  std::size_t undos = 0;     // undo records in it
  std::size_t views = 0;     // view records in it (the outlook opened)
  std::size_t nameKeys = 0;  // of those, typed into the name of side 1 (Esc included)
  std::size_t lines = 0;     // lines in it
  std::uintmax_t bytes = 0;  // its size
  std::vector<char> screen;  // the screen the battle was cut off at
};

// Runs `command` (the program with --journal-dir `journalFolder`, a folder
// that holds no journal) on a pseudo-terminal in `directory`: types
// characters into the name of side 1 (erased with Esc every 250), as many as
// it takes for the whole run to send at least `keys` keys, sets up the sides,
// fights `exchanges` exchanges (one in three close), kills the program with
// SIGKILL at the last end question and keeps a copy of the journal beside
// it. Throws when the journal holds fewer than `keys` keys. With `record`
// the record is asked for (the command names where it goes) and the
// exchanges are fought as fightRecordedBattles does, battle after battle,
// `undoPairs` of them with their last answer taken back and given back and
// `viewSessions` of them with the outlook opened and closed at their end.
// `preload` is preloaded into the program (see instant_pauses.cpp).
struct Evening {
  bool record = false;
  int undoPairs = 0;
  int viewSessions = 0;
  std::string preload;
};
CutOffJournal cutOffBattle(const std::vector<std::string>& command, const std::string& term,
                           const std::string& directory, const std::string& journalFolder, int keys, int exchanges,
                           const Evening& evening = {});

// Puts the journal back as the kill left it: a resume appends to it.
void restoreJournal(const CutOffJournal& journal);

// The number of records of a kind ("key", "undo") in a journal file.
std::size_t recordsInJournal(const std::string& path, const std::string& kind);
// The number of lines in a file.
std::size_t linesIn(const std::string& path);
// A whole file's bytes.
std::string fileText(const std::string& path);

}  // namespace tarnwick::bench
