// Delivery across cuts, for the tests and the fuzz target that cut a
// battle anywhere and resume it: keys that arrive in bursts (journaled
// ahead of the program), a destination in memory that notes the journal's
// size at each write, the program put together as main does it, and paper
// read with its withdrawal lines applied.
#pragma once

#include <sys/stat.h>

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "battle/battle.h"
#include "battle/battle_driver.h"
#include "battle/battle_record.h"
#include "journal/journal_contents.h"
#include "journal/journal_writer.h"
#include "printer/printer.h"
#include "program/undoable_battle.h"
#include "replay/journaled_clock.h"
#include "replay/journaled_printer.h"
#include "replay/journaled_terminal.h"
#include "replay/undoable_terminal.h"
#include "support/fake_terminal.h"
#include "support/random_battle.h"

namespace tarnwick::testing {

using Keys = std::vector<std::string>;

// Keys arrive in bursts: the whole burst is decoded (and journaled) when
// the program asks for its first key, and handed out one by one after.
class BurstBackend : public TerminalBackend {
 public:
  BurstBackend(Clock& clock, std::vector<Keys> bursts) : clock_(clock), bursts_(bursts.begin(), bursts.end()) {}
  std::string pollKey() override {
    if (pending_.empty() && !bursts_.empty()) {
      for (const std::string& k : bursts_.front()) {
        logKey(k);
        pending_.push_back(k);
      }
      bursts_.pop_front();
    }
    if (pending_.empty()) return "";
    std::string k = pending_.front();
    pending_.pop_front();
    return k;
  }
  std::string waitKey() override {
    std::string k = pollKey();
    if (k.empty()) throw KeysExhausted{};
    return k;
  }
  void show(const Screen&, Caret) override {}
  void pause(double seconds) override { clock_.sleepUntil(clock_.now() + seconds); }
  void bell() override {}

 private:
  Clock& clock_;
  std::deque<Keys> bursts_;
  std::deque<std::string> pending_;
};

// A destination in memory, a file (cut back, read back) or paper, that
// notes each write with the journal's size at the time.
class TracedDevice : public BufferPrinterDevice {
 public:
  struct Write {
    uint64_t journalSize;
    std::string after;  // what the destination holds once it is made
  };
  TracedDevice(bool file, std::string initial, std::string journalPath = "") : journalPath_(std::move(journalPath)) {
    cuttable = file;
    bytes = std::move(initial);
  }
  void send(char c) override {
    BufferPrinterDevice::send(c);
    trace();
  }
  bool cutBackOver(uint64_t end, std::string_view tail, uint64_t dev, uint64_t ino) override {
    size_t before = bytes.size();
    bool cut = BufferPrinterDevice::cutBackOver(end, tail, dev, ino);
    if (bytes.size() != before) trace();
    return cut;
  }
  std::vector<Write> writes;

 private:
  void trace() {
    if (journalPath_.empty()) return;
    struct stat st;
    writes.push_back({::stat(journalPath_.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0, bytes});
  }
  std::string journalPath_;
};

struct Outcome {
  Keys standing;
  bool ended = false;
};

// The program as main puts it together, on `device`; a resume when `resumed`.
inline Outcome play(PrinterDevice& device, JournalWriter* writer, const JournalContents* resumed,
                    std::vector<Keys> bursts, size_t readingsBefore, PrinterDevice* leaving = nullptr) {
  SteppingClock clock(23, readingsBefore);
  BurstBackend backend(clock, std::move(bursts));
  Keys replayed = resumed ? resumed->keys : Keys{};
  std::vector<DeliveryEvent> facts = resumed ? resumed->deliveries : std::vector<DeliveryEvent>{};
  JournaledPrinterDevice record(device, writer, std::move(facts), !replayed.empty(), recordLineName);
  if (leaving) record.takeOverFrom(*leaving, false, "new");
  JournaledClock journaledClock(clock, writer, resumed ? resumed->times : std::vector<TimeOfDay>{});
  JournaledTerminal terminal(backend, writer, replayed, &record);
  UndoableTerminal undoable(terminal, &record);
  UndoableBattle battle(undoable, journaledClock, record);
  Outcome run;
  try {
    battle.play();
    run.ended = true;
  } catch (const KeysExhausted&) {
  }
  // As main ends a run: a replay that its own keys ended delivers too.
  terminal.endReplay();
  // As at the end of a battle: the record ends with only what stands.
  record.close();
  if (run.ended && writer) writer->finished();
  run.standing = undoable.standingKeys();
  return run;
}

// The record of `keys` given on the plain driver, nothing taken back.
inline std::string recordOf(const Keys& keys) {
  SteppingClock clock(23);
  FakeBackend backend(&clock);
  for (const std::string& k : keys) backend.press(k);
  BufferPrinterDevice device;
  BattleState state;
  Console console(backend, clock, 80);
  Printer printer(device);
  RandomGenerator random;
  Battle battle{state, console, printer, random, clock};
  try {
    startBattle(battle);
  } catch (const KeysExhausted&) {
  }
  return device.bytes;
}

inline std::string wordsOf(const std::string& line) {
  const size_t first = line.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return line.substr(first, line.find_last_not_of(' ') + 1 - first);
}

// A line's name as a withdrawal gives it: the battle's, or for a part of a
// line that has none yet, its words.
inline std::string nameInAWithdrawal(const std::string& line) {
  std::string name = recordLineName(line);
  return name.empty() ? wordsOf(line) : name;
}

// Paper as a reader sees it, a line at a time: a carriage return within a
// line prints what follows over what is there, which reads only where each
// column takes one character (or a blank and a character). nullopt when
// two characters were printed over each other.
inline std::optional<std::vector<std::string>> linesOnPaper(const std::string& paper) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < paper.size()) {
    size_t end = paper.find('\n', from);
    std::string raw = paper.substr(from, end == std::string::npos ? std::string::npos : end - from);
    from = end == std::string::npos ? paper.size() : end + 1;
    std::string line;
    size_t column = 0;
    for (char c : raw) {
      if (c == '\r') {
        column = 0;
        continue;
      }
      if (column == line.size()) {
        line.push_back(c);
      } else if (line[column] == ' ') {
        line[column] = c;
      } else if (c != ' ' && c != line[column]) {
        return std::nullopt;
      }
      ++column;
    }
    lines.push_back(line);
  }
  return lines;
}

// Paper as it reads with its withdrawal lines applied: each takes away the
// lines it names, which must be the last ones before it. The last of them
// may be a part of a line, named by as much of it as a cut may have let
// out: the paper may lack that last character, and a part of one character
// may be missing altogether. An empty line is where a cut fell between two
// lines (the record has none) and is passed over. nullopt when a
// withdrawal line names what is not there, or characters overprint.
inline std::optional<std::string> applyWithdrawals(const std::string& paper) {
  const std::string kWithdrawn = "Withdrawn: ";
  std::optional<std::vector<std::string>> lines = linesOnPaper(paper);
  if (!lines) return std::nullopt;
  std::vector<std::string> kept;
  for (const std::string& line : *lines) {
    if (line.empty()) continue;
    if (line.rfind(kWithdrawn, 0) != 0) {
      kept.push_back(line);
      continue;
    }
    std::string names = line.substr(kWithdrawn.size());
    if (names.rfind("the last ", 0) == 0) {
      size_t count = std::stoul(names.substr(9));
      if (count > kept.size()) return std::nullopt;
      kept.resize(kept.size() - count);
      continue;
    }
    std::vector<std::string> given;
    for (size_t from = 0;;) {
      size_t comma = names.find(", ", from);
      given.push_back(names.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
      if (comma == std::string::npos) break;
      from = comma + 2;
    }
    for (size_t i = given.size(); i-- > 0;) {
      const std::string& g = given[i];
      const bool last = i + 1 == given.size();
      const std::string line = kept.empty() ? std::string() : kept.back();
      std::string shorter = g.substr(0, g.size() - 1);
      while (!shorter.empty() && shorter.back() == ' ') shorter.pop_back();
      const bool named = recordLineName(line) == g || nameInAWithdrawal(line) == g;
      const bool lacksItsLast = last && wordsOf(line) == shorter;
      if (!kept.empty() && (named || (last && wordsOf(line) == g) || lacksItsLast)) {
        kept.pop_back();
      } else if (!(last && g.size() == 1)) {
        return std::nullopt;
      }
    }
  }
  std::string out;
  for (const std::string& line : kept) out += line + "\r\n";
  // The last line as printed, ended or not.
  if (!paper.empty() && paper.back() != '\n' && !out.empty()) out.resize(out.size() - 2);
  return out;
}

}  // namespace tarnwick::testing
