// One run of the whole program as main puts it together, on in-memory
// devices: the keys it is given, a stepping clock, the record a buffer (cut
// back like a file, or paper), and, where a test gives one, the view that
// Ctrl-O opens. What it ends with is a ProgramOutcome that two runs can compare.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "battle/battle_record.h"
#include "battle/question.h"
#include "journal/journal_contents.h"
#include "journal/journal_writer.h"
#include "program/undoable_battle.h"
#include "replay/journaled_clock.h"
#include "replay/journaled_printer.h"
#include "replay/journaled_terminal.h"
#include "replay/undoable_terminal.h"
#include "support/fake_terminal.h"
#include "support/random_battle.h"
#include "terminal/console.h"

namespace tarnwick::testing {

using Keys = std::vector<std::string>;

inline Keys join(std::initializer_list<Keys> parts) {
  Keys out;
  for (const Keys& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

inline Keys slice(const Keys& keys, std::size_t from, std::size_t to) {
  return Keys(keys.begin() + static_cast<std::ptrdiff_t>(from), keys.begin() + static_cast<std::ptrdiff_t>(to));
}

struct ProgramOutcome {
  std::string state, screen, record;
  std::string history;  // the exchanges fought, as the outlook reads them
  uint32_t seed = 0;
  int row = 0, column = 0;
  Caret caret = Caret::Hidden;
  bool ended = false;
  std::size_t standing = 0;  // keys of the answers that stand at the end
  std::size_t rejects = 0;   // bells: two a quarter-tick apart are not told apart here
  std::size_t restored = 0;  // rebuilds that started from a checkpoint

  bool operator==(const ProgramOutcome& o) const {
    return state == o.state && screen == o.screen && record == o.record && history == o.history && seed == o.seed &&
           row == o.row && column == o.column && caret == o.caret && ended == o.ended && standing == o.standing;
  }
};

inline std::ostream& operator<<(std::ostream& os, const ProgramOutcome& o) {
  return os << "state " << o.state << "\nhistory\n"
            << o.history << "screen\n"
            << o.screen << "record\n"
            << o.record << "\nseed " << o.seed << " caret " << o.row << ',' << o.column << ' '
            << static_cast<int>(o.caret) << " ended " << o.ended << " standing " << o.standing;
}

// Notes, for every byte of the record, how many keys the program had taken.
class NotingPrinterDevice : public BufferPrinterDevice {
 public:
  NotingPrinterDevice(const FakeBackend& backend, std::size_t keys) : backend_(backend), keys_(keys) {}
  void send(char c) override {
    BufferPrinterDevice::send(c);
    keysTaken.push_back(keys_ - backend_.keys.size());
  }
  std::vector<std::size_t> keysTaken;

 private:
  const FakeBackend& backend_;
  std::size_t keys_;
};

struct ProgramRun {
  // The view Ctrl-O opens, made on the battle's console; none when empty.
  using OutlookFor = std::function<Outlook*(Console&)>;

  explicit ProgramRun(Keys keys, bool cuttable = true, std::size_t readingsBefore = 0)
      : clock(23, readingsBefore), backend(&clock), device(backend, keys.size()) {
    for (std::string& k : keys) backend.press(std::move(k));
    device.cuttable = cuttable;
  }

  // As main does: the journal's delivery facts, applied as the replay
  // reaches them.
  ProgramOutcome play(JournalWriter* writer = nullptr, const JournalContents* resumed = nullptr,
                      const OutlookFor& outlook = {}) {
    Keys replayKeys = resumed ? resumed->keys : Keys{};
    JournaledPrinterDevice record(device, writer, resumed ? resumed->deliveries : std::vector<DeliveryEvent>{},
                                  !replayKeys.empty(), recordLineName);
    JournaledClock journaledClock(clock, writer, resumed ? resumed->times : std::vector<TimeOfDay>{});
    JournaledTerminal terminal(backend, writer, replayKeys, &record);
    UndoableTerminal undoable(terminal, &record);
    UndoableBattle battle(undoable, journaledClock, record, width, checkpoints);
    if (outlook) battle.setOutlook(outlook(battle.console()));
    ProgramOutcome o;
    try {
      battle.play();
      o.ended = true;
      record.close();
      if (writer) writer->finished();
    } catch (const KeysExhausted&) {
    }
    o.state = dump(battle.state());
    std::ostringstream history;
    for (const FoughtExchange& f : battle.history().foughtSoFar())
      history << dump(f.before) << static_cast<int>(f.answers.kind) << ' ' << f.outcome.remaining(1) << ' '
              << f.outcome.remaining(2) << '\n';
    o.history = history.str();
    std::ostringstream screen;
    for (int r = 1; r <= Screen::kRows; ++r) screen << battle.console().screen().rowText(r) << '\n';
    o.screen = screen.str();
    o.record = device.bytes;
    o.seed = battle.random().seed();
    o.row = backend.caretRow;
    o.column = backend.caretColumn;
    o.caret = backend.lastCaret;
    o.standing = undoable.standing();
    o.rejects = backend.bellTimes.size();
    o.restored = battle.restored();
    return o;
  }

  bool checkpoints = true;
  int width = 80;  // the screen's

  SteppingClock clock;
  FakeBackend backend;
  NotingPrinterDevice device;
};

}  // namespace tarnwick::testing
