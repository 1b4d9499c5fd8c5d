/*
 * Turns the battle into the settings the outlook starts from, changes them one key at a time, and
 * decides whether two settings call for the same continuation runs. The battle is only read; each
 * key edits the settings object passed in.
 */
#include "outlook/outlook_settings.h"

#include <algorithm>

#include "battle/battle.h"
#include "battle/exchange_history.h"
#include "battle/question.h"

namespace tarnwick {

namespace {

void takeAnswers(OutlookSettings& v, const ExchangeAnswers& a) {
  // Both kinds start equal, and both answer sets are copied, so switching kind later still finds
  // answers.
  v.next = a.kind;
  v.later = a.kind;
  v.distant = a.distant;
  v.close = a.close;
}

ExchangeAnswers everyAnswerN() {
  ExchangeAnswers a;
  a.kind = ExchangeKind::Close;
  a.close = {SideAnswer::Neither, SideAnswer::Neither, SideAnswer::Neither, SideAnswer::Neither};
  return withDefaults(a);
}

}  // namespace

OutlookSettings settingsAt(const Battle& b, QuestionPlace where) {
  OutlookSettings v;
  const ExchangeHistory* h = b.history;
  const bool inExchange = where == QuestionPlace::InExchange || where == QuestionPlace::Results;
  // With no history or no exchange in hand, this falls through to the present state.
  if (inExchange && h != nullptr && h->inHand()) {
    v.start = h->inHand()->before;
    takeAnswers(v, h->inHand()->answers);
    return v;
  }
  v.start = b.state;
  if (h != nullptr && h->lastFought() != nullptr)
    takeAnswers(v, h->lastFought()->answers);
  else
    takeAnswers(v, everyAnswerN());
  return v;
}

bool applyKey(OutlookSettings& v, const std::string& key) {
  // An empty or longer key is turned away before key[0] is read.
  if (key.size() != 1) return false;
  switch (key[0]) {
    case 'D':
    case 'd': v.next = ExchangeKind::Distant; return true;
    case 'C':
    case 'c': v.next = ExchangeKind::Close; return true;
    case 'T':
    case 't': v.later = v.later == ExchangeKind::Close ? ExchangeKind::Distant : ExchangeKind::Close; return true;
    case '+':
    case '=': v.ahead = v.ahead < 99 ? v.ahead + 1 : 99; return true;
    case '-':
    case '_': v.ahead = v.ahead > 1 ? v.ahead - 1 : 1; return true;
    case '>':
    // Clamped: 95 goes to 99, and still counts as handled.
    case '.': v.ahead = std::min(99, v.ahead + 10); return true;
    case '<':
    case ',': v.ahead = std::max(1, v.ahead - 10); return true;
    case '?': v.help = !v.help; return true;
    case 'S':
    // The remainder wraps 3 back to 0.
    case 's': v.stop = static_cast<StopRule>((static_cast<int>(v.stop) + 1) % 4); return true;
    case 'R':
    case 'r': v.runs = v.runs == 10000 ? 100000 : v.runs == 100000 ? 1000000 : 10000; return true;
    case 'H':
    // Swaps 1 and 2.
    case 'h': v.chartSide = 3 - v.chartSide; return true;
    case 'L':
    case 'l': v.luck = !v.luck; return true;
    default: return false;
  }
}

bool sameContinuation(const OutlookSettings& a, const OutlookSettings& b) {
  // Chart side, luck and help are left out, so changing them does not restart the runs.
  return a.nextAnswers() == b.nextAnswers() && a.laterAnswers() == b.laterAnswers() && a.ahead == b.ahead &&
         a.stop == b.stop && a.runs == b.runs;
}

}  // namespace tarnwick
