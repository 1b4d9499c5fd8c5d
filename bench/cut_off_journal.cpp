/*
 * Plays one long scripted battle through a PtySession, kills the program and measures the journal
 * it leaves. The name of side 1 serves as padding that brings the run up to the requested number
 * of keys. The journal is copied and counted only after the program has been reaped, when it can
 * no longer write to it. restoreJournal relies on the path and keptCopy that cutOffBattle fills
 * in.
 */
#include "cut_off_journal.h"

#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "battle_script.h"
#include "pty_session.h"

namespace tarnwick::bench {

namespace {

constexpr milliseconds kEndLimit{10000};
// As in the benchmark's battle: neither force is wiped out in its exchanges.
constexpr const char* kForceSize = "1000000";

// The one journal in a folder that held none before the run.
std::string onlyJournalIn(const std::string& folder) {
  std::string found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".journal") continue;
    if (!found.empty()) throw std::runtime_error("more than one journal in " + folder);
    found = entry.path().string();
  }
  if (found.empty()) throw std::runtime_error("the cut-off battle left no journal in " + folder);
  return found;
}

}  // namespace

CutOffJournal cutOffBattle(const std::vector<std::string>& command, const std::string& term,
                           const std::string& directory, const std::string& journalFolder, int keys, int exchanges,
                           const Evening& evening) {
  CutOffJournal journal;
  PtySession session(command, term, directory, 24, 80, evening.preload);
  reachFirstName(session, evening.record);
  // Every key sent is one byte. The first exchange takes at least five
  // keys, every later one at least six; the name takes the rest.
  const long nameKeys = static_cast<long>(keys) - static_cast<long>(session.bytesSent()) - (6L * exchanges - 1);
  NameEntry name(session);
  // With 5000 keys wanted, 2 bytes sent and 100 exchanges, the name gets 5000 - 2 - 599 = 4399
  // keys. An erase uses up a turn of the loop because it is a key too. A result of zero or less
  // types nothing.
  for (long i = 0; i < nameKeys; ++i) {
    if (name.length() == kEntryLimit)
      name.erase();
    else
      name.type(static_cast<char>('a' + i % 26));
  }
  if (name.length() > 0) name.erase();
  journal.nameKeys = static_cast<std::size_t>(session.bytesSent()) - 2;  // after the title key and "n"
  setUpSides(session, kForceSize);
  if (evening.record)
    fightRecordedBattles(session, exchanges, kForceSize, evening.undoPairs, evening.viewSessions);
  else
    fightBattle(session, exchanges, nullptr);
  session.drain(milliseconds(100));
  // Copied before the kill, because finish still feeds late output to the same screen.
  journal.screen = session.screen().cells();
  kill(session.pid(), SIGKILL);
  ChildEnd end = session.finish(kEndLimit);
  // A program that ended by itself before the kill shows a different wait status, and its journal
  // would not be a cut-off one.
  if (!WIFSIGNALED(end.status) || WTERMSIG(end.status) != SIGKILL)
    throw std::runtime_error("the battle to cut off ended with wait status " + std::to_string(end.status));

  journal.path = onlyJournalIn(journalFolder);
  // The extension differs from .journal, so onlyJournalIn passes over the copy.
  journal.keptCopy = journalFolder + "/cut-off.kept";
  std::filesystem::copy_file(journal.path, journal.keptCopy);
  journal.keys = recordsInJournal(journal.path, "key");
  journal.undos = recordsInJournal(journal.path, "undo");
  journal.views = recordsInJournal(journal.path, "view");
  journal.lines = linesIn(journal.path);
  journal.bytes = std::filesystem::file_size(journal.path);
  // Extra keys are accepted, since the keys reckoned per exchange are minimums.
  if (journal.keys < static_cast<std::size_t>(keys))
    throw std::runtime_error("the cut-off journal holds " + std::to_string(journal.keys) + " keys, not " +
                             std::to_string(keys));
  return journal;
}

void restoreJournal(const CutOffJournal& journal) {
  std::filesystem::copy_file(journal.keptCopy, journal.path, std::filesystem::copy_options::overwrite_existing);
}

// A last line without a newline still counts: "a\nb" gives 2, "a\n" gives 1 and an empty file 0.
std::size_t linesIn(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::size_t lines = 0;
  std::string line;
  while (std::getline(in, line)) ++lines;
  return lines;
}

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The kind must be the whole line or be followed by a space, so "key" counts "key 97" but not
// "keys 97".
std::size_t recordsInJournal(const std::string& path, const std::string& kind) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::size_t count = 0;
  std::string line;
  while (std::getline(in, line))
    if (line == kind || line.rfind(kind + " ", 0) == 0) ++count;
  return count;
}

}  // namespace tarnwick::bench
