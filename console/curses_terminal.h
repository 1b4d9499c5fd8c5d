// The real terminal, through ncurses: shows the screen model at the top-left,
// turns key presses into key texts, rings the bell. Raw input, so Ctrl-C is
// a key; SIGTERM, SIGHUP and SIGINT from outside end a key wait with
// TerminalClosed. Only one may exist at a time (it owns the signal handlers).
#pragma once

#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "console/terminal_backend.h"

struct screen;  // ncurses' SCREEN

namespace tarnwick {

class CursesTerminal : public TerminalBackend {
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
  void bell() override;

  // Gives the terminal back as it was (modes, caret, normal screen) and puts
  // the signal handlers back. Safe to call more than once.
  void restore();

 private:
  // The next decoded key, or nullopt when none is pending. Acts on signals
  // and resizes first.
  std::optional<std::string> nextKey();
  std::string decode(int ch);
  std::string decodeEscape();
  std::string decodeMultibyte(int lead);
  // Waits (-1: without limit) until the input or the signal pipe has
  // something, never spinning; throws TerminalClosed when the input is gone.
  void waitForInput(int timeoutMilliseconds);
  void handleResize();
  void draw();
  void setCaret(Caret caret);

  int inFd_;
  int outFd_;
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
  // Codes of the extended ctrl-cursor keys of this terminal, 0 when absent.
  int ctrlHome_ = 0, ctrlEnd_ = 0, ctrlLeft_ = 0, ctrlRight_ = 0;
};

}  // namespace tarnwick
