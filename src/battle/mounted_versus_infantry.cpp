#include "battle/mounted_versus_infantry.h"

#include "battle/percent_changes.h"

namespace tarnwick {

namespace {

// The sides as constants, so that the compiler keeps both percents in
// registers through the chain of changes below instead of storing and
// loading each (the outlook's continuations run it millions of times).
template <int mounted>
std::optional<Question> mountedAgainstInfantry(ExchangeWork& w, const CloseAnswers& answers) {
  constexpr int infantry = 3 - mounted;
  const bool first = w.subMeleeCount == 1;
  const SideWork& mountedUnit = w.side(mounted);
  const SideWork& infantryUnit = w.side(infantry);

  // Where an answer names both sides, the mounted row applies before the
  // infantry row, each row's changes in the order they are listed.
  if (answers.longSpear == SideAnswer::Unanswered) return Question::LongSpear;
  if (names(answers.longSpear, mounted)) {
    w.ownBonus = first ? 30 : 10;
    w.opponentBonus = first ? -10 : 10;
    gain(w, mounted, w.ownBonus);
    gain(w, infantry, w.opponentBonus);
  }
  if (names(answers.longSpear, infantry)) {
    w.ownBonus = first ? 20 : 10;
    w.opponentBonus = first ? -20 : 10;
    gain(w, infantry, w.ownBonus);
    gain(w, mounted, w.opponentBonus);
  }

  // Only the mounted side can charge; the infantry key is a valid answer
  // that changes nothing.
  if (answers.charge == SideAnswer::Unanswered) return Question::Charge;
  if (first && names(answers.charge, mounted)) {
    w.ownBonus = 30;
    w.opponentBonus = -10;
    gain(w, mounted, w.ownBonus);
    gain(w, infantry, w.opponentBonus);
  }

  const bool mountedClose = mountedUnit.has(2, 'C');
  const bool mountedOpen = mountedUnit.has(2, 'O');
  const bool infantryOpen = infantryUnit.has(2, 'O');
  w.ownBonus = first ? 20 : 10;
  if (mountedClose && infantryOpen) gain(w, mounted, w.ownBonus);
  w.ownBonus = first ? 30 : -30;
  if (mountedOpen && infantryOpen) gain(w, mounted, w.ownBonus);
  w.opponentBonus = 10;
  if (mountedOpen) gain(w, infantry, w.opponentBonus);

  w.ownBonus = 30;
  w.opponentBonus = 20;
  if (w.subMeleeCount > 2) {
    gain(w, mounted, w.ownBonus);
    gain(w, infantry, w.opponentBonus);
  } else if (mountedUnit.casualties > infantryUnit.casualties) {
    gain(w, infantry, w.opponentBonus);
  } else if (infantryUnit.casualties > mountedUnit.casualties) {
    gain(w, mounted, w.ownBonus);
  }

  w.modifierBonus = 10;
  if (answers.general == SideAnswer::Unanswered) return Question::General;
  if (names(answers.general, mounted)) gain(w, mounted, w.modifierBonus);
  if (names(answers.general, infantry)) gain(w, infantry, w.modifierBonus);

  w.modifierBonus = -10;
  if (infantryUnit.has(3, 'S')) gain(w, mounted, w.modifierBonus);
  if (mountedUnit.has(3, 'S')) gain(w, infantry, w.modifierBonus);

  if (answers.rear == SideAnswer::Unanswered) return Question::Rear;
  if (names(answers.rear, mounted)) {
    w.ownBonus = first ? 30 : 20;
    gain(w, mounted, w.ownBonus);
  }
  if (names(answers.rear, infantry)) {
    w.ownBonus = 10;
    gain(w, infantry, w.ownBonus);
  }
  return std::nullopt;
}

}  // namespace

std::optional<Question> mountedVersusInfantry(ExchangeWork& w, const CloseAnswers& answers) {
  // setRoles has made them 1 and 2, one way or the other.
  if (w.mountedSide == 1) return mountedAgainstInfantry<1>(w, answers);
  return mountedAgainstInfantry<2>(w, answers);
}

}  // namespace tarnwick
