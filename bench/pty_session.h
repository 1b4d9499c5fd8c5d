// One program run on a pseudo-terminal of its own (forkpty), with what it
// writes kept in a terminal model and counted.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal_model.h"

namespace tarnwick::bench {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct ChildEnd {
  int status = 0;      // as from wait4
  long maxRssKiB = 0;  // ru_maxrss
};

class PtySession {
 public:
  // Starts argv[0] with argv in `directory`, on a rows x columns terminal
  // described by TERM=`term`, with the library `preload` (if any) preloaded.
  PtySession(const std::vector<std::string>& argv, const std::string& term, const std::string& directory, int rows = 24,
             int columns = 80, const std::string& preload = "");
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  Clock::time_point started() const { return started_; }
  pid_t pid() const { return pid_; }
  const TerminalModel& screen() const { return screen_; }
  std::size_t bytesReceived() const { return received_; }
  std::size_t bytesSent() const { return sent_; }

  // The program's peak resident set so far (VmHWM), in KiB. Unlike the
  // ru_maxrss of wait4, it leaves out the pages of this process that the
  // child held between fork and exec.
  long peakRssKiB() const;

  void send(std::string_view bytes);

  // Reads until `done` holds, and returns the moment it did. Throws, with
  // the screen in the message, when `limit` passes or the program ends first.
  Clock::time_point waitUntil(const std::function<bool(const TerminalModel&)>& done, milliseconds limit,
                              const std::string& what);

  // Reads until nothing has arrived for `quiet`.
  void drain(milliseconds quiet);

  // Reads to the end of the program's output and collects its status.
  ChildEnd finish(milliseconds limit);

  std::string describeScreen() const;

 private:
  // Waits up to `timeout` for output and takes all of it; false at its end.
  bool pump(milliseconds timeout);

  TerminalModel screen_;
  Clock::time_point started_;
  pid_t pid_ = -1;
  int master_ = -1;
  bool ended_ = false;  // the pseudo-terminal reported end of output
  bool reaped_ = false;
  std::size_t received_ = 0;
  std::size_t sent_ = 0;
};

}  // namespace tarnwick::bench
