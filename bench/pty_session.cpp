/*
 * Runs a program on a pseudo-terminal and keeps a model of its screen up to date from what it
 * prints. Output is read only in pump, so the screen changes only while waitUntil, drain or finish
 * is looping on it. Once pump sees the output end, ended_ stays set and nothing more is read.
 * finish then reaps the program; without it, the destructor kills and reaps.
 */
#include "pty_session.h"

#include <errno.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

namespace tarnwick::bench {

PtySession::PtySession(const std::vector<std::string>& argv, const std::string& term, const std::string& directory,
                       int rows, int columns, const std::string& preload)
    : screen_(rows, columns) {
  // The pointers refer to the strings in argv, and the closing null is what execv needs to find
  // the end.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);

  // Taken before the fork, so times measured from here include starting the process.
  started_ = Clock::now();
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error(std::string("forkpty: ") + strerror(errno));
  if (pid_ == 0) {
    // The directory changes before execv, so a relative program path is resolved from there. _exit
    // keeps the child from running the parent's exit handlers or flushing its copied stdio
    // buffers.
    if (chdir(directory.c_str()) != 0) _exit(126);
    setenv("TERM", term.c_str(), 1);
    // ncurses would take these over the window size given to forkpty.
    unsetenv("LINES");
    unsetenv("COLUMNS");
    if (!preload.empty()) setenv("LD_PRELOAD", preload.c_str(), 1);
    execv(args[0], args.data());
    _exit(127);
  }
}

PtySession::~PtySession() {
  if (!reaped_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

// A write may take only part of the bytes, so the rest is offered again; sent_ grows by what was
// accepted.
void PtySession::send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error(std::string("write to the pseudo-terminal: ") + strerror(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
    sent_ += static_cast<std::size_t>(n);
  }
}

// False means the output has ended. A timeout or an interrupted call also returns true, so callers
// must check the clock or received_ themselves.
bool PtySession::pump(milliseconds timeout) {
  if (ended_) return false;
  pollfd p{master_, POLLIN, 0};
  int ready = poll(&p, 1, static_cast<int>(timeout.count()));
  if (ready < 0) {
    if (errno == EINTR) return true;
    throw std::runtime_error(std::string("poll: ") + strerror(errno));
  }
  if (ready == 0) return true;
  char buffer[65536];
  ssize_t n = read(master_, buffer, sizeof buffer);
  if (n > 0) {
    received_ += static_cast<std::size_t>(n);
    screen_.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    return true;
  }
  if (n < 0 && errno == EINTR) return true;
  ended_ = true;  // EIO once the program's side is closed
  return false;
}

Clock::time_point PtySession::waitUntil(const std::function<bool(const TerminalModel&)>& done, milliseconds limit,
                                        const std::string& what) {
  Clock::time_point deadline = Clock::now() + limit;
  for (;;) {
    if (done(screen_)) return Clock::now();
    Clock::time_point now = Clock::now();
    if (now >= deadline) throw std::runtime_error("timed out waiting for " + what + "\n" + describeScreen());
    // The cast rounds down, so with 0.4 ms left poll would get 0 and spin; the added millisecond
    // makes it 1.
    if (!pump(std::chrono::duration_cast<milliseconds>(deadline - now) + milliseconds(1)))
      throw std::runtime_error("the program ended while waiting for " + what + "\n" + describeScreen());
  }
}

// The quiet time starts afresh after every read, and there is no overall limit.
void PtySession::drain(milliseconds quiet) {
  for (;;) {
    std::size_t before = received_;
    if (!pump(quiet) || received_ == before) return;
  }
}

ChildEnd PtySession::finish(milliseconds limit) {
  Clock::time_point deadline = Clock::now() + limit;
  // Output is read to its end before wait4, because a program blocked on a full terminal buffer
  // would never exit.
  while (!ended_) {
    Clock::time_point now = Clock::now();
    if (now >= deadline) throw std::runtime_error("the program did not end\n" + describeScreen());
    pump(std::chrono::duration_cast<milliseconds>(deadline - now) + milliseconds(1));
  }
  ChildEnd end;
  rusage usage{};
  if (wait4(pid_, &end.status, 0, &usage) != pid_) throw std::runtime_error(std::string("wait4: ") + strerror(errno));
  reaped_ = true;
  end.maxRssKiB = usage.ru_maxrss;
  return end;
}

// Works only while the program runs: an exited process has no VmHWM line. stol skips the leading
// blanks and stops at the unit, so "VmHWM:   5120 kB" gives 5120.
long PtySession::peakRssKiB() const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  throw std::runtime_error("no VmHWM in /proc/" + std::to_string(pid_) + "/status");
}

std::string PtySession::describeScreen() const {
  std::string text = "--- screen (cursor at row " + std::to_string(screen_.cursorRow()) + ", column " +
                     std::to_string(screen_.cursorColumn()) + "):\n";
  for (int r = 1; r <= screen_.rows(); ++r) {
    text += '|';
    text += screen_.rowText(r);
    text += '\n';
  }
  return text;
}

}  // namespace tarnwick::bench
