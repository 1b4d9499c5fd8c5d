#include "system/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <utility>

#include "system/file_descriptor.h"

namespace tarnwick {

namespace {

// Set by the handler; acted on by whoever waits, never inside the handler.
volatile sig_atomic_t gEnding = 0;
volatile sig_atomic_t gResized = 0;
volatile sig_atomic_t gStopAsked = 0;
// Self-pipe: the handler writes a byte so that a blocked poll() wakes up.
// Plain ints for the handler; opened and closed through FileDescriptor.
int gWakeFds[2] = {-1, -1};

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
// SIGTSTP too, so that ncurses does not stop the program with the caret's
// shape and the Alt mode still set.
constexpr int kTerminalSignals[] = {SIGWINCH, SIGTSTP};
constexpr int kMostCaught = sizeof kEndingSignals / sizeof kEndingSignals[0] +
                            sizeof kTerminalSignals / sizeof kTerminalSignals[0];

struct Caught {
  int signo;
  struct sigaction previous;
};
Caught gCaught[kMostCaught];
int gCaughtCount = 0;
bool gCatcherLives = false;

extern "C" void onSignal(int signo) {
  int saved = errno;
  if (signo == SIGWINCH)
    gResized = 1;
  else if (signo == SIGTSTP)
    gStopAsked = 1;
  else if (gEnding == 0)
    gEnding = signo;  // the first one decides how the program ends
  if (gWakeFds[1] >= 0) {
    char byte = 0;
    if (write(gWakeFds[1], &byte, 1) < 0) {
      // The pipe is full: a wake-up is already pending.
    }
  }
  errno = saved;
}

void catchSignal(int signo) {
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a blocked poll() or waitpid() must return
  Caught& c = gCaught[gCaughtCount++];
  c.signo = signo;
  sigaction(signo, &sa, &c.previous);
}

void ignore(int signo) {
  struct sigaction sa {};
  sa.sa_handler = SIG_IGN;
  sigemptyset(&sa.sa_mask);
  sigaction(signo, &sa, nullptr);
}

void closeWakePipe() {
  for (int& fd : gWakeFds) FileDescriptor(std::exchange(fd, -1)).reset();
}

}  // namespace

void ignoreSignalsThatWouldKill() {
  ignore(SIGPIPE);
  ignore(SIGXFSZ);
}

void defaultSignalsForChild() {
  for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

SignalCatcher::SignalCatcher(Share share) {
  if (gCatcherLives) throw std::logic_error("a second SignalCatcher");
  if (pipe2(gWakeFds, O_NONBLOCK | O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe for signals");
  gCatcherLives = true;
  gEnding = 0;
  gResized = 0;
  gStopAsked = 0;
  gCaughtCount = 0;
  for (int signo : kEndingSignals) catchSignal(signo);
  if (share == Share::EndsAndTerminal)
    for (int signo : kTerminalSignals) catchSignal(signo);
}

SignalCatcher::~SignalCatcher() {
  while (gCaughtCount > 0) {
    const Caught& c = gCaught[--gCaughtCount];
    sigaction(c.signo, &c.previous, nullptr);
  }
  closeWakePipe();
  // Acted on or not, a signal noted is no longer anyone's to act on: waits
  // from now on are ended by the signal itself.
  gEnding = 0;
  gResized = 0;
  gStopAsked = 0;
  gCatcherLives = false;
}

namespace {

// One noted since the last take: a second one in between is the same request.
bool take(volatile sig_atomic_t& flag) {
  if (flag == 0) return false;
  flag = 0;
  return true;
}

}  // namespace

bool SignalCatcher::takeResize() { return take(gResized); }

bool SignalCatcher::takeStop() { return take(gStopAsked); }

void SignalCatcher::stopAsAsked() {
  struct sigaction stop {
  }, ours{};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &ours);
  raise(SIGTSTP);
  sigaction(SIGTSTP, &ours, nullptr);
}

int endingSignal() { return gEnding; }

int signalWakeDescriptor() { return gWakeFds[0]; }

void drainSignalWakeUps() {
  char buf[64];
  while (gWakeFds[0] >= 0 && read(gWakeFds[0], buf, sizeof buf) > 0) {
  }
}

void endAsSignalled(int signo) {
  // A core dump is what SIGQUIT is sent for; the others' default is to end,
  // which the status below tells the shell as well.
  if (signo == SIGQUIT) {
    struct sigaction deflt {};
    deflt.sa_handler = SIG_DFL;
    sigemptyset(&deflt.sa_mask);
    sigaction(signo, &deflt, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signo);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signo);
  }
  _exit(128 + signo);
}

}  // namespace tarnwick
