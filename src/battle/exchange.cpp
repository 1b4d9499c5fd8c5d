/*
 * Runs one exchange from its answers and draws to the losses. Open answers get defaults, the
 * stages for the kind run in order, the draws are applied and settleCasualties comes last; a Fault
 * thrown on the way comes back as a value. nextQuestion stands apart: it only finds what is still
 * to be asked and leaves the caller's figures untouched.
 */
#include "battle/exchange.h"

#include "battle/armour_and_chance.h"
#include "battle/distant_attack.h"
#include "battle/frontage.h"
#include "battle/matchup.h"
#include "battle/summary.h"

namespace tarnwick {

namespace {

SideAnswer orNeither(SideAnswer a) { return a == SideAnswer::Unanswered ? SideAnswer::Neither : a; }

}  // namespace

ExchangeAnswers withDefaults(ExchangeAnswers a) {
  if (a.distant.attacker != 1 && a.distant.attacker != 2) a.distant.attacker = 1;
  if (a.distant.range == Range::Unanswered) a.distant.range = Range::Effective;
  if (a.distant.favouredWeapon == YesNo::Unanswered) a.distant.favouredWeapon = YesNo::No;
  a.close.longSpear = orNeither(a.close.longSpear);
  a.close.charge = orNeither(a.close.charge);
  a.close.general = orNeither(a.close.general);
  a.close.rear = orNeither(a.close.rear);
  return a;
}

namespace {

void beginDistant(ExchangeWork& w, const ExchangeAnswers&) {
  w.attackKind = 10;
  w.side(1).attackPercent = w.side(2).attackPercent = w.attackKind;
  engageAllTroops(w);
}
// The returned question is dropped: with the defaults filled in, none is left open.
void distantModifiers(ExchangeWork& w, const ExchangeAnswers& answers) { distantPercent(w, answers.distant); }
void beginCloseAndColumns(ExchangeWork& w, const ExchangeAnswers&) {
  w.attackKind = 100;
  w.side(1).attackPercent = w.side(2).attackPercent = w.attackKind;
  countSubMelee(w);
  setColumn(w, 1);
  setColumn(w, 2);
}
void frontage(ExchangeWork& w, const ExchangeAnswers&) { engageColumns(w); }
void closeModifiers(ExchangeWork& w, const ExchangeAnswers& answers) { closeBlock(w, answers.close); }

constexpr ExchangeStage kDistantStages[] = {beginDistant, distantModifiers};
// The order matters: engageColumns compares both column sizes, so they must be set first, and it
// overwrites both attack percents, so a modifier applied to them earlier would be lost.
constexpr ExchangeStage kCloseStages[] = {beginCloseAndColumns, frontage, closeModifiers};

}  // namespace

std::span<const ExchangeStage> stagesUpToTheDraws(ExchangeKind kind) {
  if (kind == ExchangeKind::Distant) return kDistantStages;
  return kCloseStages;
}

void fightUpToTheDraws(ExchangeWork& w, const ExchangeAnswers& answers) {
  for (ExchangeStage stage : stagesUpToTheDraws(answers.kind)) stage(w, answers);
}

// Must follow the stages: distantChance finds its side through w.attacker, which distantPercent
// sets.
void takeTheDraws(ExchangeWork& w, const ExchangeAnswers& answers, const Draws& draws) {
  if (answers.kind == ExchangeKind::Distant)
    distantChance(w, draws.r[0]);
  else
    armourAndChance(w, draws);
}

std::optional<ExchangeFault> resolveInPlace(ExchangeWork& w, const ExchangeAnswers& given, const Draws& draws) {
  const ExchangeAnswers answers = withDefaults(given);
  try {
    fightUpToTheDraws(w, answers);
    takeTheDraws(w, answers, draws);
    settleCasualties(w);
  } catch (const Fault& fault) {
    // The work is not rolled back; w keeps the figures reached before the throw.
    return ExchangeFault{fault.kind()};
  }
  return std::nullopt;
}

ExchangeOutcome resolveExchange(const ExchangeWork& before, const ExchangeAnswers& answers, const Draws& draws) {
  ExchangeOutcome out;
  // Works on a copy, so the caller can resolve the same start again with other answers or draws.
  out.after = before;
  out.fault = resolveInPlace(out.after, answers, draws);
  return out;
}

std::optional<Question> nextQuestion(const ExchangeWork& before, const ExchangeAnswers& answers) {
  if (answers.kind == ExchangeKind::Distant) {
    const DistantAnswers& d = answers.distant;
    if (d.attacker != 1 && d.attacker != 2) return Question::Attacker;
    if (d.range == Range::Unanswered) return Question::Range;
    if (d.favouredWeapon == YesNo::Unanswered) return Question::FavouredWeapon;
    return std::nullopt;
  }
  // The blocks stop at the first open question on their own; the
  // frontage's arithmetic cannot change which one that is.
  ExchangeWork w = before;
  // Counts this exchange as countSubMelee would, so closeBlock sees the same number as when it is
  // fought; only the copy changes.
  w.subMeleeCount = w.subMeleeCount + 1;
  return closeBlock(w, answers.close);
}

}  // namespace tarnwick
