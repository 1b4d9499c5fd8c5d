/*
 * Asks one exchange's questions over again, writing each accepted key into its own copies of the
 * answers. The constructor fixes the list of questions and take() moves an index along it; done()
 * is that index reaching the end, whether by the last answer or by Esc. Answers given before an
 * Esc stay in the copies, so callers must check cancelled() before using distant() or close().
 */
#include "outlook/outlook_answers.h"

#include "battle/question.h"
#include "terminal/keys.h"

namespace tarnwick {

AnswerQuestions::AnswerQuestions(ExchangeKind kind, Matchup matchup, const DistantAnswers& distant,
                                 const CloseAnswers& close)
    : distant_(distant), close_(close) {
  if (kind == ExchangeKind::Distant) {
    asked_ = {{Question::Attacker, "Attacker is [1 or 2]", false, false},
              {Question::Range, "Is attack U)p to effective range, or B)etween effective and maximum?", false, false},
              {Question::FavouredWeapon, "Are attackers using favored weapon? (Y/N)", false, false}};
    return;
  }
  // Sides that never meet in a close exchange are asked nothing.
  if (matchup == Matchup::None) return;
  for (Question q : {Question::LongSpear, Question::Charge, Question::General, Question::Rear}) {
    const QuestionText text = questionText(matchup, q);
    // Asked keeps only the pointer to the prompt, so the text behind it must outlive this object.
    asked_.push_back({q, text.prompt, text.acceptsBoth, text.anyKey});
  }
}

const char* AnswerQuestions::prompt() const { return done() ? "" : asked_[at_].prompt; }

namespace {

// The order of the tests matters: 1, 2 and B are matched before anyKey turns whatever is left into
// Neither. With anyKey set but not acceptsBoth, B gives Neither too.
SideAnswer sideAnswer(const std::string& key, bool acceptsBoth, bool anyKey) {
  if (key == "1") return SideAnswer::Side1;
  if (key == "2") return SideAnswer::Side2;
  if (acceptsBoth && isLetter(key, 'B')) return SideAnswer::Both;
  if (isLetter(key, 'N') || anyKey) return SideAnswer::Neither;
  return SideAnswer::Unanswered;
}

}  // namespace

void AnswerQuestions::take(const std::string& key) {
  if (done()) return;
  // Esc is tested before the question's own keys, since a question that takes any key would
  // otherwise count it as Neither.
  if (key == std::string(1, keys::kEscape)) {
    cancelled_ = true;
    at_ = asked_.size();
    return;
  }
  const Asked& q = asked_[at_];
  bool accepted = false;
  switch (q.question) {
    case Question::Attacker:
      if (key == "1" || key == "2") {
        distant_.attacker = key[0] - '0';
        accepted = true;
      }
      break;
    case Question::Range:
      if (isLetter(key, 'U') || isLetter(key, 'B')) {
        distant_.range = isLetter(key, 'U') ? Range::Effective : Range::Beyond;
        accepted = true;
      }
      break;
    case Question::FavouredWeapon:
      if (isLetter(key, 'Y') || isLetter(key, 'N')) {
        distant_.favouredWeapon = isLetter(key, 'Y') ? YesNo::Yes : YesNo::No;
        accepted = true;
      }
      break;
    default: {
      // Special keys answer only where any key does.
      if (keys::isSpecial(key) && !q.anyKey) break;
      SideAnswer a = sideAnswer(key, q.acceptsBoth, q.anyKey);
      if (a == SideAnswer::Unanswered) break;
      SideAnswer& slot = q.question == Question::LongSpear ? close_.longSpear
                         : q.question == Question::Charge  ? close_.charge
                         : q.question == Question::General ? close_.general
                                                           : close_.rear;
      slot = a;
      accepted = true;
    }
  }
  if (accepted) ++at_;
}

}  // namespace tarnwick
