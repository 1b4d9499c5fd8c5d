/*
 * Sorts a close exchange by the two sides' type letters and leads it to the question block for
 * that pairing. The mixed block works by roles, so setRoles must run before it, as closeBlock sees
 * to. A block adds to the percents in w and returns the first open question, so a caller with a
 * new answer puts the earlier figures back before running it again. questionText gives that
 * question's wording and keys.
 */
#include "battle/matchup.h"

#include "battle/infantry_versus_infantry.h"
#include "battle/mounted_versus_infantry.h"
#include "battle/mounted_versus_mounted.h"

namespace tarnwick {

namespace {

// Cavalry or wagons.
bool isMounted(const SideWork& side) { return side.has(1, 'C') || side.has(1, 'W'); }

}  // namespace

Matchup matchupOf(const ExchangeWork& w) {
  const bool mounted1 = isMounted(w.side(1));
  const bool mounted2 = isMounted(w.side(2));
  const bool infantry1 = w.side(1).has(1, 'I');
  const bool infantry2 = w.side(2).has(1, 'I');
  if (mounted1 && mounted2) return Matchup::MountedVersusMounted;
  if ((mounted1 && infantry2) || (infantry1 && mounted2)) return Matchup::MountedVersusInfantry;
  if (infantry1 && infantry2) return Matchup::InfantryVersusInfantry;
  // Reached when either side's type letter is none of C, W and I.
  return Matchup::None;
}

void setRoles(ExchangeWork& w) {
  const int mounted = isMounted(w.side(1)) ? 1 : 2;
  w.mountedSide = static_cast<float>(mounted);
  w.infantrySide = static_cast<int16_t>(opponentOf(mounted));
}

std::optional<Question> closeBlock(ExchangeWork& w, const CloseAnswers& answers) {
  switch (matchupOf(w)) {
    case Matchup::MountedVersusMounted: return mountedVersusMounted(w, answers);
    case Matchup::MountedVersusInfantry: setRoles(w); return mountedVersusInfantry(w, answers);
    case Matchup::InfantryVersusInfantry: return infantryVersusInfantry(w, answers);
    case Matchup::None: break;
  }
  // A block with no question left open returns the same, so the result alone does not tell the two
  // apart.
  return std::nullopt;
}

QuestionText questionText(Matchup matchup, Question question) {
  // These three belong to the distant attack and read the same whatever the matchup.
  switch (question) {
    case Question::Attacker: return {"Attacker is [1 or 2]", false, false};
    case Question::Range: return {"Is attack U)p to effective range, or B)etween effective and maximum?", false, false};
    case Question::FavouredWeapon: return {"Are attackers using favored weapon? (Y/N)", false, false};
    default: break;
  }
  switch (matchup) {
    case Matchup::MountedVersusMounted:
      switch (question) {
        case Question::LongSpear: return {"Long Spear ->", true, false};
        case Question::Charge: return {"Charge bonus ->", true, false};
        case Question::General: return {"General with unit ->", true, false};
        default: return {"Attacking rear ->", false, false};
      }
    case Matchup::MountedVersusInfantry:
      switch (question) {
        case Question::LongSpear: return {"Long spear ->", true, false};
        case Question::Charge: return {"Charge ->", true, false};
        case Question::General: return {"With general ->", true, false};
        default: return {"Attacking rear ->", true, false};
      }
    case Matchup::InfantryVersusInfantry:
    case Matchup::None: break;
  }
  switch (question) {
    case Question::LongSpear: return {"Pike or long Spear ->", true, false};
    // The only text with anyKey set: a stray key here counts as an answer.
    case Question::Charge: return {"Charge ->", true, true};
    case Question::General: return {"General with unit ->", true, false};
    default: return {"Attacking rear ->", false, false};
  }
}

}  // namespace tarnwick
