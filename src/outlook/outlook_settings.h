// What the outlook is showing: the next exchange, those after it, and how
// far ahead it looks. Set from the battle when the view opens, then varied
// by single keys; nothing here is ever written back to the battle.
#pragma once

#include <string>

#include "battle/battle_state.h"
#include "battle/exchange_answers.h"
#include "battle/question.h"
#include "outlook/continuation.h"

namespace tarnwick {

struct Battle;

struct OutlookSettings {
  BattleState start;  // as the next exchange begins
  ExchangeKind next = ExchangeKind::Close;
  ExchangeKind later = ExchangeKind::Close;
  DistantAnswers distant;
  CloseAnswers close;
  int ahead = 20;  // 1 to 99
  StopRule stop = StopRule::Defeat;
  int runs = 100000;  // 10,000, 100,000 or 1,000,000
  int chartSide = 1;  // whose casualties the chart shows
  bool luck = false;  // the luck pane instead of the outlook
  bool help = false;  // the keys' meanings instead of either

  ExchangeAnswers nextAnswers() const { return withDefaults({next, distant, close}); }
  ExchangeAnswers laterAnswers() const { return withDefaults({later, distant, close}); }
};

// The next exchange as seen from the question the view is opened at: at the
// exchange question (and after an exchange) the last exchange's kind and
// answers, before the first one close with every answer N, from the state
// now; inside an exchange, the answers given so far, from the state as it
// began; at "Strike any key for results..." the exchange whose summary is
// about to appear.
OutlookSettings settingsAt(const Battle& b, QuestionPlace where);

// What a single key does to the settings, for the keys that need no
// question of their own (D C T + - > < S R H L ?). False for any other key.
bool applyKey(OutlookSettings& v, const std::string& key);

// What changes the figures of "where the battle is heading".
bool sameContinuation(const OutlookSettings& a, const OutlookSettings& b);

}  // namespace tarnwick
