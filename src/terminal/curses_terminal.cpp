#include "terminal/curses_terminal.h"

// ncurses' macros (clear, move, timeout...) would clash with our names.
#define NCURSES_NOMACROS
#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "terminal/curses_keys.h"
#include "system/fault.h"
#include "system/file_descriptor.h"
#include "terminal/key_decoder.h"
#include "system/monotonic_clock.h"
#include "system/signals.h"
#include "terminal/screen.h"

namespace tarnwick {

namespace {

// A string capability of the terminal description; nullopt when absent (or empty).
std::optional<std::string> capabilityString(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1) || *s == '\0') return std::nullopt;
  return s;
}

// xterm's private mode "send Esc when Meta modifies a key": saved, set
// while the program runs, and restored. A stock xterm sends Alt-r as the
// character 'r' with its top bit set (in UTF-8, two bytes) instead.
constexpr const char* kSaveAltMode = "\x1b[?1036s";
constexpr const char* kSetAltMode = "\x1b[?1036h";
constexpr const char* kRestoreAltMode = "\x1b[?1036r";
// DECRQSS for DECSCUSR: which caret shape is set now?
constexpr const char* kAskCaretShape = "\x1bP$q q\x1b\\";
// The device attributes, which every terminal answers: asked after the
// shape, their answer says that any answer to the shape has come.
constexpr const char* kAskAttributes = "\x1b[c";

// xterm, and the emulators that take its description: they know the Alt
// mode, or ignore it. screen, tmux and the Linux console have no such mode.
bool isXtermKin(const char* name) {
  std::string_view type = name != nullptr ? name : "";
  return type == "xterm" || type.starts_with("xterm-");
}

// The caret's shape in an answer to kAskCaretShape, "1$r4 q" for a steady
// underline. Terminals have differed on which status digit means a valid
// request, so the setting's own form decides.
std::optional<int> caretShapeIn(std::string_view body) {
  if (body.size() < 3 || (body[0] != '0' && body[0] != '1') || body.substr(1, 2) != "$r") return std::nullopt;
  std::string_view setting = body.substr(3);
  if (!setting.ends_with(" q")) return std::nullopt;
  std::string_view digits = setting.substr(0, setting.size() - 2);
  if (digits.empty() || digits.size() > 2) return std::nullopt;
  int shape = 0;
  for (char d : digits) {
    if (d < '0' || d > '9') return std::nullopt;
    shape = shape * 10 + (d - '0');
  }
  return shape;
}

}  // namespace

namespace {

FILE* streamFor(int fd, FILE* standard, int standardFd, const char* mode) {
  if (fd == standardFd) return standard;
  FileDescriptor copy(fcntl(fd, F_DUPFD_CLOEXEC, 0));
  if (!copy.valid()) return nullptr;
  FILE* f = fdopen(copy.get(), mode);
  if (f != nullptr) copy.release();  // the stream owns it now
  return f;
}

void closeStream(FILE*& f) {
  if (f != nullptr && f != stdin && f != stdout) std::fclose(f);
  f = nullptr;
}

}  // namespace

CursesTerminal::CursesTerminal(int inFd, int outFd, const char* termType) : inFd_(inFd), outFd_(outFd) {
  in_ = streamFor(inFd, stdin, STDIN_FILENO, "r");
  out_ = streamFor(outFd, stdout, STDOUT_FILENO, "w");
  if (in_ == nullptr || out_ == nullptr) {
    closeStream(in_);
    closeStream(out_);
    throw std::runtime_error("cannot open the terminal");
  }
  // Ours before ncurses starts, so it installs no handlers of its own for
  // these signals.
  try {
    signals_.emplace(SignalCatcher::Share::EndsAndTerminal);
  } catch (const std::runtime_error&) {
    closeStream(in_);
    closeStream(out_);
    throw std::runtime_error("cannot open the terminal");
  }
  use_tioctl(TRUE);  // the window's real size wins over LINES and COLUMNS
  curses_ = newterm(termType, out_, in_);
  if (curses_ == nullptr) {
    signals_.reset();
    closeStream(in_);
    closeStream(out_);
    const char* term = termType ? termType : std::getenv("TERM");
    throw std::runtime_error(std::string("cannot use terminal type '") + (term ? term : "") + "'");
  }
  active_ = true;
  raw();  // Ctrl-C is a key, not a signal
  noecho();
  nonl();  // Enter arrives as a carriage return
  // ncurses never reads a key here (the decoder does), but the keypad must
  // be on for the terminal to send its described sequences.
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  // A refresh must never be cut short by pending keys: an unchanged model
  // is not drawn again, so a cut update would stay on the screen.
  typeahead(-1);
  curs_set(0);
  cursesCaret_ = 0;
  // Keys are read from the descriptor and decoded as they arrive; ncurses
  // is only asked which sequences the terminal description knows.
  sequences_ = std::make_unique<CursesKeySequences>();
  decoder_ = std::make_unique<KeyDecoder>(*sequences_);
  caretStyle_ = capabilityString("Ss");
  caretReset_ = capabilityString("Se");
  altSendsEsc_ = isXtermKin(termname());
  takeOverSettings();
  if (caretStyle_) {
    // Asked now, before any shape is set; the answers come among the keys
    // whenever they come, and a terminal that does not answer the shape
    // gets the reset.
    writeToTerminal(kAskCaretShape);
    writeToTerminal(kAskAttributes);
    decoder_->expectReply();
    decoder_->expectReply();
    answerOwed_ = true;
    askedAt_ = clock_.now();
  }
}

CursesTerminal::~CursesTerminal() { restore(); }

void CursesTerminal::restore() {
  if (!active_) return;
  // Still raw: an answer that came once the modes are given back would be
  // echoed, and left for the shell to run.
  readBackAnswer(false);
  active_ = false;
  curs_set(1);
  endwin();
  // After ncurses has written its last: its caret reset (xterm's cnorm
  // turns blinking off) would otherwise undo the shape given back.
  giveBackSettings();
  delscreen(curses_);
  curses_ = nullptr;
  signals_.reset();
  closeStream(in_);
  closeStream(out_);
}

void CursesTerminal::takeOverSettings() {
  if (altSendsEsc_) {
    writeToTerminal(kSaveAltMode);
    writeToTerminal(kSetAltMode);
  }
}

void CursesTerminal::giveBackSettings() {
  if (shapedCaret_) {
    // The shape the terminal had, else its own reset.
    if (ownCaretShape_)
      writeToTerminal(tiparm(caretStyle_->c_str(), *ownCaretShape_));
    else
      writeToTerminal(caretReset_ ? caretReset_->c_str() : tiparm(caretStyle_->c_str(), 0));
    shapedCaret_ = false;
  }
  if (altSendsEsc_) writeToTerminal(kRestoreAltMode);
}

void CursesTerminal::noteReply(const TerminalReply& reply) {
  if (reply.kind == TerminalReply::Kind::Attributes) {
    // The last asked: whatever the shape's answer was to be has come.
    answerOwed_ = false;
    decoder_->repliesOver();
    return;
  }
  if (std::optional<int> shape = reply.whole ? caretShapeIn(reply.body) : std::nullopt) ownCaretShape_ = shape;
}

// A byte at a time, so that nothing typed after the answer is taken from
// whoever reads the terminal next. A terminal that has gone ends it.
void CursesTerminal::readBackAnswer(bool keepKeys) {
  while (answerOwed_) {
    pollfd fd = {inFd_, POLLIN, 0};
    int n = poll(&fd, 1, clock_.millisecondsUntil(askedAt_ + kAnswerWait));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || (fd.revents & POLLIN) == 0) return;
    char byte;
    ssize_t got = read(inFd_, &byte, 1);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) return;
    decoder_->feed(std::string_view(&byte, 1), clock_.now());
    if (keepKeys) {
      collectKeys();
    } else {
      while (decoder_->hasKey()) decoder_->takeKey();
      while (decoder_->hasReply()) noteReply(decoder_->takeReply());
    }
  }
}

void CursesTerminal::show(const Screen& screen, Caret caret) {
  if (!active_) return;
  bool unchanged = drawn_ && screen_ == &screen && screen.version() == drawnVersion_ && caret == caret_ &&
                   screen.row() == drawnRow_ && screen.column() == drawnColumn_;
  screen_ = &screen;
  caret_ = caret;
  if (!unchanged) draw();
}

void CursesTerminal::draw() {
  if (!active_ || screen_ == nullptr) return;
  const Screen& screen = *screen_;
  drawn_ = true;
  drawnVersion_ = screen.version();
  drawnRow_ = screen.row();
  drawnColumn_ = screen.column();

  if (LINES < kMinRows || COLS < screen.width()) {
    // Too small to show the screen whole: say so until it is enlarged.
    erase();
    std::string need = "enlarge to at least " + std::to_string(screen.width()) + "x" + std::to_string(kMinRows);
    mvaddnstr(0, 0, "Terminal too small:", COLS);
    if (LINES > 1) mvaddnstr(1, 0, need.c_str(), COLS);
    setCaret(Caret::Hidden);
    refresh();
    drawnRowsValid_ = false;
    tooSmall_ = true;
    return;
  }
  tooSmall_ = false;

  // Handing ncurses only the rows that changed keeps a keystroke cheap: it
  // would find the one changed cell anyway, but only after comparing all
  // two thousand.
  if (!drawnRowsValid_) {
    erase();
    for (std::string& row : drawnRows_) row.clear();
    drawnRowsValid_ = true;
  }
  int rows = LINES < Screen::kRows ? LINES : Screen::kRows;
  std::string text;
  for (int r = 1; r <= rows; ++r) {
    text.clear();
    for (int c = 1; c <= screen.width(); ++c) {
      unsigned char ch = static_cast<unsigned char>(screen.at(r, c));
      text += ch >= 0x20 && ch < 0x7F ? static_cast<char>(ch) : '?';
    }
    std::string& drawn = drawnRows_[r - 1];
    if (text == drawn) continue;
    mvaddnstr(r - 1, 0, text.c_str(), screen.width());
    drawn = text;
  }
  int row = screen.row() <= rows ? screen.row() : rows;
  int column = screen.column() <= COLS ? screen.column() : COLS;
  move(row - 1, column - 1);
  setCaret(caret_);
  refresh();
}

void CursesTerminal::setCaret(Caret caret) {
  int want = caret == Caret::Hidden ? 0 : caret == Caret::Underline ? 1 : 2;
  if (want == cursesCaret_) return;
  if (caretStyle_) {
    // A steady underline for typing over, a steady block for inserting.
    if (want == 0) {
      curs_set(0);
    } else {
      if (cursesCaret_ == 0) curs_set(1);
      shapeCaret(want);
    }
    cursesCaret_ = want;
    return;
  }
  // Without the cursor-style capability the block is ncurses' "very
  // visible" caret. Some terminals (tmux) only make the caret visible on the
  // way to it, so go through the normal caret first.
  if (want == 2 && cursesCaret_ != 1) curs_set(1);
  curs_set(want);
  cursesCaret_ = want;
}

void CursesTerminal::shapeCaret(int want) {
  writeToTerminal(tiparm(caretStyle_->c_str(), want == 1 ? 4 : 2));
  shapedCaret_ = true;
}

// ncurses has sent all it had by now (curs_set and refresh flush), so a
// sequence written straight to the terminal keeps its place.
void CursesTerminal::writeToTerminal(const char* sequence) {
  if (sequence == nullptr) return;
  std::fflush(out_);
  std::string_view text(sequence);
  while (!text.empty()) {
    ssize_t n = ::write(outFd_, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a terminal that is gone is noticed at the next key read
    text.remove_prefix(static_cast<size_t>(n));
  }
}

void CursesTerminal::handleResize() {
  winsize ws{};
  if (ioctl(outFd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) resizeterm(ws.ws_row, ws.ws_col);
  clearok(curscr, TRUE);  // the terminal may have rearranged what it showed
  drawnRowsValid_ = false;
  draw();
}

void CursesTerminal::stopUntilContinued() {
  readBackAnswer(true);  // as in restore(): the shell reads the input meanwhile
  endwin();
  giveBackSettings();  // after endwin, as in restore()
  signals_->stopAsAsked();
  // Continued (or never stopped: an orphaned process group is not).
  takeOverSettings();
  if (caretStyle_ && cursesCaret_ > 0) shapeCaret(cursesCaret_);
  // Drawn afresh, at the window's size now; ncurses takes the terminal's
  // modes back at the refresh.
  handleResize();
  if (screen_ == nullptr) refresh();
}

void CursesTerminal::bell() {
  if (active_) beep();
}

std::string CursesTerminal::pollKey() {
  if (!active_) throw TerminalClosed{0};
  drainSignalWakeUps();
  if (std::optional<std::string> key = nextKey()) return *key;
  return "";
}

std::string CursesTerminal::waitKey() {
  if (!active_) throw TerminalClosed{0};
  for (;;) {
    drainSignalWakeUps();  // before the checks, so a signal after them still wakes poll()
    if (std::optional<std::string> key = nextKey()) return *key;
    // An Esc or a sequence begun is settled when its delay runs out.
    std::optional<double> deadline = decoder_->deadline();
    waitForInput(deadline ? clock_.millisecondsUntil(*deadline) : -1);
  }
}

void CursesTerminal::pause(double seconds) {
  if (!active_) return;
  double until = clock_.now() + seconds;
  for (;;) {
    drainSignalWakeUps();
    if (signals_->takeStop()) stopUntilContinued();
    takeWhileWaiting();
    // A signal is acted on at the next key read, moments away.
    if (endingSignal() != 0) return;
    int wait = clock_.millisecondsUntil(until);
    if (wait == 0) return;
    waitForInput(wait);
  }
}

void CursesTerminal::takeWhileWaiting() {
  if (!active_) return;
  takeArrivedInput();
  collectKeys();
}

std::optional<std::string> CursesTerminal::nextKey() {
  if (int signo = endingSignal(); signo != 0) throw TerminalClosed{signo};
  if (signals_->takeStop()) stopUntilContinued();
  if (signals_->takeResize()) handleResize();
  takeArrivedInput();
  decoder_->advance(clock_.now());
  collectKeys();
  if (arrived_.empty()) return std::nullopt;
  std::string key = std::move(arrived_.front());
  arrived_.pop_front();
  return key;
}

// Keys leave the decoder as soon as they are whole, and are logged then.
void CursesTerminal::collectKeys() {
  while (decoder_->hasKey()) {
    std::string key = decoder_->takeKey().text;
    // While the screen cannot be seen a key would act unseen: refused, with
    // the reject sound, and never journaled.
    if (tooSmall_) {
      bell();
      continue;
    }
    arrived_.push_back(std::move(key));
    logKey(arrived_.back());
  }
  // Answers to requests are no keys: never logged, never taken as typed.
  while (decoder_->hasReply()) noteReply(decoder_->takeReply());
}

// Reads what the terminal has delivered, without waiting, and decodes it
// stamped with this moment. Throws TerminalClosed when the input is gone.
void CursesTerminal::takeArrivedInput() {
  char buffer[4096];
  for (;;) {
    pollfd fd = {inFd_, POLLIN, 0};
    int n = poll(&fd, 1, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw TerminalClosed{0};
    }
    if (n == 0) return;
    if (fd.revents & POLLNVAL) throw TerminalClosed{0};
    // Readable with nothing to read, or hung up, is the end of the input.
    ssize_t got = read(inFd_, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      throw TerminalClosed{0};
    }
    if (got == 0) throw TerminalClosed{0};
    decoder_->feed(std::string_view(buffer, static_cast<size_t>(got)), clock_.now());
    if (static_cast<size_t>(got) < sizeof buffer) return;
  }
}

// Waits (-1: without limit) until the input or the signal pipe has
// something, never spinning. What arrived is read by the caller.
void CursesTerminal::waitForInput(int timeoutMilliseconds) {
  pollfd fds[2] = {{inFd_, POLLIN, 0}, {signalWakeDescriptor(), POLLIN, 0}};
  if (poll(fds, 2, timeoutMilliseconds) < 0 && errno != EINTR) throw TerminalClosed{0};
}

}  // namespace tarnwick
