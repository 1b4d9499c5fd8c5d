// At a normal start, the most recent unfinished battle is offered on a
// screen of its own before the title: resume it, or set it aside and begin
// a new one. When that battle still runs in another program (a detached
// screen or tmux, a connection whose drop the host has not noticed), the
// start says so instead, rather than offer an older one. The question is no
// part of either battle's journal.
#pragma once

#include <deque>
#include <optional>
#include <string>

#include "program/unfinished_battle.h"
#include "system/file_descriptor.h"

namespace tarnwick {

class Clock;
class TerminalBackend;

struct ResumeOffer {
  UnfinishedBattle battle;
  int others = 0;      // more unfinished battles that would be offered after it
  bool inUse = false;  // it runs in another program: told of, not offered
  // The offered journal's exclusive lock, held from the moment it was
  // chosen until it is resumed or let go: nothing removes or takes it meanwhile.
  FileDescriptor lock;
};

// What a start tells of from the journal folder: the most recent battle of
// the user's own that is neither finished nor set aside, when it is in use
// by a running program; else the most recent one that can be offered,
// sound, not in use and not set aside, with its lock taken. nullopt when
// there is neither. Journals are read one at a time, and only the one
// offered is read through.
std::optional<ResumeOffer> findResumeOffer(const std::optional<std::string>& folder);

enum class OfferAnswer {
  Resume,     // Y at the offer
  SetAside,   // N at the offer
  NewBattle,  // N when the battle runs elsewhere: a new one anyway
  Leave,      // Q when the battle runs elsewhere
  Quit        // Ctrl-C at either
};

struct OfferReply {
  OfferAnswer answer;
  std::deque<std::string> keysAfter;  // decoded with the answer: the battle's
};

// Shows the question in a screen `width` columns wide and waits for Y, N or
// Ctrl-C (Quit: nothing is changed), or for a battle in use N, Q or Ctrl-C;
// other keys are ignored. Keys already pending when the question has been
// shown are thrown away, so that a key meant for the title cannot answer
// it; keys that come with or after the answer are the battle's.
OfferReply askResumeOffer(TerminalBackend& terminal, Clock& clock, int width, const ResumeOffer& offer);

// N at the offer: marks the journal offered as set aside, if its path still
// names it. Should the mark not take, the battle is only offered again.
void setAsideOffered(const ResumeOffer& offer);

}  // namespace tarnwick
