#include "program/battle_so_far.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/battle_state.h"
#include "campaign/force_recall.h"
#include "outlook/outlook_session.h"
#include "replay/journaled_clock.h"
#include "replay/journaled_printer.h"
#include "replay/journaled_terminal.h"
#include "replay/undoable_terminal.h"
#include "printer/printer_device.h"
#include "program/undoable_battle.h"
#include "system/clock.h"
#include "system/fault.h"
#include "terminal/terminal_backend.h"

namespace tarnwick {

namespace {

// A control transfer: the replay has taken the journal's last key.
struct KeysUsedUp : ControlTransfer {};

// What comes after the journal's keys: the end of the replay. Nothing is
// shown or sounded.
class EndOfKeys : public TerminalBackend {
 public:
  void show(const Screen&, Caret) override {}
  std::string pollKey() override { return ""; }
  std::string waitKey() override { throw KeysUsedUp{}; }
  void pause(double) override {}
  void bell() override {}
};

// Beyond the journal's seeding times; time stands still, so no tone is waited for.
class StillClock : public Clock {
 public:
  explicit StillClock(std::optional<TimeOfDay> fixed) : fixed_(fixed) {}
  TimeOfDay timeOfDay() override { return fixed_.value_or(TimeOfDay{}); }
  double now() override { return 0; }
  void sleepUntil(double) override {}

 private:
  std::optional<TimeOfDay> fixed_;
};

class DiscardedRecord : public PrinterDevice {
 public:
  void send(char) override {}
};

// The outlook follows its journaled keys, so that they are not taken for
// the battle's; a battle cut off with it open would show figures that
// nobody sees, so there are none.
class NoFigures : public OutlookArithmetic {
 public:
  class NoRuns : public OutlookRuns {
   public:
    bool step(int) override { return true; }
    bool done() const override { return true; }
    ContinuationFigures figures() const override { return {}; }
  };
  CasualtyLaw nextExchange(const BattleState&, const ExchangeAnswers&) override { return {}; }
  std::unique_ptr<OutlookRuns> heading(const ContinuationInputs&) override { return std::make_unique<NoRuns>(); }
  BattleLuck luck(const std::vector<FoughtExchange>&) override { return {}; }
};

}  // namespace

// Replayed as a resume replays it, answers taken back and given back included.
BattleSoFar replayBattleSoFar(const JournalContents& contents) {
  EndOfKeys end;
  StillClock still(contents.options.fixedTime);
  DiscardedRecord device;
  JournaledPrinterDevice record(device, nullptr, 0, true);
  JournaledClock clock(still, nullptr, contents.times);
  JournaledTerminal keys(end, nullptr, contents.keys, &record);
  UndoableTerminal undoable(keys, &record);
  UndoableBattle battle(undoable, clock, record, contents.options.width);
  // A force recalled with Up is the one the journal says was recalled, as
  // in a resume; without it the keys after it would answer other
  // questions. The campaign file is never read.
  std::vector<std::string> recalled;
  for (const std::string& fact : contents.campaign)
    if (ForceRecall::isFact(fact)) recalled.push_back(fact);
  ForceRecall recall(CampaignFile(""), nullptr, {}, contents.options.width);
  recall.followFacts([&recalled](std::size_t n) -> std::optional<std::string> {
    if (n < recalled.size()) return recalled[n];
    return std::nullopt;
  });
  battle.setCampaign(nullptr, &recall);
  NoFigures noFigures;
  OutlookSession outlook(battle.console(), noFigures);
  battle.setOutlook(&outlook);
  try {
    battle.play();
  } catch (const KeysUsedUp&) {
    // The usual end: the state is as far as the journal's keys took it.
  } catch (const Fault&) {
    // The battle ended in a fault (a printer's cannot come: nothing is
    // printed here): the state is as far as it got.
  } catch (const BreakRequest&) {
    // Or in a break typed at a line entry: the same.
  }
  const BattleState& state = battle.state();
  BattleSoFar so;
  for (int s = 1; s <= 2; ++s) {
    const std::string& name = state.record(s).sideName;
    so.sideNames[s - 1] = name;
    // An empty name is a name too once the set-up has gone past it.
    so.named[s - 1] = !name.empty() || !state.side(s).unitCode.empty() || state.sideIndex > s;
  }
  so.exchanges = static_cast<int>(state.exchangeCount);
  // The sides are set up once the record question is answered.
  so.recordAnswered = state.sideIndex >= 1;
  so.recordWanted = so.recordAnswered && state.printRecord;
  return so;
}

}  // namespace tarnwick
