#include "battle/live_exchange.h"

#include <initializer_list>
#include <optional>
#include <string>

#include "battle/armour_and_chance.h"
#include "battle/battle.h"
#include "battle/battle_record.h"
#include "battle/distant_attack.h"
#include "battle/exchange.h"
#include "battle/exchange_history.h"
#include "battle/frontage.h"
#include "battle/infantry_versus_infantry.h"
#include "battle/matchup.h"
#include "battle/mounted_versus_infantry.h"
#include "battle/mounted_versus_mounted.h"
#include "battle/summary.h"
#include "numbers/real_arithmetic.h"

namespace tarnwick {

namespace {

// The rules run a question's stage from its start with the answers so far:
// the battle's figures go back to those kept at the start, and the stage
// runs on them again with one answer more. The state is the same shape
// throughout; nothing is converted.
void startAgainFrom(BattleState& s, const ExchangeWork& kept) { static_cast<ExchangeWork&>(s) = kept; }

// Reads keys until one of `accepted` (one-character answers) arrives; any
// other key, a special key included, is ignored without a word.
const std::string& waitForOneOf(Battle& b, std::initializer_list<const char*> accepted) {
  return ask(b, QuestionPlace::InExchange, [&](const std::string& key) {
    for (const char* a : accepted)
      if (key == a) return true;
    return false;
  });
}

// "Unit 1 ." on a line of its own: the heading of a side's working figures.
void writeUnitHeading(Console& console, int16_t unit) {
  console.writeText("Unit");
  console.writeInteger(unit);
  console.writeText(".");
  console.endLine();
}

// The summary's table under its heading. On an 80-column screen a row holds
// the label and side 1's value from column 1, the same for side 2 from
// column 40. A 40-column screen cannot hold the two side by side: its rows
// are kept until the last, then written one block a side, under the side's
// name, every line within 40 columns.
class SummaryTable {
 public:
  static constexpr int kRows = 4;

  explicit SummaryTable(Console& console) : console_(console), wide_(console.screen().width() >= 80) {
    if (!wide_) return;
    console.endLine();
    console.endLine();
    console.writeText("Side one");
    console.tabTo(40);
    console.writeText("Side two");
    console.endLine();
    console.writeText("--------");
    console.tabTo(40);
    console.writeText("--------");
    console.endLine();
    console.endLine();
  }

  void row(const char* label, float side1, float side2) {
    if (wide_) {
      console_.writeText(label);
      console_.writeNumber(side1);
      console_.tabTo(40);
      console_.writeText(label);
      console_.writeNumber(side2);
      console_.endLine();
      return;
    }
    rows_[kept_++] = {label, side1, side2};
    if (kept_ == kRows) flush();
  }

  // The rows kept so far, written now: the figures settle between the
  // second row and the third, and a fault there ends the summary with the
  // rows before it on the screen, as at 80 columns.
  void flush() {
    if (wide_ || kept_ == 0) return;
    writeSide("Side one", &Row::side1);
    writeSide("Side two", &Row::side2);
    kept_ = 0;
  }

 private:
  struct Row {
    const char* label;
    float side1, side2;
  };

  void writeSide(const char* name, float Row::*value) {
    console_.endLine();
    console_.writeLine(name);
    console_.writeLine("--------");
    for (int i = 0; i < kept_; ++i) {
      const Row& r = rows_[i];
      console_.writeText(r.label);
      console_.writeNumber(r.*value);
      console_.endLine();
    }
  }

  Console& console_;
  bool wide_;
  Row rows_[kRows] = {};
  int kept_ = 0;
};

SideAnswer& slotOf(CloseAnswers& answers, Question q) {
  switch (q) {
    case Question::LongSpear: return answers.longSpear;
    case Question::Charge: return answers.charge;
    case Question::General: return answers.general;
    default: return answers.rear;
  }
}

// The infantry charge takes the first key, whatever it is.
SideAnswer askAnyKey(Battle& b, const char* prompt) {
  b.console.writeLine(prompt);
  const std::string& key = ask(b, QuestionPlace::InExchange, anyKey);
  if (key == "1") return SideAnswer::Side1;
  if (key == "2") return SideAnswer::Side2;
  if (key == "B" || key == "b") return SideAnswer::Both;
  return SideAnswer::Neither;
}

// A question block's arithmetic, run up to the first question the answers
// leave open (which it returns).
using QuestionBlock = std::optional<Question> (*)(ExchangeWork&, const CloseAnswers&);

void askBlock(Battle& b, Matchup matchup, QuestionBlock block) {
  BattleState& s = b.state;
  const ExchangeWork frontage = s;  // the percents as the frontage left them
  CloseAnswers answers;
  for (;;) {
    startAgainFrom(s, frontage);
    const std::optional<Question> next = block(s, answers);
    if (!next) return;
    const QuestionText text = questionText(matchup, *next);
    slotOf(answers, *next) = text.anyKey ? askAnyKey(b, text.prompt) : askModifier(b, text.prompt, text.acceptsBoth);
    if (b.history) b.history->answers().close = answers;
  }
}

}  // namespace

void distantAttack(Battle& b) {
  BattleState& s = b.state;
  Console& console = b.console;
  DistantAnswers answers;

  console.endLine();
  engageAllTroops(s);
  // Each answer runs the percent again from here with the answers so far.
  const ExchangeWork engaged = s;
  auto take = [&] {
    if (b.history) b.history->answers().distant = answers;
    startAgainFrom(s, engaged);
    distantPercent(s, answers);
  };

  console.writeLine("Attacker is [1 or 2]");
  const std::string attacker = waitForOneOf(b, {"1", "2"});
  console.writeText("Number ");
  console.writeText(attacker);
  console.writeLine(" attacks.");
  answers.attacker = attacker[0] - '0';
  take();

  console.writeLine("Is attack U)p to effective range, or B)etween effective and maximum?");
  const std::string& range = waitForOneOf(b, {"u", "U", "b", "B"});
  answers.range = (range == "u" || range == "U") ? Range::Effective : Range::Beyond;
  take();

  // The target's order, armour and shield letters pass through lastKey as
  // the percent reads them. None of the three is seen: the weapon question
  // clears lastKey before it waits.
  const UnitCode& target = s.side(static_cast<int>(s.defenderSide)).unitCode;
  s.lastKey = target.letter(2);
  s.lastKey = target.letter(4);
  s.lastKey = target.letter(3);
  if (targetUnshielded(s)) console.beep();

  console.writeLine("Are attackers using favored weapon? (Y/N)");
  const std::string& weapon = waitForOneOf(b, {"y", "Y", "n", "N"});
  answers.favouredWeapon = (weapon == "y" || weapon == "Y") ? YesNo::Yes : YesNo::No;
  take();
  if (answers.favouredWeapon == YesNo::No) console.beep();

  distantChance(s, b.random.draw());

  console.endLine();
}

void subMelee(Battle& b) {
  computeFrontage(b);
  classifyMatchup(b);
  applyArmourAndChance(b);
}

void computeFrontage(Battle& b) {
  BattleState& s = b.state;
  Console& console = b.console;

  countSubMelee(s);
  console.writeText("Close combat simulation, sub-melee");
  console.writeNumber(s.subMeleeCount);
  console.writeText(".");
  console.endLine();
  console.endLine();
  console.endLine();

  for (s.unitIndex = 1; s.unitIndex <= 2; ++s.unitIndex) {
    setColumn(s, s.unitIndex);
    const SideWork& unit = s.side(s.unitIndex);
    writeUnitHeading(console, s.unitIndex);
    console.writeText("Base size");
    console.writeNumber(unit.baseSize);
    console.writeText(", column size");
    console.writeNumber(unit.columnSize);
    console.writeText(".");
    console.endLine();
  }

  engageColumns(s);

  for (s.unitIndex = 1; s.unitIndex <= 2; ++s.unitIndex) {
    const SideWork& unit = s.side(s.unitIndex);
    console.endLine();
    writeUnitHeading(console, s.unitIndex);
    console.writeText("Total");
    console.writeNumber(unit.strength);
    console.writeText(".");
    console.endLine();
    console.writeText("Fighting");
    console.writeNumber(unit.fighting);
    console.writeText(".");
    console.endLine();
    console.writeText("Base percent");
    console.writeNumber(unit.attackPercent);
    console.endLine();
  }
}

void classifyMatchup(Battle& b) {
  BattleState& s = b.state;
  b.console.endLine();
  b.console.writeLine("Enter unit [1,2,B,N] with...");

  switch (matchupOf(s)) {
    case Matchup::MountedVersusMounted:
      b.console.writeLine("Wag/Cav vs. Wag/Cav");
      askMountedVersusMounted(b);
      break;
    case Matchup::MountedVersusInfantry:
      setRoles(s);
      b.console.writeLine(s.mountedSide == 1 ? "Wag/Cav vs. Inf" : "Inf vs. Wag/Cav");
      s.mountedKey = std::to_string(static_cast<int>(s.mountedSide));
      s.infantryKey = std::to_string(s.infantrySide);
      askMountedVersusInfantry(b);
      break;
    case Matchup::InfantryVersusInfantry:
      b.console.writeLine("Inf vs. Inf");
      askInfantryVersusInfantry(b);
      break;
    case Matchup::None: break;
  }
}

SideAnswer askModifier(Battle& b, std::string_view prompt, bool acceptBoth) {
  b.console.writeLine(prompt);
  const std::string& key = ask(b, QuestionPlace::InExchange, [&](const std::string& k) {
    return k == "1" || k == "2" || isLetter(k, 'N') || (acceptBoth && isLetter(k, 'B'));
  });
  if (key == "1") return SideAnswer::Side1;
  if (key == "2") return SideAnswer::Side2;
  if (isLetter(key, 'N')) return SideAnswer::Neither;
  return SideAnswer::Both;
}

void askMountedVersusMounted(Battle& b) { askBlock(b, Matchup::MountedVersusMounted, mountedVersusMounted); }

void askMountedVersusInfantry(Battle& b) { askBlock(b, Matchup::MountedVersusInfantry, mountedVersusInfantry); }

void askInfantryVersusInfantry(Battle& b) { askBlock(b, Matchup::InfantryVersusInfantry, infantryVersusInfantry); }

void applyArmourAndChance(Battle& b) {
  BattleState& s = b.state;
  Draws draws;
  for (float& r : draws.r) r = b.random.draw();
  armourAndChance(s, draws);
  s.armourSide = 3;  // as the loop over the sides leaves them
  s.armourOpponent = 1;
}

void showSummary(Battle& b) {
  BattleState& st = b.state;
  Console& console = b.console;
  console.clearScreen();
  console.beep();
  st.exchangeCount = add(st.exchangeCount, 1);

  console.writeText("Summary of Melee");
  console.writeNumber(st.exchangeCount);
  console.endLine();
  SummaryTable table(console);

  // Each row as the figures stand, and the record keeps what it showed.
  auto row = [&](const char* label, float SideWork::*figure, float SideRecord::*shown) {
    table.row(label, st.side(1).*figure, st.side(2).*figure);
    for (int s = 1; s <= 2; ++s) st.record(s).*shown = st.side(s).*figure;
  };
  // Strength and percent are shown as the exchange left them.
  row("Strength:", &SideWork::strength, &SideRecord::logStrength);
  row("Percent:", &SideWork::attackPercent, &SideRecord::logPercent);

  try {
    settleCasualties(st);
  } catch (const Fault&) {
    table.flush();
    throw;
  }
  st.sideIndex = 3;  // as the loops over the sides leave it

  row("Casualties:", &SideWork::casualties, &SideRecord::logCasualties);
  row("Remaining:", &SideWork::strength, &SideRecord::logRemaining);

  if (st.printRecord) printExchangeRecord(b);
}

}  // namespace tarnwick
