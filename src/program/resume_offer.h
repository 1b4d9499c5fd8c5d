// At a normal start, the most recent unfinished battle is offered on a
// screen of its own before the title: resume it, or set it aside and begin
// a new one. The question is no part of either battle's journal.
#pragma once

#include <deque>
#include <optional>
#include <string>

#include "program/unfinished_battle.h"

namespace tarnwick {

class Clock;
class TerminalBackend;

struct ResumeOffer {
  UnfinishedBattle battle;
  int others = 0;  // more unfinished battles that would be offered after it
};

// The battle to offer from the journal folder: sound, the user's own, not
// in use and not set aside; nullopt when there is none.
std::optional<ResumeOffer> findResumeOffer(const std::string& folder);

enum class OfferAnswer { Resume, SetAside, Quit };

struct OfferReply {
  OfferAnswer answer;
  std::deque<std::string> keysAfter;  // decoded with the answer: the battle's
};

// Shows the question in a screen `width` columns wide and waits for Y, N or
// Ctrl-C (Quit: nothing is changed); other keys are ignored. Keys already
// pending when the question has been shown are thrown away, so that a key
// meant for the title cannot answer it; keys that come with or after the
// answer are the battle's.
OfferReply askResumeOffer(TerminalBackend& terminal, Clock& clock, int width, const ResumeOffer& offer);

}  // namespace tarnwick
