/*
 * Runs a missile exchange by asking three questions and working out the attacker's percent anew
 * after each one. distantAttack keeps a copy of the work as engageAllTroops left it, and each
 * answer restarts distantPercent from that copy, so no modifier is added twice. distantPercent
 * returns at the first open question, which lets one function serve partial and complete answers
 * alike. The single draw comes last, once all three answers are in.
 */
#include "battle/distant_attack.h"

#include <initializer_list>
#include <string>

#include "battle/battle.h"
#include "battle/exchange_history.h"
#include "battle/exchange_state.h"
#include "battle/unit_letters.h"
#include "numbers/real_arithmetic.h"

namespace tarnwick {

namespace {

// Reads keys until one of `accepted` (one-character answers) arrives; any
// other key, a special key included, is ignored without a word.
const std::string& waitForOneOf(Battle& b, std::initializer_list<const char*> accepted) {
  return ask(b, QuestionPlace::InExchange, [&](const std::string& key) {
    for (const char* a : accepted)
      if (key == a) return true;
    return false;
  });
}

// amount: a whole number, as every bonus is.
void addToPercent(ExchangeWork& w, float amount) {
  float& percent = w.side(w.attacker).attackPercent;
  percent = addWhole(percent, amount);
}

}  // namespace

void engageAllTroops(ExchangeWork& w) {
  w.side(1).fighting = w.side(1).strength;
  w.side(2).fighting = w.side(2).strength;
  w.subMeleeCount = 0;
  w.closeExchange = false;
  w.distantExchange = true;
}

// The percent builds on what the caller left in it, which is 10 at the start of a distant
// exchange. With effective range, a target coded "ICSM" and the favoured weapon it runs 20, 30,
// 25, 20, 25. Without a valid attacker it returns before writing anything.
std::optional<Question> distantPercent(ExchangeWork& w, const DistantAnswers& answers) {
  if (answers.attacker != 1 && answers.attacker != 2) return Question::Attacker;
  w.attacker = static_cast<int16_t>(answers.attacker);
  w.side(opponentOf(w.attacker)).attackPercent = 0;

  if (answers.range == Range::Unanswered) return Question::Range;
  addToPercent(w, answers.range == Range::Effective ? 10.0f : -5.0f);

  w.defenderSide = static_cast<float>(opponentOf(w.attacker));
  const SideWork& target = w.side(static_cast<int>(w.defenderSide));
  // Only the order letter is taken in either case.
  if (target.has(2, 'C') || target.has(2, 'c')) addToPercent(w, 10);
  if (target.has(2, 'O') || target.has(2, 'o')) addToPercent(w, -5);
  if (target.has(4, 'U')) addToPercent(w, 5);
  if (target.has(4, 'M')) addToPercent(w, -5);
  if (target.has(4, 'P')) addToPercent(w, -10);
  if (target.has(3, 'S')) addToPercent(w, -5);

  if (answers.favouredWeapon == YesNo::Unanswered) return Question::FavouredWeapon;
  if (answers.favouredWeapon == YesNo::Yes) addToPercent(w, 5);
  return std::nullopt;
}

// Relies on defenderSide, which distantPercent sets only once attacker and range are both
// answered, so it must not be asked earlier in the exchange.
bool targetUnshielded(const ExchangeWork& w) { return w.side(static_cast<int>(w.defenderSide)).has(3, 'N'); }

void distantChance(ExchangeWork& w, float r) {
  float& percent = w.side(w.attacker).attackPercent;
  // An r of 0 adds 10, an r of 0.5 leaves the percent as it was, and an r near 1 takes almost 10
  // away: 25 with r at 0.25 becomes 30.
  percent = add(sub(percent, mul(r, 20.0f)), 10.0f);
}

void distantAttack(Battle& b) {
  BattleState& s = b.state;
  Console& console = b.console;
  ExchangeWork w = workOf(s);
  DistantAnswers answers;
  // Overwrites the history's whole distant slot each time, so that it holds the answers so far
  // while the next question waits for its key.
  auto record = [&] {
    if (b.history) b.history->answers().distant = answers;
  };

  console.endLine();
  engageAllTroops(w);
  storeWork(w, s);
  // Each answer runs the percent again from here with the answers so far.
  const ExchangeWork entry = w;

  console.writeLine("Attacker is [1 or 2]");
  const std::string attacker = waitForOneOf(b, {"1", "2"});
  console.writeText("Number ");
  console.writeText(attacker);
  console.writeLine(" attacks.");
  answers.attacker = attacker[0] - '0';
  record();
  distantPercent(w = entry, answers);
  storeWork(w, s);
  s.sideIndex = w.attacker;

  console.writeLine("Is attack U)p to effective range, or B)etween effective and maximum?");
  const std::string& range = waitForOneOf(b, {"u", "U", "b", "B"});
  answers.range = (range == "u" || range == "U") ? Range::Effective : Range::Beyond;
  record();
  distantPercent(w = entry, answers);
  storeWork(w, s);

  // The target's letters pass through lastKey, as the answers do.
  const std::string& target = s.side(static_cast<int>(s.defenderSide)).unitCode;
  s.lastKey = unitLetter(target, 2);
  s.lastKey = unitLetter(target, 4);
  s.lastKey = unitLetter(target, 3);
  if (targetUnshielded(w)) console.beep();

  console.writeLine("Are attackers using favored weapon? (Y/N)");
  const std::string& weapon = waitForOneOf(b, {"y", "Y", "n", "N"});
  answers.favouredWeapon = (weapon == "y" || weapon == "Y") ? YesNo::Yes : YesNo::No;
  record();
  distantPercent(w = entry, answers);
  if (answers.favouredWeapon == YesNo::No) console.beep();

  distantChance(w, b.random.draw());
  storeWork(w, s);

  console.endLine();
}

}  // namespace tarnwick
