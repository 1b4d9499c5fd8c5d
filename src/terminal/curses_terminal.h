// The real terminal, through ncurses: shows the screen model at the top-left,
// reads the bytes typed as they arrive and has them decoded into key texts,
// rings the bell. Raw input, so Ctrl-C is
// a key; SIGTERM, SIGHUP, SIGINT and SIGQUIT from outside end a key wait
// with TerminalClosed; SIGTSTP gives the terminal back until the program is
// continued. Only one may exist at a time (it holds the SignalCatcher).
#pragma once

#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "system/monotonic_clock.h"
#include "system/signals.h"
#include "terminal/key_decoder.h"
#include "terminal/terminal_backend.h"
#include "terminal/wait_companion.h"

struct screen;  // ncurses' SCREEN

namespace tarnwick {

class CursesTerminal : public TerminalBackend, public WaitCompanion {
 public:
  // The smallest terminal that can show a screen (row 25 is never written).
  static constexpr int kMinColumns = 40;
  static constexpr int kMinRows = 24;

  // Puts the terminal on the given descriptors into raw, no-echo mode with
  // the caret hidden. termType null means $TERM. Throws std::runtime_error
  // when the terminal cannot be set up.
  explicit CursesTerminal(int inFd = STDIN_FILENO, int outFd = STDOUT_FILENO, const char* termType = nullptr);
  ~CursesTerminal() override;
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;

  void show(const Screen& screen, Caret caret) override;
  std::string pollKey() override;
  std::string waitKey() override;
  void pause(double seconds) override;
  void bell() override;

  // While the program waits on the printer: keys are taken as they arrive.
  int waitDescriptor() const override { return inFd_; }
  void takeWhileWaiting() override;

  // Gives the terminal back as it was (modes, caret and its shape, Alt,
  // normal screen) and puts the signal handlers back, with no answer of the
  // terminal's left in its input. Safe to call more than once.
  void restore();

  // How long after the requests the terminal's answers are waited for when
  // it is given back, if they have not all come. Every terminal answers the
  // last (its attributes) at once; one that does not costs this only to a
  // run that ends sooner.
  static constexpr double kAnswerWait = 1.0;

 private:
  // The next decoded key, or nullopt when none is pending. Acts on signals
  // and resizes first.
  std::optional<std::string> nextKey();
  void takeArrivedInput();
  void collectKeys();
  void waitForInput(int timeoutMilliseconds);
  void handleResize();
  // Stops the program as SIGTSTP asked, with the terminal given back, and
  // takes it again once the program is continued.
  void stopUntilContinued();
  // The terminal's own settings that the program changes while it runs:
  // taken over, and given back as they were.
  void takeOverSettings();
  void giveBackSettings();
  void noteReply(const TerminalReply& reply);
  // Reads the input until the answers asked for have come, or kAnswerWait
  // after the requests; keys read on the way are kept when `keepKeys`,
  // else dropped.
  void readBackAnswer(bool keepKeys);
  void draw();
  void setCaret(Caret caret);
  // Sends the shape for want 1 (underline) or 2 (block).
  void shapeCaret(int want);
  void writeToTerminal(const char* sequence);

  int inFd_;
  int outFd_;
  MonotonicClock& clock_ = systemMonotonicClock();  // when keys arrive, how long to wait
  std::optional<SignalCatcher> signals_;            // while the terminal is ours
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
  ::screen* curses_ = nullptr;
  bool active_ = false;
  const Screen* screen_ = nullptr;  // the model last shown, redrawn on resize
  Caret caret_ = Caret::Hidden;     // the caret last asked for
  int cursesCaret_ = -1;            // what curs_set last set
  uint64_t drawnVersion_ = 0;
  bool drawn_ = false;
  int drawnRow_ = 0, drawnColumn_ = 0;
  // The rows as last handed to ncurses; only rows that differ are handed
  // again. Cleared whenever the terminal's picture cannot be trusted.
  std::array<std::string, 25> drawnRows_;
  bool drawnRowsValid_ = false;
  bool tooSmall_ = false;  // "Terminal too small" is shown instead of the screen
  std::unique_ptr<KeySequences> sequences_;
  std::unique_ptr<KeyDecoder> decoder_;
  std::deque<std::string> arrived_;  // decoded keys, in the order they came
  // The cursor-style capability and its reset, when the terminal has them.
  std::optional<std::string> caretStyle_, caretReset_;
  bool shapedCaret_ = false;  // a caret shape was set and must be reset
  // The shape the terminal said its caret had when asked at the start,
  // given back instead of the reset.
  std::optional<int> ownCaretShape_;
  bool answerOwed_ = false;  // answers were asked for and have not all come
  double askedAt_ = 0;
  // An xterm (or kin), whose Alt-sends-Esc mode is set while the program runs.
  bool altSendsEsc_ = false;
};

}  // namespace tarnwick
