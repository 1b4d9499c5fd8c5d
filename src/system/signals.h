// Every disposition the program gives a signal is set here, and nowhere else.
//
// - From the start of a run, SIGPIPE and SIGXFSZ are ignored: a record
//   command that exits early, a named pipe whose reader has gone, or a file
//   at its size limit must show as a printer fault, and a journal that
//   cannot grow is given up, instead of killing the program.
// - While a SignalCatcher lives, the signals that end the program (SIGTERM,
//   SIGHUP, SIGINT, SIGQUIT) are only noted, so that whatever waits (for a
//   key, for the printer, for a record command) stops and the terminal is
//   given back before the program ends; with the terminal's share, SIGWINCH
//   and SIGTSTP are noted too, for the terminal to act on.
// - A child about to run a record command gets every disposition back at
//   its default, and no signal blocked.
#pragma once

namespace tarnwick {

// SIGPIPE and SIGXFSZ ignored, for the rest of the run.
void ignoreSignalsThatWouldKill();

// In a child between fork and exec (async-signal-safe): every signal at its
// default, since ignored ones would survive exec, and none blocked.
void defaultSignalsForChild();

class SignalCatcher {
 public:
  enum class Share {
    Ends,             // the signals that end the program
    EndsAndTerminal,  // those, and the window's resizes and Ctrl-Z
  };

  // Only one may exist at a time. Throws std::runtime_error when its wake-up
  // pipe cannot be made.
  explicit SignalCatcher(Share share);
  ~SignalCatcher();
  SignalCatcher(const SignalCatcher&) = delete;
  SignalCatcher& operator=(const SignalCatcher&) = delete;

  // True once, for each resize or stop request noted since the last call.
  bool takeResize();
  bool takeStop();

  // Stops the program as an uncaught SIGTSTP does, and returns once it is
  // continued (at once in an orphaned process group, which is not stopped).
  void stopAsAsked();
};

// The signal that asked the program to end while the catcher lives, or 0.
// Without a catcher such a signal ends the program by itself.
int endingSignal();

// Readable whenever a caught signal has arrived since the last
// drainSignalWakeUps(), so that a poll() including it cannot miss one that
// comes just before it begins; -1 when no catcher lives.
int signalWakeDescriptor();
void drainSignalWakeUps();

// Ends the program as `signo` does when nobody catches it (SIGQUIT dumps
// core where the user allows that); exits with 128 + signo should it still
// be running. Called with the terminal given back.
[[noreturn]] void endAsSignalled(int signo);

}  // namespace tarnwick
