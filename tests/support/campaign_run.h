// Campaign evenings for the tests: a referee at the keyboard who answers
// what the screen asks (recalling forces with Up, editing sizes, taking
// answers back), and the program as main puts it together with its
// campaign, on any backend.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "battle/battle_record.h"
#include "campaign/campaign_keeper.h"
#include "campaign/force_recall.h"
#include "journal/journal_format.h"
#include "program/undoable_battle.h"
#include "replay/journaled_clock.h"
#include "replay/journaled_printer.h"
#include "replay/journaled_terminal.h"
#include "replay/undoable_terminal.h"
#include "support/delivery_cuts.h"
#include "support/random_battle.h"
#include "terminal/keys.h"

namespace tarnwick::testing {

// Reads the question off the screen and answers it, at random but always
// with a key that moves the evening on; after `battles` battles it ends
// with E. Every key it gives is kept.
class RefereeBackend : public TerminalBackend {
 public:
  RefereeBackend(Clock& clock, unsigned seed, int battles) : clock_(clock), rng_(seed), battles_(battles) {}

  std::string pollKey() override { return ""; }
  std::string waitKey() override {
    if (planned_.empty()) plan();
    std::string k = planned_.front();
    planned_.erase(planned_.begin());
    logKey(k);
    keys.push_back(k);
    return k;
  }
  void show(const Screen& screen, Caret) override {
    rows_.clear();
    for (int r = 1; r <= Screen::kRows; ++r) rows_.push_back(screen.rowText(r));
    row_ = screen.row();
  }
  void pause(double seconds) override { clock_.sleepUntil(clock_.now() + seconds); }
  void bell() override {}

  Keys keys;
  int recalls = 0, undos = 0, edits = 0;

 private:
  bool chance(int percent) { return std::uniform_int_distribution<int>(0, 99)(rng_) < percent; }
  template <class T>
  const T& pick(const std::vector<T>& from) {
    return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(rng_)];
  }
  std::string line(int row) const { return row >= 1 && row <= static_cast<int>(rows_.size()) ? rows_[row - 1] : ""; }
  bool at(const char* text) const { return line(row_).find(text) != std::string::npos; }
  void add(const Keys& k) { planned_.insert(planned_.end(), k.begin(), k.end()); }
  void type(const std::string& text) {
    for (char c : text) planned_.emplace_back(1, c);
  }

  void plan() {
    const std::string undo(1, keys::kCtrlZ), redo(1, keys::kCtrlY);
    // A single-key question leaves the cursor on the row under it; an
    // entry, and a saved answer shown, keep it on their own row.
    const std::string above = line(row_ - 1), here = line(row_);
    auto asks = [&](const char* text) { return above.find(text) != std::string::npos; };
    // Now and then an answer taken back, and sometimes given back again.
    if (!rows_.empty() && chance(5) && keys.size() > 3) {
      ++undos;
      add({undo});
      if (chance(50)) add({redo});
      return;
    }
    if (line(23).find("Strike any key to begin") != std::string::npos && here.empty() && above.empty())
      return add({" "});
    if (asks("Do you want a printed record?")) return add({pick(Keys{"n", "y"})});
    if (here.find("Name side") != std::string::npos) {
      if (chance(55)) {
        ++recalls;
        for (int i = std::uniform_int_distribution<int>(1, 3)(rng_); i > 0; --i) add({keys::special(keys::kUp)});
        if (chance(20)) add({keys::special(keys::kDown)});
      } else {
        type(pick(std::vector<std::string>{"Northmen", "Southmen", "Old Guard", "Fen Bows", "Hill Horse"}));
      }
      return add({"\r"});
    }
    if (here.find("Enter size of force") != std::string::npos) {
      const std::string entry = here.substr(here.find("? ") + 2);
      if (!entry.empty() && chance(50)) return add({"\r"});
      if (!entry.empty()) {
        ++edits;
        add({keys::special(keys::kEnd)});
        for (size_t i = 0; i < entry.size(); ++i) add({"\b"});
      }
      type(pick(std::vector<std::string>{"1", "2", "3", "5", "40"}));
      return add({"\r"});
    }
    if (here.find("(Enter keeps it)") != std::string::npos && chance(70)) return add({"\r"});
    if (asks("Enter type")) return add({pick(Keys{"c", "i", "w"})});
    if (asks("C)lose or O)pen")) return add({pick(Keys{"c", "o"})});
    if (asks("shielded?")) return add({pick(Keys{"y", "n"})});
    if (asks("armor")) return add({pick(Keys{"u", "m", "p"})});
    if (asks("D)istant or C)lose")) return add({"d"});
    if (asks("Attacker is")) return add({pick(Keys{"1", "2"})});
    if (asks("U)p to effective")) return add({pick(Keys{"u", "b"})});
    if (asks("favored weapon")) return add({pick(Keys{"y", "n"})});
    if (asks("Strike any key for results")) return add({" "});
    if (asks("Strike any key to continue")) {
      ++ended_;
      return add({" "});
    }
    if (asks("Strike [E] to end")) {
      if ((ended_ + 1 >= battles_ && chance(50)) || keys.size() > 2000) return add({"E"});
      return add({"x"});
    }
    add({" "});
  }

  Clock& clock_;
  std::mt19937 rng_;
  int battles_;
  int ended_ = 0;
  int row_ = 1;
  std::vector<std::string> rows_;
  Keys planned_;
};

struct CampaignOutcome {
  Keys standing;
  bool ended = false;
  std::string trouble;
};

// The program as main puts it together, its battles going into the
// campaign at `path`; a resume when `resumed`.
inline CampaignOutcome playCampaign(TerminalBackend& backend, SteppingClock& clock, JournalWriter* writer,
                                    const JournalContents* resumed, const std::string& path) {
  static int runs = 0;
  const std::string stem = "run" + std::to_string(++runs);
  Keys replayed = resumed ? resumed->keys : Keys{};
  BufferPrinterDevice device;
  JournaledPrinterDevice record(device, writer, resumed ? resumed->deliveries : std::vector<DeliveryEvent>{},
                                !replayed.empty(), recordLineName);
  JournaledClock journaledClock(clock, writer, resumed ? resumed->times : std::vector<TimeOfDay>{});
  JournaledTerminal terminal(backend, writer, replayed, &record);
  UndoableTerminal undoable(terminal, &record);
  const std::vector<std::string> facts = resumed ? resumed->campaign : std::vector<std::string>{};
  CampaignKeeper::Hooks hooks;
  hooks.answersTaken = [&] { return undoable.taken(); };
  hooks.replaying = [&] { return terminal.replaying(); };
  hooks.now = [] { return std::string("2027-01-03 20:15"); };
  hooks.uniqueStem = [stem] { return stem; };
  hooks.seed = [&] { return journal::timeText(journaledClock.latest().value_or(TimeOfDay{})); };
  CampaignKeeper keeper(CampaignFile(path), writer, facts, hooks);
  keeper.finishOwed();
  ForceRecall recall(CampaignFile(path), writer, facts, 80);
  recall.keepWith(&keeper);
  UndoableBattle battle(undoable, journaledClock, record);
  battle.setCampaign(&keeper, &recall);
  CampaignOutcome run;
  try {
    battle.play();
    run.ended = true;
  } catch (const KeysExhausted&) {
  }
  terminal.endReplay();
  keeper.settle();
  record.close();
  if (run.ended && writer) writer->finished();
  run.standing = undoable.standingKeys();
  run.trouble = keeper.trouble().value_or("");
  return run;
}

}  // namespace tarnwick::testing
