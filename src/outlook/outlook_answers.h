// The next exchange's answers asked again inside the outlook, one question
// at a time in the program's own words and keys. Esc leaves the answers as
// they were; nothing reaches the battle either way.
#pragma once

#include <string>
#include <vector>

#include "battle/exchange.h"
#include "battle/exchange_answers.h"

namespace tarnwick {

class AnswerQuestions {
 public:
  // The distant questions, or the close ones of the matchup these sides run.
  AnswerQuestions(ExchangeKind kind, Matchup matchup, const DistantAnswers& distant, const CloseAnswers& close);

  bool done() const { return at_ >= asked_.size(); }
  bool cancelled() const { return cancelled_; }
  // The question in hand, as the program words it.
  const char* prompt() const;
  // A key for the question in hand: an accepted one moves to the next, Esc
  // gives up, any other is ignored.
  void take(const std::string& key);

  const DistantAnswers& distant() const { return distant_; }
  const CloseAnswers& close() const { return close_; }

 private:
  struct Asked {
    Question question;
    const char* prompt;
    bool acceptsBoth;
    bool anyKey;  // the infantry "Charge ->": any key, not 1, 2 or B is N
  };

  std::vector<Asked> asked_;
  std::size_t at_ = 0;
  bool cancelled_ = false;
  DistantAnswers distant_;
  CloseAnswers close_;
};

}  // namespace tarnwick
