#include "console/curses_terminal.h"

// ncurses' macros (clear, move, timeout...) would clash with our names.
#define NCURSES_NOMACROS
#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <stdexcept>

#include "faults/fault.h"
#include "console/keys.h"
#include "console/screen.h"

namespace tarnwick {

namespace {

// Set by the signal handlers; acted on by the key loop, never inside a handler.
volatile sig_atomic_t gPendingSignal = 0;
volatile sig_atomic_t gResized = 0;
// Self-pipe: a handler writes a byte so that a blocked poll() wakes up.
int gWakeFds[2] = {-1, -1};

constexpr int kCaughtSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGWINCH};
constexpr int kSignalCount = sizeof kCaughtSignals / sizeof kCaughtSignals[0];
struct sigaction gPrevious[kSignalCount];

extern "C" void onSignal(int signo) {
  int saved = errno;
  if (signo == SIGWINCH)
    gResized = 1;
  else
    gPendingSignal = signo;
  if (gWakeFds[1] >= 0) {
    char byte = 0;
    if (write(gWakeFds[1], &byte, 1) < 0) {
      // The pipe is full: a wake-up is already pending.
    }
  }
  errno = saved;
}

void installHandlers() {
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a blocked poll() must return
  for (int i = 0; i < kSignalCount; ++i) sigaction(kCaughtSignals[i], &sa, &gPrevious[i]);
}

void removeHandlers() {
  for (int i = 0; i < kSignalCount; ++i) sigaction(kCaughtSignals[i], &gPrevious[i], nullptr);
}

void closeWakePipe() {
  for (int& fd : gWakeFds) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

void drainWakePipe() {
  char buf[64];
  while (gWakeFds[0] >= 0 && read(gWakeFds[0], buf, sizeof buf) > 0) {
  }
}

// The key code ncurses gives for a terminfo key capability, 0 when absent.
int keyCodeOf(const char* capability) {
  char* sequence = tigetstr(capability);
  if (sequence == nullptr || sequence == reinterpret_cast<char*>(-1)) return 0;
  int code = key_defined(sequence);
  return code > 0 ? code : 0;
}

// How long to wait for the rest of a sequence or character already begun.
constexpr int kFollowUpMilliseconds = 25;

}  // namespace

namespace {

FILE* streamFor(int fd, FILE* standard, int standardFd, const char* mode) {
  if (fd == standardFd) return standard;
  int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return nullptr;
  FILE* f = fdopen(copy, mode);
  if (f == nullptr) ::close(copy);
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
  if (in_ == nullptr || out_ == nullptr || pipe2(gWakeFds, O_NONBLOCK | O_CLOEXEC) != 0) {
    closeStream(in_);
    closeStream(out_);
    throw std::runtime_error("cannot open the terminal");
  }
  gPendingSignal = 0;
  gResized = 0;
  // Ours before ncurses starts, so it installs no handlers of its own for
  // these signals.
  installHandlers();
  use_tioctl(TRUE);  // the window's real size wins over LINES and COLUMNS
  curses_ = newterm(termType, out_, in_);
  if (curses_ == nullptr) {
    removeHandlers();
    closeWakePipe();
    closeStream(in_);
    closeStream(out_);
    const char* term = termType ? termType : std::getenv("TERM");
    throw std::runtime_error(std::string("cannot use terminal type '") + (term ? term : "") + "'");
  }
  active_ = true;
  raw();  // Ctrl-C is a key, not a signal
  noecho();
  nonl();  // Enter arrives as a carriage return
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  set_escdelay(25);  // a lone Esc is taken at once
  // A refresh must never be cut short by pending keys: an unchanged model
  // is not drawn again, so a cut update would stay on the screen.
  typeahead(-1);
  curs_set(0);
  cursesCaret_ = 0;
  ctrlHome_ = keyCodeOf("kHOM5");
  ctrlEnd_ = keyCodeOf("kEND5");
  ctrlLeft_ = keyCodeOf("kLFT5");
  ctrlRight_ = keyCodeOf("kRIT5");
}

CursesTerminal::~CursesTerminal() { restore(); }

void CursesTerminal::restore() {
  if (!active_) return;
  active_ = false;
  curs_set(1);
  endwin();
  delscreen(curses_);
  curses_ = nullptr;
  removeHandlers();
  closeWakePipe();
  closeStream(in_);
  closeStream(out_);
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
    return;
  }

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
  // Some terminals (tmux) only make the caret visible on the way to a
  // block, so go through the normal caret first.
  if (want == 2 && cursesCaret_ != 1) curs_set(1);
  curs_set(want);
  cursesCaret_ = want;
}

void CursesTerminal::handleResize() {
  winsize ws{};
  if (ioctl(outFd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
    resizeterm(ws.ws_row, ws.ws_col);
  clearok(curscr, TRUE);  // the terminal may have rearranged what it showed
  drawnRowsValid_ = false;
  draw();
}

void CursesTerminal::bell() {
  if (active_) beep();
}

std::string CursesTerminal::pollKey() {
  if (!active_) throw TerminalClosed{0};
  drainWakePipe();
  if (std::optional<std::string> key = nextKey()) return *key;
  waitForInput(0);  // only to notice a terminal that has gone away
  return "";
}

std::string CursesTerminal::waitKey() {
  if (!active_) throw TerminalClosed{0};
  for (;;) {
    drainWakePipe();  // before the checks, so a signal after them still wakes poll()
    if (std::optional<std::string> key = nextKey()) return *key;
    waitForInput(-1);
  }
}

std::optional<std::string> CursesTerminal::nextKey() {
  if (gPendingSignal != 0) throw TerminalClosed{gPendingSignal};
  if (gResized != 0) {
    gResized = 0;
    handleResize();
  }
  for (;;) {
    int ch = getch();
    if (ch == ERR) return std::nullopt;
    if (ch == KEY_RESIZE) {  // resizeterm's own notice; the size is taken already
      draw();
      continue;
    }
    return decode(ch);
  }
}

void CursesTerminal::waitForInput(int timeoutMilliseconds) {
  pollfd fds[2] = {{inFd_, POLLIN, 0}, {gWakeFds[0], POLLIN, 0}};
  int n = poll(fds, 2, timeoutMilliseconds);
  if (n < 0) {
    if (errno == EINTR) return;
    throw TerminalClosed{0};
  }
  if (fds[1].revents != 0) return;  // a signal: the next check acts on it
  if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) throw TerminalClosed{0};
  if (fds[0].revents & POLLIN) {
    // Readable with nothing to read is the end of the input.
    int pending = 0;
    if (ioctl(inFd_, FIONREAD, &pending) != 0 || pending <= 0) throw TerminalClosed{0};
  }
}

std::string CursesTerminal::decode(int ch) {
  using namespace keys;
  if (ch < 0x100) {
    switch (ch) {
      case '\r':
      case '\n': return std::string(1, kEnter);
      case 0x08:
      case 0x7F: return std::string(1, kBackspace);
      case 0x1B: return decodeEscape();
      case 0x00: return special(kOther);  // a NUL would read as half a special key
      default: break;
    }
    if (ch >= 0x80) return decodeMultibyte(ch);
    return std::string(1, static_cast<char>(ch));
  }
  switch (ch) {
    case KEY_ENTER: return std::string(1, kEnter);
    case KEY_BACKSPACE: return std::string(1, kBackspace);
    case KEY_UP: return special(kUp);
    case KEY_DOWN: return special(kDown);
    case KEY_LEFT: return special(kLeft);
    case KEY_RIGHT: return special(kRight);
    case KEY_HOME:
    case KEY_A1:
    case KEY_FIND: return special(kHome);
    case KEY_END:
    case KEY_C1:
    case KEY_SELECT: return special(kEnd);
    case KEY_PPAGE:
    case KEY_A3: return special(kPageUp);
    case KEY_NPAGE:
    case KEY_C3: return special(kPageDown);
    case KEY_IC: return special(kInsert);
    case KEY_DC: return special(kDelete);
    case KEY_F(11): return special(kF11);
    case KEY_F(12): return special(kF12);
    default: break;
  }
  if (ch >= KEY_F(1) && ch <= KEY_F(10)) return special(static_cast<unsigned char>(kF1 + (ch - KEY_F(1))));
  if (ch == ctrlHome_) return special(kCtrlHome);
  if (ch == ctrlEnd_) return special(kCtrlEnd);
  if (ch == ctrlLeft_) return special(kCtrlLeft);
  if (ch == ctrlRight_) return special(kCtrlRight);
  return special(kOther);
}

// Esc alone, Alt with a key (Esc followed at once by it), or the rest of an
// escape sequence that the terminal description does not know.
std::string CursesTerminal::decodeEscape() {
  using namespace keys;
  int next = getch();  // ncurses has already waited the escape delay
  if (next == ERR) return std::string(1, kEscape);
  if (next == 0x1B) {  // Esc, Esc: two keys
    ungetch(next);
    return std::string(1, kEscape);
  }
  if (next == '[' || next == 'O') {
    // CSI: parameters and intermediates, then a final byte; SS3: one byte.
    // A byte that cannot belong to the sequence (a control such as Enter,
    // another Esc, a byte of a UTF-8 character, a key ncurses decoded) ends
    // it and is left to arrive as a key of its own: a cut sequence must not
    // swallow the next key.
    timeout(kFollowUpMilliseconds);
    for (;;) {
      int c = getch();
      if (c == ERR) break;
      if (c < 0x20 || c > 0x7E) {
        ungetch(c);
        break;
      }
      if (next == 'O' || c >= 0x40) break;
    }
    nodelay(stdscr, TRUE);
    return special(kOther);
  }
  if (next >= 'a' && next <= 'z') return special(static_cast<unsigned char>(kAlt + (next - 'a')));
  if (next >= 'A' && next <= 'Z') return special(static_cast<unsigned char>(kAlt + (next - 'A')));
  if (next >= 0x80 && next < 0x100) decodeMultibyte(next);
  return special(kOther);
}

// A UTF-8 character is one key that no question accepts: its continuation
// bytes are taken with it so they cannot arrive as keys of their own.
std::string CursesTerminal::decodeMultibyte(int lead) {
  int follow = 0;
  if (lead >= 0xC2 && lead <= 0xDF)
    follow = 1;
  else if (lead >= 0xE0 && lead <= 0xEF)
    follow = 2;
  else if (lead >= 0xF0 && lead <= 0xF4)
    follow = 3;
  if (follow > 0) {
    timeout(kFollowUpMilliseconds);
    for (int i = 0; i < follow; ++i) {
      int c = getch();
      if (c == ERR) break;
      if (c > 0xFF || (c & 0xC0) != 0x80) {
        ungetch(c);
        break;
      }
    }
    nodelay(stdscr, TRUE);
  }
  return keys::special(keys::kOther);
}

}  // namespace tarnwick
