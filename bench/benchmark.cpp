// tarnwick_bench: drives build/tarnwick through a pseudo-terminal and sets
// each figure beside a floor measured in the same run:
//
//   start-up     exec to the title fully drawn, against floor_curses (an
//                ncurses program that draws one line and waits for a key);
//   keystrokes   a character typed at the first name entry until its echo
//                is on the screen, against floor_echo (a raw-mode program
//                that sends back every byte);
//   output       bytes written over a scripted battle of distant and close
//                exchanges, against the cells that changed between the
//                screens shown;
//   memory       peak RSS of that battle, against floor_curses.
//
// floor_curses_cxx, the same floor linked with the C++ runtime, is measured
// too: the part of a gap that it shares is the runtime's, not the program's.
//
// It links nothing but the C and C++ libraries and libutil (forkpty).
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "battle_script.h"
#include "pty_session.h"
#include "statistics.h"

namespace tarnwick::bench {
namespace {

struct Settings {
  std::string program = "build/tarnwick";
  std::string floorDirectory;  // where floor_curses and floor_echo are
  std::string term = "xterm-256color";
  std::string time = "12:00:00";
  int startRuns = 51;
  int keys = 1200;
  int exchanges = 52;
  int battles = 5;
};

constexpr milliseconds kEndLimit{10000};
constexpr int kEntryLimit = 250;  // characters typed before the entry is cleared with Esc

std::string directory;  // where the programs run (a record, if any, would land here)

double millisecondsBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

std::vector<std::string> tarnwickCommand(const Settings& s) { return {s.program, "--time", s.time}; }

// The program as the heading names it: relative to the current directory when
// it lies below it (build/tarnwick from the top of the repository), so that
// the heading does not depend on where the repository is checked out.
std::string shownPath(const std::string& program) {
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  if (error) return program;
  const std::filesystem::path relative =
      std::filesystem::path(program).lexically_normal().lexically_relative(here);
  if (relative.empty() || *relative.begin() == "..") return program;
  return relative.string();
}

void expectStatus(const ChildEnd& end, int status, const char* what) {
  bool ok = status >= 128 ? WIFSIGNALED(end.status) ? WTERMSIG(end.status) == status - 128
                                                     : WIFEXITED(end.status) && WEXITSTATUS(end.status) == status
                          : WIFEXITED(end.status) && WEXITSTATUS(end.status) == status;
  if (!ok) throw std::runtime_error(std::string(what) + " ended with wait status " + std::to_string(end.status));
}

// Exec to the title; the run is then ended with SIGTERM.
double tarnwickStartup(const Settings& s) {
  PtySession session(tarnwickCommand(s), s.term, directory);
  Clock::time_point drawn = session.waitUntil(titleDrawn, kEndLimit, "the title");
  kill(session.pid(), SIGTERM);
  expectStatus(session.finish(kEndLimit), 128 + SIGTERM, "tarnwick after SIGTERM");
  return millisecondsBetween(session.started(), drawn);
}

// Exec to its one line; then a key ends it.
double floorStartup(const Settings& s, const std::string& name, long* rssKiB) {
  PtySession session({s.floorDirectory + "/" + name}, s.term, directory);
  Clock::time_point drawn = session.waitUntil(
      [](const TerminalModel& screen) { return screen.rowText(12) == std::string(15, ' ') + "  For Varnholt Campaigns"; },
      kEndLimit, "the line of " + name);
  *rssKiB = session.peakRssKiB();
  session.send("q");
  expectStatus(session.finish(kEndLimit), 0, name.c_str());
  return millisecondsBetween(session.started(), drawn);
}

char typedCharacter(int i) { return static_cast<char>('a' + i % 26); }

double microsecondsBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::micro>(b - a).count();
}

// Characters typed into the name of side 1, each timed from its sending to
// its echo on the screen.
class TarnwickTyping {
 public:
  explicit TarnwickTyping(const Settings& s) : session_(tarnwickCommand(s), s.term, directory) {
    reachFirstName(session_);
    // The entry runs on from just after the prompt, wrapping at the right
    // edge. (Where the terminal's cursor stands is not relied on: the
    // caret's placement may still be on its way.)
    start_ = (session_.screen().lastNonBlankRow() - 1) * session_.screen().columns() + (kNameEntryColumn - 1);
  }

  double strike(int i) {
    if (length_ == kEntryLimit) {
      session_.send("\x1b");
      session_.waitUntil([&](const TerminalModel&) { return cellAt(start_) == ' ' && cellAt(start_ + length_ - 1) == ' '; },
                         kEndLimit, "the entry cleared by Esc");
      length_ = 0;
    }
    char c = typedCharacter(i);
    Clock::time_point sent = Clock::now();
    session_.send(std::string(1, c));
    Clock::time_point echoed =
        session_.waitUntil([&](const TerminalModel&) { return cellAt(start_ + length_) == c; }, kEndLimit, "an echo");
    ++length_;
    return microsecondsBetween(sent, echoed);
  }

  void end() {
    session_.send("\x03");  // Ctrl-C at a name entry: "*Break*"
    expectStatus(session_.finish(kEndLimit), 130, "tarnwick after Ctrl-C");
  }

 private:
  char cellAt(int offset) const {
    const TerminalModel& screen = session_.screen();
    return screen.cell(offset / screen.columns() + 1, offset % screen.columns() + 1);
  }

  PtySession session_;
  int start_ = 0;
  int length_ = 0;
};

// The same characters sent to floor_echo, each timed until it comes back.
class EchoTyping {
 public:
  explicit EchoTyping(const Settings& s) : session_({s.floorDirectory + "/floor_echo"}, s.term, directory) {
    session_.waitUntil([](const TerminalModel& screen) { return screen.rowText(1) == "ready"; }, kEndLimit,
                       "the echo program");
  }

  double strike(int i) {
    std::size_t expected = session_.bytesReceived() + 1;
    Clock::time_point sent = Clock::now();
    session_.send(std::string(1, typedCharacter(i)));
    Clock::time_point echoed = session_.waitUntil(
        [&](const TerminalModel&) { return session_.bytesReceived() >= expected; }, kEndLimit, "an echo");
    return microsecondsBetween(sent, echoed);
  }

  void end() {
    session_.send("\x04");
    expectStatus(session_.finish(kEndLimit), 0, "floor_echo");
  }

 private:
  PtySession session_;
};

// Both programs run at once and take their keys in turn, so that a change
// in the machine's load falls on both alike.
void measureKeystrokes(const Settings& s, std::vector<double>& ours, std::vector<double>& floor) {
  TarnwickTyping tarnwick(s);
  EchoTyping echo(s);
  for (int i = 0; i < s.keys; ++i) {
    ours.push_back(tarnwick.strike(i));
    floor.push_back(echo.strike(i));
  }
  tarnwick.end();
  echo.end();
}

struct BattleRun {
  std::size_t bytes = 0, cells = 0, blanked = 0;
  long rssKiB = 0;
};

// A whole battle: set-up, the exchanges, "E". Bytes and cells are counted
// from the first exchange question to the last end question; the peak RSS
// is read before "E".
BattleRun tarnwickBattle(const Settings& s) {
  PtySession session(tarnwickCommand(s), s.term, directory);
  reachFirstName(session);
  setUpSides(session, "1000000");
  session.drain(milliseconds(100));
  ChangedCells cells;
  cells.start(session.screen());
  std::size_t bytesBefore = session.bytesReceived();
  fightBattle(session, s.exchanges, &cells);
  session.drain(milliseconds(100));
  BattleRun run;
  run.bytes = session.bytesReceived() - bytesBefore;
  run.cells = cells.changed();
  run.blanked = cells.blanked();
  run.rssKiB = session.peakRssKiB();
  session.send("e");
  ChildEnd end = session.finish(kEndLimit);
  expectStatus(end, 0, "tarnwick after E");
  return run;
}

// ---- the table ----

std::string figure(double v, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

std::string withSpread(const Spread& s, int decimals) {
  return figure(s.median, decimals) + " [" + figure(s.p25, decimals) + "-" + figure(s.p75, decimals) + "]";
}

void row(const std::string& what, const std::string& ours, const std::string& floor, double ratio, double target) {
  std::printf("%-30s %-24s %-26s %6.2f  %4.1fx  %s\n", what.c_str(), ours.c_str(), floor.c_str(), ratio, target,
              ratio <= target ? "met" : "MISSED");
}

int usage(const char* self) {
  std::fprintf(stderr,
               "Usage: %s [--program PATH] [--floors DIR] [--term NAME] [--time HH:MM:SS]\n"
               "          [--start-runs N] [--keys N] [--exchanges N] [--battles N]\n",
               self);
  return 2;
}

int run(int argc, char** argv) {
  Settings s;
  s.floorDirectory = std::filesystem::path(argv[0]).parent_path().string();
  if (s.floorDirectory.empty()) s.floorDirectory = ".";
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) return usage(argv[0]);
    std::string v = argv[++i];
    if (a == "--program") s.program = v;
    else if (a == "--floors") s.floorDirectory = v;
    else if (a == "--term") s.term = v;
    else if (a == "--time") s.time = v;
    else if (a == "--start-runs") s.startRuns = std::max(1, std::atoi(v.c_str()));
    else if (a == "--keys") s.keys = std::max(1, std::atoi(v.c_str()));
    else if (a == "--exchanges") s.exchanges = std::max(1, std::atoi(v.c_str()));
    else if (a == "--battles") s.battles = std::max(1, std::atoi(v.c_str()));
    else return usage(argv[0]);
  }
  s.program = std::filesystem::absolute(s.program).string();
  s.floorDirectory = std::filesystem::absolute(s.floorDirectory).string();
  char scratch[] = "/tmp/tarnwick-bench.XXXXXX";
  if (!mkdtemp(scratch)) throw std::runtime_error("mkdtemp failed");
  directory = scratch;

  std::printf("tarnwick benchmark: %s --time %s, 80x24 pseudo-terminal, TERM=%s\n", shownPath(s.program).c_str(),
              s.time.c_str(), s.term.c_str());
  std::printf("(median [25th-75th percentile]; floors measured in the same run)\n\n");

  // One run of each first, so that none pays for a cold page cache.
  long rssKiB = 0;
  tarnwickStartup(s);
  floorStartup(s, "floor_curses", &rssKiB);
  floorStartup(s, "floor_curses_cxx", &rssKiB);
  std::vector<double> ourStart, floorStart, cxxStart, floorRss, cxxRss;
  for (int i = 0; i < s.startRuns; ++i) {
    ourStart.push_back(tarnwickStartup(s));
    floorStart.push_back(floorStartup(s, "floor_curses", &rssKiB));
    floorRss.push_back(static_cast<double>(rssKiB));
    cxxStart.push_back(floorStartup(s, "floor_curses_cxx", &rssKiB));
    cxxRss.push_back(static_cast<double>(rssKiB));
  }
  std::vector<double> ourKeyTimes, floorKeyTimes;
  measureKeystrokes(s, ourKeyTimes, floorKeyTimes);
  Spread ourKeys = spreadOf(ourKeyTimes), floorKeys = spreadOf(floorKeyTimes);
  std::vector<double> bytes, cells, written, rss;
  for (int i = 0; i < s.battles; ++i) {
    BattleRun b = tarnwickBattle(s);
    bytes.push_back(static_cast<double>(b.bytes));
    cells.push_back(static_cast<double>(b.cells));
    written.push_back(static_cast<double>(b.cells - b.blanked));
    rss.push_back(static_cast<double>(b.rssKiB));
  }
  std::filesystem::remove_all(directory);

  Spread start = spreadOf(ourStart), startFloor = spreadOf(floorStart), startCxx = spreadOf(cxxStart);
  Spread by = spreadOf(bytes), ce = spreadOf(cells), wr = spreadOf(written);
  Spread ours = spreadOf(rss), rssFloor = spreadOf(floorRss), rssCxx = spreadOf(cxxRss);
  std::printf("%-30s %-24s %-26s %6s  %5s\n", "measure", "tarnwick", "floor", "ratio", "target");
  row("start-up to title (ms)", withSpread(start, 2), withSpread(startFloor, 2), start.median / startFloor.median,
      1.5);
  row("keystroke echo, median (us)", withSpread(ourKeys, 1), withSpread(floorKeys, 1),
      ourKeys.median / floorKeys.median, 2.0);
  row("keystroke echo, p99 (us)", figure(ourKeys.p99, 1), figure(floorKeys.p99, 1), ourKeys.p99 / floorKeys.p99,
      2.0);
  row("output, " + std::to_string(s.exchanges) + " exchanges (bytes)", withSpread(by, 0),
      withSpread(ce, 0) + " cells", by.median / ce.median, 2.0);
  row("peak RSS (KiB)", withSpread(ours, 0), withSpread(rssFloor, 0), ours.median / rssFloor.median, 1.5);

  std::printf("\nthe floor with the C++ runtime linked in (floor_curses_cxx):\n");
  std::printf("  start-up %s ms (%.2fx floor_curses; tarnwick %.2fx this)\n", withSpread(startCxx, 2).c_str(),
              startCxx.median / startFloor.median, start.median / startCxx.median);
  std::printf("  peak RSS %s KiB (%.2fx floor_curses; tarnwick %.2fx this)\n", withSpread(rssCxx, 0).c_str(),
              rssCxx.median / rssFloor.median, ours.median / rssCxx.median);
  // A cell erased with others by one short sequence costs less than a byte;
  // a cell that takes a character costs at least one.
  std::printf("output against the %s cells that took a character (the rest became blank): %.2f bytes a cell\n",
              figure(wr.median, 0).c_str(), by.median / wr.median);
  std::printf("\nruns: start-up %d of each; keystrokes %zu of each; %d battle(s) of %d exchanges, one in three "
              "close.\n",
              s.startRuns, ourKeys.count, s.battles, s.exchanges);
  return 0;
}

}  // namespace
}  // namespace tarnwick::bench

int main(int argc, char** argv) {
  try {
    return tarnwick::bench::run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tarnwick_bench: %s\n", e.what());
    return 1;
  }
}
