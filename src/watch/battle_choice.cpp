/*
 * Finds the journals in a folder that a program holds locked for writing and settles which one to
 * watch. Each turn of the loop in chooseBattle reads the folder afresh, returns at once if exactly
 * one battle is found, and otherwise draws the list and sleeps until a folder change, a key, a
 * signal or the timeout. Nothing is kept between turns but the inotify descriptor, so a battle
 * that ends drops out at the next look.
 */
#include "watch/battle_choice.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>

#include <algorithm>
#include <variant>

#include "journal/journal_folder.h"
#include "journal/journal_reader.h"
#include "journal/shown_text.h"
#include "system/file_descriptor.h"
#include "system/signals.h"
#include "watch/followed_battle.h"
#include "watch/followed_file.h"
#include "watch/watch_status.h"
#include "watch/watch_terminal.h"

namespace tarnwick {

namespace {

// Battles offered to pick from: one key each.
constexpr std::size_t kMostShown = 9;
// How often the folder is looked at again: a program taking a journal's
// lock makes no file notification, and the keys written to the journals are
// not waited on (each look reads the battles through).
constexpr int kIdleMilliseconds = 1000;

// Stops one cell short of the width (79 characters on 80 columns), so the cursor never wraps or
// scrolls. Bytes outside printable ASCII become '?'.
void writeAt(Screen& screen, int row, const std::string& text) {
  screen.setCursor(row, 1);
  for (std::size_t c = 0; c < text.size() && static_cast<int>(c) + 1 < screen.width(); ++c) {
    const char ch = text[c];
    screen.put(ch >= 32 && ch < 127 ? ch : '?');
  }
}

}  // namespace

std::vector<FoughtBattle> battlesBeingFought(const std::string& folder, const WatchedProgram& program) {
  std::vector<FoughtBattle> out;
  std::vector<JournalEntry> entries;
  if (!listJournals(folder, entries)) return out;
  const std::vector<std::string> held = flockedForWriting();
  for (const JournalEntry& e : entries) {
    if (out.size() == kMostShown) break;
    // O_NONBLOCK keeps a FIFO without a writer from hanging the open; the S_ISREG test then passes
    // over it. Testing the open descriptor, not the path, ties the checks and the parse to one
    // file even if the name is replaced meanwhile.
    FileDescriptor fd(::open(e.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat st;
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (std::find(held.begin(), held.end(), lockedName(st.st_dev, st.st_ino)) == held.end()) continue;
    if (endsFinished(fd.get(), static_cast<uint64_t>(st.st_size))) continue;
    JournalReading reading = parseJournalFile(fd.get(), e.path, program.version);
    const auto* contents = std::get_if<JournalContents>(&reading.result);
    if (contents == nullptr) continue;
    out.push_back(FoughtBattle{e.path, program.describe(*contents)});
  }
  return out;
}

Screen choiceScreen(const std::vector<FoughtBattle>& battles, const std::string& folder, int width) {
  Screen screen(width);
  if (battles.empty()) {
    writeAt(screen, 2, "No battle is being fought in");
    writeAt(screen, 3, printable(folder));
    writeAt(screen, 5, "The watch begins when one starts.");
    return screen;
  }
  writeAt(screen, 2, "Battles being fought:");
  for (std::size_t i = 0; i < battles.size(); ++i)
    writeAt(screen, 4 + static_cast<int>(i), std::to_string(i + 1) + ") " + battles[i].text);
  // With three battles the list fills rows 4 to 6 and this line, on row 8, reads "Strike 1-3 to
  // watch one."
  writeAt(screen, 5 + static_cast<int>(battles.size()),
          "Strike 1" + (battles.size() > 1 ? "-" + std::to_string(battles.size()) : std::string()) + " to watch one.");
  return screen;
}

std::string chooseBattle(WatchTerminal& terminal, const std::string& folder, const WatchedProgram& program, int width) {
  FileDescriptor notify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  // Set before the first look, so that a journal created between a look and the poll still wakes
  // the poll.
  if (notify.valid())
    ::inotify_add_watch(notify.get(), folder.c_str(), IN_CREATE | IN_CLOSE_WRITE | IN_DELETE | IN_MOVED_TO);
  for (;;) {
    std::vector<FoughtBattle> battles = battlesBeingFought(folder, program);
    if (battles.size() == 1) return battles[0].path;
    const std::string state = battles.empty() ? "waiting for a battle; q leaves" : "pick a battle; q leaves";
    terminal.show(choiceScreen(battles, folder, width), statusLine("the battles here", state, width));
    pollfd fds[3] = {{notify.get(), POLLIN, 0}, {terminal.input(), POLLIN, 0}, {signalWakeDescriptor(), POLLIN, 0}};
    if (::poll(fds, 3, kIdleMilliseconds) > 0 && fds[0].revents != 0) {
      char events[4096];
      // Empties the queue, or the next poll would return at once for old events. What they say is
      // not needed, since the folder is read again anyway.
      while (::read(notify.get(), events, sizeof events) > 0) {
      }
    }
    for (const std::string& key : terminal.takeKeys()) {
      // Digits count against the list just drawn, which is not read again before this point. With
      // two battles '2' gives index 1, while '3' only shows the help.
      if (key.size() == 1 && key[0] >= '1' && static_cast<std::size_t>(key[0] - '0') <= battles.size())
        return battles[static_cast<std::size_t>(key[0] - '1')].path;
      terminal.showHelp("a digit picks a battle; q leaves");
    }
  }
}

}  // namespace tarnwick
