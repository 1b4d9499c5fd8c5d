// The outlook: a view aside from the battle that Ctrl-O opens at the
// exchange loop's questions. It reads the battle and never writes it; it
// works from the law of the draws, never from the battle's generator, so it
// can neither see the draws to come nor change them. Its keys are journaled
// but answer nothing, and when they are replayed (a resume, an undo) it only
// follows them: nothing is computed or drawn until a key is awaited live.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "battle/question.h"
#include "outlook/casualty_law.h"
#include "outlook/continuation.h"
#include "outlook/luck.h"
#include "outlook/outlook_answers.h"
#include "outlook/outlook_arithmetic.h"
#include "outlook/outlook_settings.h"
#include "terminal/screen.h"

namespace tarnwick {

class Console;

class OutlookSession : public Outlook {
 public:
  // About how many exchanges are fought between two looks at the keyboard:
  // a few milliseconds' work, so that a key is answered well within 20 ms.
  static constexpr int kExchangesPerStep = 40000;

  OutlookSession(Console& console, OutlookArithmetic& arithmetic);

  // Returns on Esc, Enter or Ctrl-O. Ctrl-Z and Ctrl-Y act as at the
  // question beneath: they throw from here, or are refused with the reject
  // sound and close the view.
  void open(const Battle& b, QuestionPlace where) override;

 private:
  // What a key does; false when it closes the view.
  bool take(const std::string& key);
  // Brings the figures up to the settings and shows them, then runs the
  // continuations a step at a time until all are done or a key comes.
  std::string showAndWait(const Battle& b);
  void draw();

  Console& console_;
  OutlookArithmetic& arithmetic_;
  Screen screen_;
  OutlookSettings settings_;
  // What the referee set (runs, exchanges ahead, stop rule, chart), kept
  // from one opening to the next for the battle. It follows the keys alone,
  // which are journaled, so a resume replaying them keeps the same.
  std::optional<OutlookSettings> kept_;
  std::optional<AnswerQuestions> asking_;
  // The figures, with the settings they were computed for.
  std::optional<OutlookSettings> lawFor_;
  CasualtyLaw law_;
  std::optional<BattleLuck> luck_;
  std::unique_ptr<OutlookRuns> heading_;
  std::optional<OutlookSettings> headingFor_;
  ContinuationFigures headingFigures_;
};

}  // namespace tarnwick
