/*
 * Runs the outlook as a loop: show the figures, wait for a key, let the key change the settings or
 * close the view. Figures are kept with the settings they were computed for, so a key costs only
 * the work it makes stale.
 */
#include "outlook/outlook_view.h"

#include <algorithm>

#include "battle/battle.h"
#include "battle/exchange_history.h"
#include "outlook/view_screens.h"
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

OutlookView::OutlookView(Console& console, ViewArithmetic& arithmetic)
    : console_(console), arithmetic_(arithmetic), screen_(console.screen().width()) {}

void OutlookView::open(const Battle& b, QuestionPlace where) {
  settings_ = settingsAt(b, where);
  asking_.reset();
  // The checks in showAndWait compare answers and not the starting state, so figures left from an
  // earlier opening would pass as current.
  lawFor_.reset();
  luck_.reset();
  heading_.reset();
  headingFor_.reset();
  for (;;) {
    // A replayed key is only followed: what it shows would never be seen.
    std::string key = console_.replayedKeyNext() ? console_.waitAsideKey() : showAndWait(b);
    if (keys::isRefused(key)) {
      console_.rejectSound();
      return;
    }
    if (!take(key)) return;
  }
}

bool OutlookView::take(const std::string& key) {
  // Tested before the open question, so this key closes the view even in the middle of one; Esc
  // and Enter go to the question first.
  if (keys::isOutlook(key)) return false;
  if (asking_) {
    asking_->take(key);
    if (asking_->done()) {
      // A cancelled question leaves the old answers standing.
      if (!asking_->cancelled()) {
        settings_.distant = asking_->distant();
        settings_.close = asking_->close();
      }
      asking_.reset();
    }
    return true;
  }
  if (closes(key)) return false;
  if (isLetter(key, 'A') || isLetter(key, 'M')) {
    const ExchangeKind kind = isLetter(key, 'A') ? ExchangeKind::Distant : ExchangeKind::Close;
    asking_.emplace(kind, matchupOf(settings_.start), settings_.distant, settings_.close);
    // A question already done at the start would otherwise swallow the next key.
    if (asking_->done()) asking_.reset();
    return true;
  }
  // The result is ignored: an unknown key changes nothing and the view stays open.
  applyKey(settings_, key);
  return true;
}

std::string OutlookView::showAndWait(const Battle& b) {
  if (!lawFor_ || lawFor_->nextAnswers() != settings_.nextAnswers()) {
    law_ = arithmetic_.nextExchange(settings_.start, settings_.nextAnswers());
    lawFor_ = settings_;
  }
  // Worked out once an opening, when the pane is first shown.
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
  for (int steps = 1; !heading_->done(); ++steps) {
    std::string key = console_.pollAsideKey();
    // The unfinished runs stay in heading_, so if the key leaves the continuation unchanged, the
    // next call carries on from here.
    if (!key.empty()) return key;
    // Looking further ahead lowers the count asked of each step, but never below 1.
    heading_->step(std::max(1, kExchangesPerStep / settings_.ahead));
    headingFigures_ = heading_->figures();
    if (steps % kStepsPerFrame == 0 || heading_->done()) draw();
  }
  return console_.waitAsideKey();
}

void OutlookView::draw() {
  ViewFrame frame;
  frame.settings = &settings_;
  frame.law = &law_;
  frame.heading = &headingFigures_;
  // Null until the luck has been worked out.
  frame.luck = luck_ ? &*luck_ : nullptr;
  frame.asking = asking_ ? asking_->prompt() : nullptr;
  drawView(screen_, frame);
  console_.backend().show(screen_, Caret::Hidden);
}

}  // namespace tarnwick
