#include "outlook/outlook_session.h"

#include <algorithm>

#include "battle/battle.h"
#include "battle/exchange_history.h"
#include "outlook/outlook_screens.h"
#include "terminal/command_keys.h"
#include "terminal/console.h"
#include "terminal/keys.h"

namespace tarnwick {

namespace {

// How many steps of continuations between two frames of figures so far.
constexpr int kStepsPerFrame = 8;

bool closes(const std::string& key) {
  return key == std::string(1, keys::kEscape) || key == std::string(1, keys::kEnter) || keys::isOutlook(key);
}

}  // namespace

OutlookSession::OutlookSession(Console& console, OutlookArithmetic& arithmetic)
    : console_(console), arithmetic_(arithmetic), screen_(console.screen().width()) {}

void OutlookSession::open(const Battle& b, QuestionPlace where) {
  settings_ = settingsAt(b, where);
  if (kept_) {
    settings_.ahead = kept_->ahead;
    settings_.stop = kept_->stop;
    settings_.runs = kept_->runs;
    settings_.chartSide = kept_->chartSide;
  }
  // A distant exchange's shooters cannot lose: the chart opens on its target.
  if (settings_.next == ExchangeKind::Distant)
    settings_.chartSide = opponentOf(settings_.nextAnswers().distant.attacker);
  asking_.reset();
  lawFor_.reset();
  luck_.reset();
  // However the session ends (a key, an undo thrown through it, the program
  // ending), the runs stop with it: no thread of them outlives the view.
  struct StopRuns {
    OutlookSession& session;
    ~StopRuns() {
      session.heading_.reset();
      session.headingFor_.reset();
    }
  } stopRuns{*this};
  for (;;) {
    // A replayed key is only followed: what it shows would never be seen.
    std::string key = console_.replayedKeyNext() ? console_.waitAsideKey() : showAndWait(b);
    if (keys::isRefused(key)) {
      console_.rejectSound();
      return;
    }
    const bool open = take(key);
    kept_ = settings_;
    if (!open) return;
  }
}

bool OutlookSession::take(const std::string& key) {
  if (keys::isOutlook(key)) return false;
  if (asking_) {
    asking_->take(key);
    if (asking_->done()) {
      if (!asking_->cancelled()) {
        settings_.distant = asking_->distant();
        settings_.close = asking_->close();
      }
      asking_.reset();
    }
    return true;
  }
  if (closes(key)) return false;
  // The keys' meanings give way to whatever the next key does.
  if (key != "?") settings_.help = false;
  if (isLetter(key, 'A') || isLetter(key, 'M')) {
    const ExchangeKind kind = isLetter(key, 'A') ? ExchangeKind::Distant : ExchangeKind::Close;
    asking_.emplace(kind, matchupOf(settings_.start), settings_.distant, settings_.close);
    if (asking_->done()) asking_.reset();
    return true;
  }
  applyKey(settings_, key);
  return true;
}

std::string OutlookSession::showAndWait(const Battle& b) {
  if (!lawFor_ || lawFor_->nextAnswers() != settings_.nextAnswers()) {
    law_ = arithmetic_.nextExchange(settings_.start, settings_.nextAnswers());
    lawFor_ = settings_;
  }
  if (settings_.luck && !luck_)
    luck_ = arithmetic_.luck(b.history != nullptr ? b.history->foughtSoFar() : std::vector<FoughtExchange>{});
  if (!headingFor_ || !sameContinuation(*headingFor_, settings_)) {
    ContinuationInputs in;
    in.start = settings_.start;
    in.next = settings_.nextAnswers();
    in.later = settings_.laterAnswers();
    in.ahead = settings_.ahead;
    in.stop = settings_.stop;
    in.runs = settings_.runs;
    heading_ = arithmetic_.heading(in);
    headingFor_ = settings_;
    headingFigures_ = heading_->figures();
  }
  draw();
  // Done is taken from the step whose figures are drawn: runs on threads of
  // their own may finish between the two.
  bool finished = heading_->done();
  for (int steps = 1; !finished; ++steps) {
    std::string key = console_.pollAsideKey();
    if (!key.empty()) return key;
    finished = heading_->step(std::max(1, kExchangesPerStep / settings_.ahead));
    headingFigures_ = heading_->figures();
    if (steps % kStepsPerFrame == 0 || finished) draw();
  }
  return console_.waitAsideKey();
}

void OutlookSession::draw() {
  OutlookFrame frame;
  frame.settings = &settings_;
  frame.law = &law_;
  frame.heading = &headingFigures_;
  frame.luck = luck_ ? &*luck_ : nullptr;
  frame.asking = asking_ ? asking_->prompt() : nullptr;
  drawOutlook(screen_, frame);
  console_.backend().show(screen_, Caret::Hidden);
}

}  // namespace tarnwick
