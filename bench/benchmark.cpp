// tarnwick_bench: drives build/tarnwick through a pseudo-terminal and sets
// each figure beside a floor measured in the same run:
//
//   start-up     exec to the title fully drawn, against floor_curses (an
//                ncurses program that draws one line and waits for a key);
//   keystrokes   a character typed at the first name entry until its echo
//                is on the screen, against floor_echo (a raw-mode program
//                that sends back every byte);
//   output       bytes written over a scripted battle of distant exchanges,
//                against the cells that took a new character between the
//                screens shown;
//   memory       peak RSS of that battle, against floor_curses.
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
  int startRuns = 21;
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
double floorStartup(const Settings& s, long* rssKiB) {
  PtySession session({s.floorDirectory + "/floor_curses"}, s.term, directory);
  Clock::time_point drawn = session.waitUntil(
      [](const TerminalModel& screen) { return screen.rowText(12) == std::string(15, ' ') + "  For Varnholt Campaigns"; },
      kEndLimit, "the floor's line");
  session.send("q");
  ChildEnd end = session.finish(kEndLimit);
  expectStatus(end, 0, "floor_curses");
  *rssKiB = end.maxRssKiB;
  return millisecondsBetween(session.started(), drawn);
}

char typedCharacter(int i) { return static_cast<char>('a' + i % 26); }

// Microseconds from each character sent to its echo on the screen, typed
// into the name of side 1.
std::vector<double> tarnwickKeystrokes(const Settings& s) {
  PtySession session(tarnwickCommand(s), s.term, directory);
  reachFirstName(session);
  const TerminalModel& screen = session.screen();
  // The entry runs on from the caret, wrapping at the right edge.
  const int start = (screen.cursorRow() - 1) * screen.columns() + (screen.cursorColumn() - 1);
  auto cellAt = [&](int offset) {
    return screen.cell(offset / screen.columns() + 1, offset % screen.columns() + 1);
  };
  std::vector<double> latencies;
  int length = 0;
  for (int i = 0; i < s.keys; ++i) {
    if (length == kEntryLimit) {
      session.send("\x1b");
      session.waitUntil([&](const TerminalModel&) { return cellAt(start) == ' ' && cellAt(start + length - 1) == ' '; },
                        kEndLimit, "the entry cleared by Esc");
      length = 0;
    }
    char c = typedCharacter(i);
    Clock::time_point sent = Clock::now();
    session.send(std::string(1, c));
    Clock::time_point echoed =
        session.waitUntil([&](const TerminalModel&) { return cellAt(start + length) == c; }, kEndLimit, "an echo");
    latencies.push_back(std::chrono::duration<double, std::micro>(echoed - sent).count());
    ++length;
  }
  session.send("\x03");  // Ctrl-C at a name entry: "*Break*"
  expectStatus(session.finish(kEndLimit), 130, "tarnwick after Ctrl-C");
  return latencies;
}

std::vector<double> floorKeystrokes(const Settings& s) {
  PtySession session({s.floorDirectory + "/floor_echo"}, s.term, directory);
  session.waitUntil([](const TerminalModel& screen) { return screen.rowText(1) == "ready"; }, kEndLimit,
                    "the echo program");
  std::vector<double> latencies;
  for (int i = 0; i < s.keys; ++i) {
    std::size_t expected = session.bytesReceived() + 1;
    Clock::time_point sent = Clock::now();
    session.send(std::string(1, typedCharacter(i)));
    Clock::time_point echoed =
        session.waitUntil([&](const TerminalModel&) { return session.bytesReceived() >= expected; }, kEndLimit,
                          "an echo");
    latencies.push_back(std::chrono::duration<double, std::micro>(echoed - sent).count());
  }
  session.send("\x04");
  expectStatus(session.finish(kEndLimit), 0, "floor_echo");
  return latencies;
}

struct BattleRun {
  std::size_t bytes = 0, cells = 0, blanked = 0;
  long rssKiB = 0;
};

// A whole battle: set-up, the exchanges, "E". Bytes and cells are counted
// from the first exchange question to the last end question.
BattleRun tarnwickBattle(const Settings& s) {
  PtySession session(tarnwickCommand(s), s.term, directory);
  reachFirstName(session);
  setUpSides(session, "1000000");
  session.drain(milliseconds(100));
  ChangedCells cells;
  cells.start(session.screen());
  std::size_t bytesBefore = session.bytesReceived();
  for (int i = 0; i < s.exchanges; ++i) {
    if (i > 0) answer(session, " ", kExchangeQuestion, &cells);
    distantExchange(session, i % 2 + 1, &cells);
  }
  session.drain(milliseconds(100));
  BattleRun run;
  run.bytes = session.bytesReceived() - bytesBefore;
  run.cells = cells.changed();
  run.blanked = cells.blanked();
  session.send("e");
  ChildEnd end = session.finish(kEndLimit);
  expectStatus(end, 0, "tarnwick after E");
  run.rssKiB = end.maxRssKiB;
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
  std::printf("%-30s %-24s %-24s %6.2f  %4.1fx  %s\n", what.c_str(), ours.c_str(), floor.c_str(), ratio, target,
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

  std::printf("tarnwick benchmark: %s --time %s, 80x24 pseudo-terminal, TERM=%s\n", s.program.c_str(),
              s.time.c_str(), s.term.c_str());
  std::printf("(median [25th-75th percentile]; floors measured in the same run)\n\n");

  // One run of each first, so that neither pays for a cold page cache.
  long floorRss = 0;
  tarnwickStartup(s);
  floorStartup(s, &floorRss);
  std::vector<double> ourStart, floorStart, floorRssRuns;
  for (int i = 0; i < s.startRuns; ++i) {
    ourStart.push_back(tarnwickStartup(s));
    floorStart.push_back(floorStartup(s, &floorRss));
    floorRssRuns.push_back(static_cast<double>(floorRss));
  }
  Spread ourKeys = spreadOf(tarnwickKeystrokes(s));
  Spread floorKeys = spreadOf(floorKeystrokes(s));
  std::vector<double> bytes, cells, blanked, cellsWritten, rss;
  for (int i = 0; i < s.battles; ++i) {
    BattleRun b = tarnwickBattle(s);
    bytes.push_back(static_cast<double>(b.bytes));
    cells.push_back(static_cast<double>(b.cells));
    blanked.push_back(static_cast<double>(b.blanked));
    cellsWritten.push_back(static_cast<double>(b.cells - b.blanked));
    rss.push_back(static_cast<double>(b.rssKiB));
  }
  std::filesystem::remove_all(directory);

  Spread a = spreadOf(ourStart), b = spreadOf(floorStart);
  Spread by = spreadOf(bytes), ce = spreadOf(cells), bl = spreadOf(blanked);
  Spread ours = spreadOf(rss), floors = spreadOf(floorRssRuns);
  std::printf("%-30s %-24s %-24s %6s  %5s  %s\n", "measure", "tarnwick", "floor", "ratio", "target", "");
  row("start-up to title (ms)", withSpread(a, 2), withSpread(b, 2), a.median / b.median, 1.5);
  row("keystroke echo, median (us)", withSpread(ourKeys, 1), withSpread(floorKeys, 1),
      ourKeys.median / floorKeys.median, 2.0);
  row("keystroke echo, p99 (us)", figure(ourKeys.p99, 1), figure(floorKeys.p99, 1), ourKeys.p99 / floorKeys.p99,
      2.0);
  // A cell that became blank may be erased with others by one short
  // sequence; a cell that took a character needs at least one byte.
  Spread written = spreadOf(cellsWritten);
  row("output, " + std::to_string(s.exchanges) + " exchanges (bytes)", withSpread(by, 0),
      withSpread(written, 0) + " cells", by.median / written.median, 2.0);
  row("peak RSS (KiB)", withSpread(ours, 0), withSpread(floors, 0), ours.median / floors.median, 1.5);
  std::printf("\nruns: start-up %d each; keystrokes %zu each; battles %d of %d distant exchanges.\n", s.startRuns,
              ourKeys.count, s.battles, s.exchanges);
  std::printf("output floor: cells that took a character; %.0f cells changed in all, %.0f of them to blank\n"
              "(%.2f bytes per changed cell).\n",
              ce.median, bl.median, by.median / ce.median);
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
