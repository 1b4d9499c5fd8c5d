/*
 * Picks the question block for the two unit types and drives it. classifyMatchup prints the
 * matchup, sets roles where the sides differ and hands over to askBlock, which replays the block
 * after each answer until no question is left. closeBlock runs the same arithmetic without a
 * console, on answers already given. The blocks themselves only change the ExchangeWork passed in,
 * and askBlock copies the result to the battle state.
 */
#include "battle/matchup.h"

#include <string>

#include "battle/battle.h"
#include "battle/exchange_history.h"
#include "battle/exchange_state.h"
#include "battle/infantry_versus_infantry.h"
#include "battle/mounted_versus_infantry.h"
#include "battle/percent_changes.h"

namespace tarnwick {

namespace {

bool isMounted(const SideWork& side) { return side.has(1, 'C') || side.has(1, 'W'); }

SideAnswer& slotOf(CloseAnswers& answers, Question q) {
  switch (q) {
    case Question::LongSpear: return answers.longSpear;
    case Question::Charge: return answers.charge;
    case Question::General: return answers.general;
    // Rear has no case of its own and lands here, as would any question not listed above.
    default: return answers.rear;
  }
}

// The infantry charge takes the first key, whatever it is.
SideAnswer askAnyKey(Battle& b, const char* prompt) {
  b.console.writeLine(prompt);
  // The reference is to the state's lastKey, so it must be read before another question is asked.
  const std::string& key = ask(b, QuestionPlace::InExchange, anyKey);
  if (key == "1") return SideAnswer::Side1;
  if (key == "2") return SideAnswer::Side2;
  if (key == "B" || key == "b") return SideAnswer::Both;
  return SideAnswer::Neither;
}

}  // namespace

SideAnswer answerOf(Named named) {
  switch (named) {
    case Named::Side1: return SideAnswer::Side1;
    case Named::Side2: return SideAnswer::Side2;
    case Named::Both: return SideAnswer::Both;
    case Named::Neither: return SideAnswer::Neither;
  }
  return SideAnswer::Neither;
}

Named askModifier(Battle& b, std::string_view prompt, bool acceptBoth) {
  b.console.writeLine(prompt);
  const std::string& key = ask(b, QuestionPlace::InExchange, [&](const std::string& k) {
    return k == "1" || k == "2" || isLetter(k, 'N') || (acceptBoth && isLetter(k, 'B'));
  });
  if (key == "1") return Named::Side1;
  if (key == "2") return Named::Side2;
  if (isLetter(key, 'N')) return Named::Neither;
  // Only B is left by now, and the filter lets it through only when acceptBoth is set.
  return Named::Both;
}

Matchup matchupOf(const ExchangeWork& w) {
  const bool mounted1 = isMounted(w.side(1));
  const bool mounted2 = isMounted(w.side(2));
  const bool infantry1 = w.side(1).has(1, 'I');
  const bool infantry2 = w.side(2).has(1, 'I');
  if (mounted1 && mounted2) return Matchup::MountedVersusMounted;
  if ((mounted1 && infantry2) || (infantry1 && mounted2)) return Matchup::MountedVersusInfantry;
  if (infantry1 && infantry2) return Matchup::InfantryVersusInfantry;
  return Matchup::None;
}

// Meant for a mixed matchup only: if side 1 is not mounted, side 2 is taken to be so without a
// check.
void setRoles(ExchangeWork& w) {
  const int mounted = isMounted(w.side(1)) ? 1 : 2;
  w.mountedSide = static_cast<float>(mounted);
  w.infantrySide = static_cast<int16_t>(opponentOf(mounted));
}

std::optional<Question> closeBlock(ExchangeWork& w, const CloseAnswers& answers) {
  switch (matchupOf(w)) {
    case Matchup::MountedVersusMounted: return mountedVersusMounted(w, answers);
    // The roles must come first, because the block chooses its variant by mountedSide.
    case Matchup::MountedVersusInfantry: setRoles(w); return mountedVersusInfantry(w, answers);
    case Matchup::InfantryVersusInfantry: return infantryVersusInfantry(w, answers);
    case Matchup::None: break;
  }
  return std::nullopt;
}

void askBlock(Battle& b, Matchup matchup, QuestionBlock block) {
  // Every pass starts again from these figures, so no bonus is counted twice. With two mounted
  // sides in the first sub-melee and side 1 at 100, naming it for the long spear gives 120; naming
  // it for the charge then replays both from 100 and gives 140. Starting from the stored 120 would
  // give 160.
  const ExchangeWork entry = workOf(b.state);
  CloseAnswers answers;
  for (;;) {
    ExchangeWork w = entry;
    const std::optional<Question> next = block(w, answers);
    // Stored before the question is put, so the state is up to date while a key is awaited, and
    // also after the last pass.
    storeWork(w, b.state);
    if (!next) return;
    const QuestionText text = questionText(matchup, *next);
    // Both ways of asking give something other than Unanswered, so the next pass gets beyond this
    // question and the loop ends.
    slotOf(answers, *next) = text.anyKey ? askAnyKey(b, text.prompt)
                                         : answerOf(askModifier(b, text.prompt, text.acceptsBoth));
    // The history is optional; where there is one, it gets the answers after each key, not just at
    // the end.
    if (b.history) b.history->answers().close = answers;
  }
}

void classifyMatchup(Battle& b) {
  BattleState& s = b.state;
  b.console.endLine();
  b.console.writeLine("Enter unit [1,2,B,N] with...");

  ExchangeWork w = workOf(s);
  switch (matchupOf(w)) {
    case Matchup::MountedVersusMounted:
      b.console.writeLine("Wag/Cav vs. Wag/Cav");
      askMountedVersusMounted(b);
      break;
    case Matchup::MountedVersusInfantry:
      b.console.writeLine(isMounted(w.side(1)) ? "Wag/Cav vs. Inf" : "Inf vs. Wag/Cav");
      setRoles(w);
      // askBlock takes its starting figures from the state, not from w, so the roles have to be
      // stored before it runs.
      storeWork(w, s);
      // The cast makes the key "1"; to_string on a floating value would give "1.000000".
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

std::optional<Question> mountedVersusMounted(ExchangeWork& w, const CloseAnswers& answers) {
  const bool first = w.subMeleeCount == 1;

  // Set ahead of the question, so the stored figures already show this bonus while the answer is
  // awaited.
  w.modifierBonus = first ? 20 : 10;
  if (answers.longSpear == SideAnswer::Unanswered) return Question::LongSpear;
  giveNamed(w, answers.longSpear, w.modifierBonus);

  // Asked in every sub-melee, though only the first gives anything.
  w.modifierBonus = first ? 20 : 0;
  if (answers.charge == SideAnswer::Unanswered) return Question::Charge;
  giveNamed(w, answers.charge, w.modifierBonus);

  w.modifierBonus = first ? 20 : 10;
  // Only a close unit facing an open one gains; like against like changes nothing.
  if (w.side(1).has(2, 'C') && w.side(2).has(2, 'O')) gain(w, 1, w.modifierBonus);
  if (w.side(2).has(2, 'C') && w.side(1).has(2, 'O')) gain(w, 2, w.modifierBonus);

  return lossesGeneralShieldsAndRear(w, answers, first ? 30 : 10);
}

void askMountedVersusMounted(Battle& b) { askBlock(b, Matchup::MountedVersusMounted, mountedVersusMounted); }

}  // namespace tarnwick
