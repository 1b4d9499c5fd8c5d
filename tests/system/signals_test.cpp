// The one owner of signal dispositions: what a catcher notes, that it wakes
// a poll, that it gives every disposition back, and how the program ends by
// a signal.
#include "system/signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarnwick {
namespace {

// Returns the current handler of a signal; sigaction with a null new action reads the disposition
// without changing it.
void (*dispositionOf(int signo))(int) {
  struct sigaction now {};
  sigaction(signo, nullptr, &now);
  return now.sa_handler;
}

// The zero time-out makes this a glance, not a wait. While no catcher lives the descriptor is -1,
// which poll skips, so the answer is then false.
bool wakeReadable() {
  pollfd p = {signalWakeDescriptor(), POLLIN, 0};
  return poll(&p, 1, 0) == 1;
}

TEST(SignalCatcher, NotesTheFirstSignalToEndWakesAPollAndGivesTheDispositionsBack) {
  for (int signo : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    SCOPED_TRACE(signo);
    ASSERT_EQ(dispositionOf(signo), SIG_DFL);
    {
      SignalCatcher catcher(SignalCatcher::Share::Ends);
      EXPECT_EQ(endingSignal(), 0);
      EXPECT_FALSE(wakeReadable());
      ASSERT_EQ(raise(signo), 0);
      EXPECT_EQ(endingSignal(), signo);
      EXPECT_TRUE(wakeReadable());
      // Draining empties the wake-up but not the noted signal, which is still found after the next
      // raise.
      drainSignalWakeUps();
      EXPECT_FALSE(wakeReadable());
      // A second signal that differs from the first: SIGHUP after SIGTERM, SIGTERM after the
      // others.
      ASSERT_EQ(raise(SIGTERM == signo ? SIGHUP : SIGTERM), 0);
      EXPECT_EQ(endingSignal(), signo) << "the first one decides how the program ends";
    }
    EXPECT_EQ(dispositionOf(signo), SIG_DFL);
    EXPECT_EQ(endingSignal(), 0) << "nobody is left to act on it";
    EXPECT_EQ(signalWakeDescriptor(), -1);
  }
}

TEST(SignalCatcher, TheTerminalsShareNotesResizesAndStopsWithoutEnding) {
  ASSERT_EQ(dispositionOf(SIGWINCH), SIG_DFL);
  {
    SignalCatcher ends(SignalCatcher::Share::Ends);
    EXPECT_EQ(dispositionOf(SIGWINCH), SIG_DFL);
    EXPECT_EQ(dispositionOf(SIGTSTP), SIG_DFL) << "Ctrl-Z stops a program that no longer has its terminal";
  }
  // The first catcher went with its block, so the two never hold the dispositions at once.
  SignalCatcher catcher(SignalCatcher::Share::EndsAndTerminal);
  ASSERT_EQ(raise(SIGWINCH), 0);
  ASSERT_EQ(raise(SIGTSTP), 0);  // caught: the program is not stopped
  EXPECT_EQ(endingSignal(), 0);
  EXPECT_TRUE(wakeReadable());
  EXPECT_TRUE(catcher.takeResize());
  EXPECT_FALSE(catcher.takeResize());
  EXPECT_TRUE(catcher.takeStop());
  EXPECT_FALSE(catcher.takeStop());
}

// How a child that ends by `signo` looks to its parent.
int endedBy(int signo) {
  pid_t child = fork();
  if (child == 0) {
    rlimit noCore{0, 0};
    // SIGQUIT's default action dumps core; the zero limit keeps the child from leaving a core
    // file.
    setrlimit(RLIMIT_CORE, &noCore);
    SignalCatcher catcher(SignalCatcher::Share::Ends);
    raise(signo);
    // The child must end here, or it would run on into the parent's code below.
    endAsSignalled(endingSignal());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

// SIGTERM is 15, so its child exits with 143; SIGHUP (1) gives 129 and SIGINT (2) gives 130.
TEST(EndAsSignalled, QuitEndsByItsDefaultActionTheOthersWith128PlusTheirNumber) {
  int quit = endedBy(SIGQUIT);
  EXPECT_TRUE(WIFSIGNALED(quit) && WTERMSIG(quit) == SIGQUIT) << "for the core dump where one is allowed";
  for (int signo : {SIGTERM, SIGHUP, SIGINT}) {
    int status = endedBy(signo);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + signo) << signo;
  }
}

}  // namespace
}  // namespace tarnwick
