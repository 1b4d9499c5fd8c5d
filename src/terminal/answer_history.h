// What the console tells the layer that keeps the history of the answers,
// so that they can be taken back and given back (replay/undoable_terminal.h),
// and the keys it takes from that layer for the outlook, which answer
// nothing. A console without one keeps no history: its questions and entry
// points go unmarked, and the outlook's keys are plain keys.
#pragma once

#include <string>

namespace tarnwick {

class AnswerHistory {
 public:
  virtual ~AnswerHistory() = default;
  // A question is asked for the first time; `lineEntry` for a typed one.
  virtual void questionAsked(bool lineEntry) = 0;
  // The program's flow could be entered again here with its state as it
  // stands (see startBattle), so that an answer taken back can start from a
  // copy of that state rather than from the first key.
  virtual void entryPoint() = 0;
  // A key for the outlook: journaled like any other, but no answer, so that
  // taking answers back and giving them back never sees it. A command is
  // carried out or refused as at a question.
  virtual std::string waitAsideKey() = 0;
  virtual std::string pollAsideKey() = 0;
  // The next key comes from a replay (a resume, or answers built again), so
  // nothing shown before it will be seen.
  virtual bool replayedKeyNext() const = 0;
};

}  // namespace tarnwick
