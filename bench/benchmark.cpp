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
//   memory       peak RSS of that battle, against floor_curses_cxx (the
//                floor with the C++ runtime the program carries too);
//   resume       exec of --resume until the screen a battle of 10,000 keys
//                was killed at is back, against a limit of one second;
//   undo, redo   in that resumed battle, Ctrl-Z at its end question until
//                the results prompt before it is back, and Ctrl-Y until
//                the end question is, against a limit of 10 ms each.
//   record       a battle of 5,000 exchanges with a printed record to a
//                file, killed at its last end question: its journal's lines
//                against twice its key lines plus one a record line, and
//                exec of --resume until its screen is back, against 50 ms;
//                the same battle with 1,000 answers taken back and given
//                back on the way: exec of --resume until its screen is
//                back, against twice the first, and exec of --list until
//                it ends, against 100 ms; the same battle with the outlook
//                opened and closed at 1,000 end questions: the same record,
//                and exec of --resume until its screen is back, Ctrl-Z and
//                Ctrl-Y in it, each against the same in the battle without
//                them. Each battle is played with its waits passing at once
//                (instant_pauses.cpp): their beeps would take 20 minutes.
//
// Start-up and keystrokes are measured with the journal on and off, against
// the same floor; the rest with it on. Every run journals into a folder of
// our own, never the user's.
//
// floor_curses_cxx, the same floor linked with the C++ runtime, is measured
// too: the part of a gap that it shares is the runtime's, not the program's.
// Memory is held to it: the runtime alone is 1.6 times the bare floor's
// peak, so a target against floor_curses would measure the runtime.
//
// It links nothing but the C and C++ libraries and libutil (forkpty).
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "battle_script.h"
#include "campaign_bench.h"
#include "cut_off_journal.h"
#include "pty_session.h"
#include "scratch_folder.h"
#include "statistics.h"
#include "watch_bench.h"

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
  int resumeKeys = 10000;
  int resumeRuns = 11;
  int recordExchanges = 5000;
  int undoPairs = 1000;
  int viewSessions = 1000;
};

constexpr milliseconds kEndLimit{10000};
// The finished journals the program keeps in its folder; a user's folder
// holds as many once that many battles have ended.
constexpr int kKeptJournals = 20;
constexpr double kResumeLimitMs = 1000;
// Of floor_curses_cxx's peak: what the program holds beyond any C++ curses
// program, a tenth of that at most.
constexpr double kMemoryRatio = 1.1;
constexpr double kUndoLimitMs = 10;
constexpr double kOutlookFrameLimitMs = 5;
constexpr double kOutlookKeyLimitMs = 20;  // every one, not the median
constexpr double kRecordResumeLimitMs = 50;
constexpr double kUndoneResumeRatio = 2;
// View sessions are followed on resume and undo, never computed: the same
// times, to within the spread of the measure.
constexpr double kViewedRatio = 1.1;
constexpr double kListLimitMs = 100;
// Twice the evening and its undos cost twice as much to resume: a replay
// that paid for each undo with the record printed so far would take four
// times as long.
constexpr double kDoubledEveningRatio = 2;
// The campaign: start-up with one of 10,000 battles against one without,
// Up at a side's name, and its listings and export.
constexpr int kCampaignBattles = 10000, kCampaignForces = 1000;
constexpr double kCampaignStartRatio = 1.1;
constexpr double kRecallLimitMs = 10, kCampaignListLimitMs = 100, kCampaignExportLimitMs = 300;
// A key on the referee's terminal to a watcher's screen; the referee with
// three watchers against without; a watch of the long evening to its screen.
constexpr double kWatchMedianLimitMs = 20;
constexpr double kWatchP99LimitMs = 100;
constexpr double kWatchedRatio = 1.05;
constexpr double kWatchStartLimitMs = 100;

std::string directory;      // where the programs run (a record, if any, would land here)
std::string journalFolder;  // the --journal-dir of every run with the journal on
std::string dataFolder;     // XDG_DATA_HOME of every run: its campaigns

enum class Journal { On, Off };

double millisecondsBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

std::vector<std::string> tarnwickCommand(const Settings& s, Journal journal,
                                         const std::string& folder = journalFolder) {
  std::vector<std::string> command{s.program, "--time", s.time};
  if (journal == Journal::On) {
    command.push_back("--journal-dir");
    command.push_back(folder);
  } else {
    command.push_back("--no-journal");
  }
  return command;
}

// The program as the heading names it: relative to the current directory when
// it lies below it (build/tarnwick from the top of the repository), so that
// the heading does not depend on where the repository is checked out.
std::string shownPath(const std::string& program) {
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  if (error) return program;
  const std::filesystem::path relative = std::filesystem::path(program).lexically_normal().lexically_relative(here);
  if (relative.empty() || *relative.begin() == "..") return program;
  return relative.string();
}

void expectStatus(const ChildEnd& end, int status, const char* what) {
  bool ok = status >= 128 ? WIFSIGNALED(end.status) ? WTERMSIG(end.status) == status - 128
                                                    : WIFEXITED(end.status) && WEXITSTATUS(end.status) == status
                          : WIFEXITED(end.status) && WEXITSTATUS(end.status) == status;
  if (!ok) throw std::runtime_error(std::string(what) + " ended with wait status " + std::to_string(end.status));
}

std::set<std::string> filesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// Fills the journal folder as a user's stands after many battles: the
// finished journals the program keeps (runs ended with Ctrl-C at the first
// name), which every journalled start-up looks through.
void leaveFinishedJournals(const Settings& s) {
  for (int i = 0; i < kKeptJournals; ++i) {
    PtySession session(tarnwickCommand(s, Journal::On), s.term, directory);
    reachFirstName(session);
    session.send("\x03");
    expectStatus(session.finish(kEndLimit), 130, "tarnwick after Ctrl-C");
  }
}

// Exec to the title; the run is then ended with SIGTERM. Its journal, left
// unfinished, is removed, so that every start-up finds the same folder.
double tarnwickStartup(const Settings& s, Journal journal, const std::set<std::string>& keptJournals) {
  PtySession session(tarnwickCommand(s, journal), s.term, directory);
  Clock::time_point drawn = session.waitUntil(titleDrawn, kEndLimit, "the title");
  kill(session.pid(), SIGTERM);
  expectStatus(session.finish(kEndLimit), 128 + SIGTERM, "tarnwick after SIGTERM");
  for (const std::string& name : filesIn(journalFolder))
    if (!keptJournals.count(name)) std::filesystem::remove(journalFolder + "/" + name);
  return millisecondsBetween(session.started(), drawn);
}

// Exec to the title with `campaign` as the run's campaign.
double campaignStartup(const Settings& s, const std::string& campaign, const std::set<std::string>& keptJournals) {
  std::vector<std::string> command = tarnwickCommand(s, Journal::On);
  command.insert(command.end(), {"--campaign", campaign});
  PtySession session(command, s.term, directory);
  Clock::time_point drawn = session.waitUntil(titleDrawn, kEndLimit, "the title");
  kill(session.pid(), SIGTERM);
  expectStatus(session.finish(kEndLimit), 128 + SIGTERM, "tarnwick after SIGTERM");
  for (const std::string& name : filesIn(journalFolder))
    if (!keptJournals.count(name) && std::filesystem::is_regular_file(journalFolder + "/" + name))
      std::filesystem::remove(journalFolder + "/" + name);
  return millisecondsBetween(session.started(), drawn);
}

// Up at the first name, from its sending to the note of the force it
// recalls on the screen: at once, or once the screen has been still for
// `after` (as long as a hand takes to reach the key).
double recallAnswered(const Settings& s, const std::string& campaign, milliseconds after = milliseconds{0}) {
  std::vector<std::string> command = tarnwickCommand(s, Journal::Off);
  command.insert(command.end(), {"--campaign", campaign});
  PtySession session(command, s.term, directory);
  reachFirstName(session, false);
  if (after.count() > 0) session.drain(after);
  Clock::time_point sent = Clock::now();
  session.send("\x1bOA");  // Up, as the terminal's keypad sends it
  Clock::time_point shown = session.waitUntil(
      [](const TerminalModel& screen) {
        for (int r = 1; r <= 24; ++r)
          if (screen.rowText(r).find(" left; ") != std::string::npos) return true;
        return false;
      },
      kEndLimit, "the recalled force's note");
  session.send("\x03");
  expectStatus(session.finish(kEndLimit), 130, "tarnwick after Ctrl-C");
  return millisecondsBetween(sent, shown);
}

// Exec to its one line; then a key ends it.
double floorStartup(const Settings& s, const std::string& name, long* rssKiB) {
  PtySession session({s.floorDirectory + "/" + name}, s.term, directory);
  Clock::time_point drawn = session.waitUntil(
      [](const TerminalModel& screen) {
        return screen.rowText(12) == std::string(15, ' ') + "  For Varnholt Campaigns";
      },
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

PtySession& atFirstName(PtySession& session) {
  reachFirstName(session);
  return session;
}

// Characters typed into the name of side 1, each timed from its sending to
// its echo on the screen.
class TarnwickTyping {
 public:
  TarnwickTyping(const Settings& s, Journal journal)
      : session_(tarnwickCommand(s, journal), s.term, directory), entry_(atFirstName(session_)) {}

  double strike(int i) {
    if (entry_.length() == kEntryLimit) entry_.erase();
    Clock::time_point sent = Clock::now();
    Clock::time_point echoed = entry_.type(typedCharacter(i));
    return microsecondsBetween(sent, echoed);
  }

  void end() {
    session_.send("\x03");  // Ctrl-C at a name entry: "*Break*"
    expectStatus(session_.finish(kEndLimit), 130, "tarnwick after Ctrl-C");
  }

 private:
  PtySession session_;
  NameEntry entry_;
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

// The three programs run at once and take their keys in turn, so that a
// change in the machine's load falls on all alike.
void measureKeystrokes(const Settings& s, std::vector<double>& journalled, std::vector<double>& unjournalled,
                       std::vector<double>& floor) {
  TarnwickTyping on(s, Journal::On), off(s, Journal::Off);
  EchoTyping echo(s);
  for (int i = 0; i < s.keys; ++i) {
    journalled.push_back(on.strike(i));
    unjournalled.push_back(off.strike(i));
    floor.push_back(echo.strike(i));
  }
  on.end();
  off.end();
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
  PtySession session(tarnwickCommand(s, Journal::On), s.term, directory);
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

// Exec of --resume until the screen the battle was cut off at is back;
// the resumed run is then killed too, and the journal put back.
double tarnwickResume(const Settings& s, const CutOffJournal& journal) {
  restoreJournal(journal);
  PtySession session({s.program, "--resume", journal.path, "--journal-dir", journalFolder}, s.term, directory);
  Clock::time_point drawn = session.waitUntil(
      [&](const TerminalModel& screen) { return screen.cells() == journal.screen; }, kEndLimit,
      "the screen of the resumed battle");
  kill(session.pid(), SIGKILL);
  expectStatus(session.finish(kEndLimit), 128 + SIGKILL, "resumed tarnwick after SIGKILL");
  return millisecondsBetween(session.started(), drawn);
}

// Exec of --list until it has listed the journals of `folder` and ended.
double tarnwickList(const Settings& s, const std::string& folder) {
  PtySession session({s.program, "--list", "--journal-dir", folder}, s.term, directory);
  ChildEnd end = session.finish(kEndLimit);
  Clock::time_point ended = Clock::now();
  expectStatus(end, 0, "tarnwick --list");
  return millisecondsBetween(session.started(), ended);
}

// The commit the program was built from, as git names it here, and "-dirty"
// when the tree has changes; "-" outside a repository.
std::string treeName() {
  std::string name;
  if (FILE* git = popen("git describe --always --dirty 2>/dev/null", "r")) {
    char line[256];
    if (std::fgets(line, sizeof line, git)) name = line;
    pclose(git);
  }
  while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
  return name.empty() ? "-" : name;
}

std::string utcNow() {
  std::time_t t = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &utc);
  return text;
}

// Ctrl-Z and Ctrl-Y, over and over, in the battle resumed at its end
// question: each until the screen it brings back is fully drawn. The first
// pair, untimed, learns the screen Ctrl-Z brings back.
void tarnwickUndoRedo(const Settings& s, const CutOffJournal& journal, std::vector<double>& undo,
                      std::vector<double>& redo) {
  restoreJournal(journal);
  PtySession session({s.program, "--resume", journal.path, "--journal-dir", journalFolder}, s.term, directory);
  auto isCutOffScreen = [&](const TerminalModel& screen) { return screen.cells() == journal.screen; };
  session.waitUntil(isCutOffScreen, kEndLimit, "the screen of the resumed battle");
  session.send("\x1a");
  session.waitUntil([&](const TerminalModel& screen) { return screen.cells() != journal.screen; }, kEndLimit,
                    "the screen of the answer taken back");
  session.drain(milliseconds(100));
  const std::vector<char> undone = session.screen().cells();
  session.send("\x19");
  session.waitUntil(isCutOffScreen, kEndLimit, "the screen of the answer given back");
  for (int i = 0; i < s.resumeRuns * 3; ++i) {
    Clock::time_point sent = Clock::now();
    session.send("\x1a");
    Clock::time_point drawn = session.waitUntil([&](const TerminalModel& screen) { return screen.cells() == undone; },
                                                kEndLimit, "the answer taken back");
    undo.push_back(millisecondsBetween(sent, drawn));
    sent = Clock::now();
    session.send("\x19");
    drawn = session.waitUntil(isCutOffScreen, kEndLimit, "the answer given back");
    redo.push_back(millisecondsBetween(sent, drawn));
  }
  kill(session.pid(), SIGKILL);
  expectStatus(session.finish(kEndLimit), 128 + SIGKILL, "resumed tarnwick after SIGKILL");
  restoreJournal(journal);
}

// Ctrl-O in the battle resumed at its end question (forces of a million
// men, so the next exchange has some 100,000 outcomes): to the outlook's first
// frame with the exact figures, and then a key pressed while a million
// continuations compute, to the frame that answers it; Esc back each time.
void tarnwickOutlook(const Settings& s, const CutOffJournal& journal, std::vector<double>& firstFrame,
                     std::vector<double>& keyDuringRuns) {
  restoreJournal(journal);
  PtySession session({s.program, "--resume", journal.path, "--journal-dir", journalFolder}, s.term, directory);
  auto isCutOffScreen = [&](const TerminalModel& screen) { return screen.cells() == journal.screen; };
  auto shows = [](const std::string& text) {
    return [text](const TerminalModel& screen) {
      for (int r = 1; r <= screen.rows(); ++r)
        if (screen.rowText(r).find(text) != std::string::npos) return true;
      return false;
    };
  };
  session.waitUntil(isCutOffScreen, kEndLimit, "the screen of the resumed battle");
  for (int i = 0; i < s.resumeRuns; ++i) {
    Clock::time_point sent = Clock::now();
    session.send("\x0f");
    Clock::time_point drawn = session.waitUntil(shows("NEXT EXCHANGE"), kEndLimit, "the outlook's first frame");
    firstFrame.push_back(millisecondsBetween(sent, drawn));
    session.waitUntil(shows("all done"), kEndLimit, "the outlook's continuations");
    // The outlook keeps its settings from one opening to the next: a million
    // runs from the second on, 21 ahead, which "-" starts again.
    if (i == 0) {
      session.send("r");
      session.waitUntil(shows("1,000,000"), kEndLimit, "a million continuations begun");
    } else {
      session.send("-");
      session.waitUntil(shows("HEADING: 20 ahead"), kEndLimit, "a million continuations begun");
    }
    sent = Clock::now();
    session.send("+");
    drawn = session.waitUntil(shows("HEADING: 21 ahead"), kEndLimit, "the key answered while they compute");
    keyDuringRuns.push_back(millisecondsBetween(sent, drawn));
    session.send("\x1b");
    session.waitUntil(isCutOffScreen, kEndLimit, "the battle's screen back");
  }
  kill(session.pid(), SIGKILL);
  expectStatus(session.finish(kEndLimit), 128 + SIGKILL, "resumed tarnwick after SIGKILL");
  restoreJournal(journal);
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

constexpr const char* kRowFormat = "%-40s %-24s %-26s %6s  %5s  %s\n";
constexpr const char* kHeadingFormat = "%-40s %-24s %-26s %6s  %s\n";

void row(const std::string& what, const std::string& ours, const std::string& floor, double ratio, double target) {
  std::printf(kRowFormat, what.c_str(), ours.c_str(), floor.c_str(), figure(ratio, 2).c_str(),
              (figure(target, std::abs(target * 10 - std::round(target * 10)) < 1e-9 ? 1 : 2) + "x").c_str(),
              ratio <= target ? "met" : "MISSED");
}

// A figure held to a limit of its own rather than to a floor.
void limitRow(const std::string& what, const std::string& ours, double value, double limit,
              const std::string& limitText) {
  std::printf(kRowFormat, what.c_str(), ours.c_str(), "-", "-", limitText.c_str(), value < limit ? "met" : "MISSED");
}

int usage(const char* self) {
  std::fprintf(stderr,
               "Usage: %s [--program PATH] [--floors DIR] [--term NAME] [--time HH:MM:SS]\n"
               "          [--start-runs N] [--keys N] [--exchanges N] [--battles N]\n"
               "          [--resume-keys N] [--resume-runs N] [--record-exchanges N] [--undo-pairs N]\n"
               "          [--view-sessions N]\n",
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
    if (a == "--program")
      s.program = v;
    else if (a == "--floors")
      s.floorDirectory = v;
    else if (a == "--term")
      s.term = v;
    else if (a == "--time")
      s.time = v;
    else if (a == "--start-runs")
      s.startRuns = std::max(1, std::atoi(v.c_str()));
    else if (a == "--keys")
      s.keys = std::max(1, std::atoi(v.c_str()));
    else if (a == "--exchanges")
      s.exchanges = std::max(1, std::atoi(v.c_str()));
    else if (a == "--battles")
      s.battles = std::max(1, std::atoi(v.c_str()));
    else if (a == "--resume-keys")
      s.resumeKeys = std::max(1, std::atoi(v.c_str()));
    else if (a == "--resume-runs")
      s.resumeRuns = std::max(1, std::atoi(v.c_str()));
    else if (a == "--record-exchanges")
      s.recordExchanges = std::max(1, std::atoi(v.c_str()));
    else if (a == "--undo-pairs")
      s.undoPairs = std::max(0, std::atoi(v.c_str()));
    else if (a == "--view-sessions")
      s.viewSessions = std::max(0, std::atoi(v.c_str()));
    else
      return usage(argv[0]);
  }
  s.program = std::filesystem::absolute(s.program).string();
  s.floorDirectory = std::filesystem::absolute(s.floorDirectory).string();
  ScratchFolder scratch("tarnwick-bench"), journals("tarnwick-bench-journals");
  directory = scratch.path();
  journalFolder = journals.path();
  // Every run is given --journal-dir or --no-journal; one started without
  // would still journal here, never in the user's state folder.
  setenv("XDG_STATE_HOME", journalFolder.c_str(), 1);
  // Nor any campaign in the user's data folder.
  ScratchFolder data("tarnwick-bench-data");
  dataFolder = data.path();
  setenv("XDG_DATA_HOME", dataFolder.c_str(), 1);

  const Clock::time_point benchStarted = Clock::now();
  std::printf("tarnwick benchmark: %s --time %s, 80x24 pseudo-terminal, TERM=%s\n", shownPath(s.program).c_str(),
              s.time.c_str(), s.term.c_str());
  std::printf("every row below ran in this run: tree %s, %s\n", treeName().c_str(), utcNow().c_str());
  std::printf(
      "(median [25th-75th percentile]; floors measured in the same run; journal on: --journal-dir in a\n"
      " temporary folder, off: --no-journal; the rows that name neither are with the journal on)\n\n");

  leaveFinishedJournals(s);
  const std::set<std::string> keptJournals = filesIn(journalFolder);
  // One run of each first, so that none pays for a cold page cache.
  long rssKiB = 0;
  tarnwickStartup(s, Journal::On, keptJournals);
  tarnwickStartup(s, Journal::Off, keptJournals);
  floorStartup(s, "floor_curses", &rssKiB);
  floorStartup(s, "floor_curses_cxx", &rssKiB);
  std::vector<double> onStart, offStart, floorStart, cxxStart, floorRss, cxxRss;
  for (int i = 0; i < s.startRuns; ++i) {
    onStart.push_back(tarnwickStartup(s, Journal::On, keptJournals));
    offStart.push_back(tarnwickStartup(s, Journal::Off, keptJournals));
    floorStart.push_back(floorStartup(s, "floor_curses", &rssKiB));
    floorRss.push_back(static_cast<double>(rssKiB));
    cxxStart.push_back(floorStartup(s, "floor_curses_cxx", &rssKiB));
    cxxRss.push_back(static_cast<double>(rssKiB));
  }
  std::vector<double> onKeyTimes, offKeyTimes, floorKeyTimes;
  measureKeystrokes(s, onKeyTimes, offKeyTimes, floorKeyTimes);
  Spread onKeys = spreadOf(onKeyTimes), offKeys = spreadOf(offKeyTimes), floorKeys = spreadOf(floorKeyTimes);
  std::vector<double> bytes, cells, written, rss;
  for (int i = 0; i < s.battles; ++i) {
    BattleRun b = tarnwickBattle(s);
    bytes.push_back(static_cast<double>(b.bytes));
    cells.push_back(static_cast<double>(b.cells));
    written.push_back(static_cast<double>(b.cells - b.blanked));
    rss.push_back(static_cast<double>(b.rssKiB));
  }
  const std::string cutOffFolder = journalFolder + "/cut-off";
  CutOffJournal cutOff = cutOffBattle(tarnwickCommand(s, Journal::On, cutOffFolder), s.term, directory, cutOffFolder,
                                      s.resumeKeys, s.exchanges);
  tarnwickResume(s, cutOff);  // untimed, as the first start-ups are
  std::vector<double> resumeTimes;
  for (int i = 0; i < s.resumeRuns; ++i) resumeTimes.push_back(tarnwickResume(s, cutOff));
  std::vector<double> undoTimes, redoTimes;
  tarnwickUndoRedo(s, cutOff, undoTimes, redoTimes);
  std::vector<double> outlookFrames, outlookKeys;
  tarnwickOutlook(s, cutOff, outlookFrames, outlookKeys);

  // A long battle with its record in a file: the journal grows with the
  // keys and the record's lines, not with its bytes.
  const std::string recordFolder = journalFolder + "/with-record";
  const std::string recordFile = directory + "/record.txt";
  std::vector<std::string> recordCommand = tarnwickCommand(s, Journal::On, recordFolder);
  recordCommand.insert(recordCommand.end(), {"--printer", recordFile});
  Evening evening{true, 0, 0, s.floorDirectory + "/libinstant_pauses.so"};
  CutOffJournal withRecord = cutOffBattle(recordCommand, s.term, directory, recordFolder, 0, s.recordExchanges,
                                          evening);
  const std::size_t recordLines = linesIn(recordFile);
  const std::uintmax_t recordBytes = std::filesystem::file_size(recordFile);
  tarnwickResume(s, withRecord);
  std::vector<double> recordResumeTimes;
  for (int i = 0; i < s.resumeRuns; ++i) recordResumeTimes.push_back(tarnwickResume(s, withRecord));
  if (std::filesystem::file_size(recordFile) != recordBytes)
    throw std::runtime_error("a resume of the battle with a record printed part of it again");

  // The same battle, its answers taken back and given back on the way: the
  // same keys, and a record that ends the same.
  const std::string undoneFolder = journalFolder + "/with-undos";
  const std::string undoneFile = directory + "/record-undone.txt";
  std::vector<std::string> undoneCommand = tarnwickCommand(s, Journal::On, undoneFolder);
  undoneCommand.insert(undoneCommand.end(), {"--printer", undoneFile});
  evening.undoPairs = s.undoPairs;
  CutOffJournal withUndos = cutOffBattle(undoneCommand, s.term, directory, undoneFolder, 0, s.recordExchanges, evening);
  if (withUndos.keys != withRecord.keys || withUndos.screen != withRecord.screen)
    throw std::runtime_error("the battle with answers taken back did not end as the one without");
  const std::uintmax_t undoneBytes = std::filesystem::file_size(undoneFile);
  tarnwickResume(s, withUndos);
  // Taken in turns with the evening without undos, in the same conditions.
  std::vector<double> undoneResumeTimes, notUndoneResumeTimes, listTimes, plainListTimes;
  for (int i = 0; i < s.resumeRuns; ++i) {
    undoneResumeTimes.push_back(tarnwickResume(s, withUndos));
    notUndoneResumeTimes.push_back(tarnwickResume(s, withRecord));
  }
  if (std::filesystem::file_size(undoneFile) != undoneBytes)
    throw std::runtime_error("a resume of the battle with answers taken back printed part of it again");

  // Twice that evening, with twice the undos, resumed in turns with it.
  const std::string doubledFolder = journalFolder + "/doubled";
  const std::string doubledFile = directory + "/record-doubled.txt";
  std::vector<std::string> doubledCommand = tarnwickCommand(s, Journal::On, doubledFolder);
  doubledCommand.insert(doubledCommand.end(), {"--printer", doubledFile});
  evening.undoPairs = 2 * s.undoPairs;
  CutOffJournal doubled = cutOffBattle(doubledCommand, s.term, directory, doubledFolder, 0, 2 * s.recordExchanges,
                                       evening);
  const std::uintmax_t doubledBytes = std::filesystem::file_size(doubledFile);
  tarnwickResume(s, doubled);
  std::vector<double> doubledResumeTimes, halfResumeTimes;
  for (int i = 0; i < s.resumeRuns; ++i) {
    doubledResumeTimes.push_back(tarnwickResume(s, doubled));
    halfResumeTimes.push_back(tarnwickResume(s, withUndos));
  }
  if (std::filesystem::file_size(doubledFile) != doubledBytes)
    throw std::runtime_error("a resume of the doubled evening printed part of it again");

  // The same battle, the outlook opened and closed on the way: the same
  // record to the byte, and the same screen at the end.
  const std::string viewedFolder = journalFolder + "/with-views";
  const std::string viewedFile = directory + "/record-viewed.txt";
  std::vector<std::string> viewedCommand = tarnwickCommand(s, Journal::On, viewedFolder);
  viewedCommand.insert(viewedCommand.end(), {"--printer", viewedFile});
  evening.undoPairs = 0;
  evening.viewSessions = s.viewSessions;
  CutOffJournal withViews = cutOffBattle(viewedCommand, s.term, directory, viewedFolder, 0, s.recordExchanges, evening);
  if (withViews.screen != withRecord.screen || fileText(viewedFile) != fileText(recordFile))
    throw std::runtime_error("the battle with the outlook opened did not end as the one without");
  tarnwickResume(s, withViews);
  // Taken in turns with the battle without views, in the same conditions.
  std::vector<double> viewedResumeTimes, unviewedResumeTimes;
  for (int i = 0; i < s.resumeRuns; ++i) {
    viewedResumeTimes.push_back(tarnwickResume(s, withViews));
    unviewedResumeTimes.push_back(tarnwickResume(s, withRecord));
  }
  std::vector<double> recordUndoTimes, recordRedoTimes, viewedUndoTimes, viewedRedoTimes;
  // In the order A B B A B A A B, so that a drift in the machine's speed
  // falls on both; times under a millisecond want many samples.
  for (bool viewedFirst : {true, false, false, true}) {
    for (bool viewed : {viewedFirst, !viewedFirst}) {
      if (viewed)
        tarnwickUndoRedo(s, withViews, viewedUndoTimes, viewedRedoTimes);
      else
        tarnwickUndoRedo(s, withRecord, recordUndoTimes, recordRedoTimes);
    }
  }

  // Watchers beside the referee, and one of the long evening.
  WatchSettings watchSettings{s.program, s.term, directory, s.time, journalFolder + "/watch"};
  WatchFigures watch;
  measureWatchers(watchSettings, watch);
  measureWatchedEvening(watchSettings, withRecord, s.resumeRuns, watch);

  tarnwickList(s, undoneFolder);
  for (int i = 0; i < s.resumeRuns; ++i) {
    listTimes.push_back(tarnwickList(s, undoneFolder));
    plainListTimes.push_back(tarnwickList(s, recordFolder));
  }

  // The campaign's rows: start-ups with and without it taken in turns.
  const std::string bigCampaign = "bench-10000-battles", noCampaign = "bench-empty";
  writeCampaign(dataFolder + "/tarnwick/" + bigCampaign + ".campaign", kCampaignBattles, kCampaignForces);
  std::vector<double> bigStart, emptyStart, recallTimes, laterRecallTimes, forcesTimes, battlesTimes, exportTimes;
  campaignStartup(s, bigCampaign, keptJournals);
  for (int i = 0; i < s.startRuns; ++i) {
    bigStart.push_back(campaignStartup(s, bigCampaign, keptJournals));
    emptyStart.push_back(campaignStartup(s, noCampaign, keptJournals));
  }
  recallAnswered(s, bigCampaign);
  for (int i = 0; i < s.resumeRuns; ++i) {
    recallTimes.push_back(recallAnswered(s, bigCampaign));
    laterRecallTimes.push_back(recallAnswered(s, bigCampaign, milliseconds{100}));
    forcesTimes.push_back(millisecondsToRun({s.program, "--forces", "--campaign", bigCampaign}));
    battlesTimes.push_back(millisecondsToRun({s.program, "--battles", "--campaign", bigCampaign}));
    exportTimes.push_back(millisecondsToRun({s.program, "--export", "csv", "--campaign", bigCampaign}));
  }

  Spread onStartup = spreadOf(onStart), offStartup = spreadOf(offStart), startFloor = spreadOf(floorStart),
         startCxx = spreadOf(cxxStart);
  Spread by = spreadOf(bytes), ce = spreadOf(cells), wr = spreadOf(written);
  Spread ours = spreadOf(rss), rssFloor = spreadOf(floorRss), rssCxx = spreadOf(cxxRss);
  Spread undo = spreadOf(undoTimes), redo = spreadOf(redoTimes);
  Spread resume = spreadOf(resumeTimes), recordResume = spreadOf(recordResumeTimes);
  Spread undoneResume = spreadOf(undoneResumeTimes), notUndoneResume = spreadOf(notUndoneResumeTimes),
         list = spreadOf(listTimes), plainList = spreadOf(plainListTimes);
  const std::size_t journalLimit = 2 * withRecord.keys + recordLines;
  std::printf(kHeadingFormat, "measure", "tarnwick", "floor", "ratio", "target");
  row("start-up to title (ms), journal on", withSpread(onStartup, 2), withSpread(startFloor, 2),
      onStartup.median / startFloor.median, 1.5);
  row("start-up to title (ms), journal off", withSpread(offStartup, 2), withSpread(startFloor, 2),
      offStartup.median / startFloor.median, 1.5);
  row("keystroke echo, median (us), journal on", withSpread(onKeys, 1), withSpread(floorKeys, 1),
      onKeys.median / floorKeys.median, 2.0);
  row("keystroke echo, median (us), journal off", withSpread(offKeys, 1), withSpread(floorKeys, 1),
      offKeys.median / floorKeys.median, 2.0);
  row("keystroke echo, p99 (us), journal on", figure(onKeys.p99, 1), figure(floorKeys.p99, 1),
      onKeys.p99 / floorKeys.p99, 2.0);
  row("keystroke echo, p99 (us), journal off", figure(offKeys.p99, 1), figure(floorKeys.p99, 1),
      offKeys.p99 / floorKeys.p99, 2.0);
  row("output, " + std::to_string(s.exchanges) + " exchanges (bytes)", withSpread(by, 0), withSpread(ce, 0) + " cells",
      by.median / ce.median, 2.0);
  row("peak RSS (KiB), against the C++ floor", withSpread(ours, 0), withSpread(rssCxx, 0), ours.median / rssCxx.median,
      kMemoryRatio);
  limitRow("resume, " + std::to_string(cutOff.keys) + "-key journal (ms)", withSpread(resume, 1), resume.median,
           kResumeLimitMs, "< 1 s");
  limitRow("undo, Ctrl-Z in it (ms)", withSpread(undo, 2), undo.median, kUndoLimitMs, "< 10 ms");
  limitRow("redo, Ctrl-Y in it (ms)", withSpread(redo, 2), redo.median, kUndoLimitMs, "< 10 ms");
  Spread outlookFrame = spreadOf(outlookFrames), outlookKey = spreadOf(outlookKeys);
  limitRow("outlook, Ctrl-O to exact figures, 1e6 men (ms)", withSpread(outlookFrame, 2), outlookFrame.median,
           kOutlookFrameLimitMs, "< 5 ms");
  limitRow("outlook, a key while runs compute (ms)", withSpread(outlookKey, 2), outlookKey.max, kOutlookKeyLimitMs,
           "< 20 ms");
  limitRow("journal, " + std::to_string(s.recordExchanges) + " exchanges, record (lines)",
           std::to_string(withRecord.lines), static_cast<double>(withRecord.lines),
           static_cast<double>(journalLimit) + 1, "<= " + std::to_string(journalLimit));
  limitRow("resume, " + std::to_string(s.recordExchanges) + " exchanges, record (ms)", withSpread(recordResume, 1),
           recordResume.median, kRecordResumeLimitMs, "< 50 ms");
  row("resume, the same with " + std::to_string(withUndos.undos) + " undos (ms)", withSpread(undoneResume, 1),
      withSpread(notUndoneResume, 1) + " no undos", pairedRatio(undoneResumeTimes, notUndoneResumeTimes),
      kUndoneResumeRatio);
  limitRow("--list of it (ms)", withSpread(list, 1), list.median, kListLimitMs, "< 100 ms");
  Spread doubledResume = spreadOf(doubledResumeTimes), halfResume = spreadOf(halfResumeTimes);
  row("resume, " + std::to_string(2 * s.recordExchanges) + " exchanges, " + std::to_string(doubled.undos) +
          " undos (ms)",
      withSpread(doubledResume, 1), withSpread(halfResume, 1) + " half",
      pairedRatio(doubledResumeTimes, halfResumeTimes), kDoubledEveningRatio);
  const Spread big = spreadOf(bigStart), empty = spreadOf(emptyStart), recall = spreadOf(recallTimes),
               laterRecall = spreadOf(laterRecallTimes), forces = spreadOf(forcesTimes),
               battles = spreadOf(battlesTimes), exported = spreadOf(exportTimes);
  row("start-up, campaign of 10,000 battles (ms)", withSpread(big, 2), withSpread(empty, 2) + " none",
      big.median / empty.median, kCampaignStartRatio);
  limitRow("Up at a side's name, that campaign (ms)", withSpread(recall, 2), recall.median, kRecallLimitMs, "< 10 ms");
  limitRow("the same, Up 0.1 s after the name (ms)", withSpread(laterRecall, 2), laterRecall.median, kRecallLimitMs,
           "< 10 ms");
  limitRow("--forces of it (ms)", withSpread(forces, 1), forces.median, kCampaignListLimitMs, "< 100 ms");
  limitRow("--battles of it (ms)", withSpread(battles, 1), battles.median, kCampaignListLimitMs, "< 100 ms");
  limitRow("--export csv of it (ms)", withSpread(exported, 1), exported.median, kCampaignExportLimitMs, "< 300 ms");
  Spread viewedResume = spreadOf(viewedResumeTimes), unviewedResume = spreadOf(unviewedResumeTimes);
  Spread recordUndo = spreadOf(recordUndoTimes), recordRedo = spreadOf(recordRedoTimes);
  Spread viewedUndo = spreadOf(viewedUndoTimes), viewedRedo = spreadOf(viewedRedoTimes);
  const std::string views = std::to_string(withViews.views);
  row("resume, the same with " + views + " views (ms)", withSpread(viewedResume, 1),
      withSpread(unviewedResume, 1) + " no views", pairedRatio(viewedResumeTimes, unviewedResumeTimes), kViewedRatio);
  row("undo, Ctrl-Z in it (ms)", withSpread(viewedUndo, 2), withSpread(recordUndo, 2) + " no views",
      viewedUndo.median / recordUndo.median, kViewedRatio);
  row("redo, Ctrl-Y in it (ms)", withSpread(viewedRedo, 2), withSpread(recordRedo, 2) + " no views",
      viewedRedo.median / recordRedo.median, kViewedRatio);
  const Spread toWatcher = spreadOf(watch.keyToWatcherMs), echoWith = spreadOf(watch.echoWithUs),
               echoWithout = spreadOf(watch.echoWithoutUs), startWith = spreadOf(watch.startWithMs),
               startWithout = spreadOf(watch.startWithoutMs), eveningShown = spreadOf(watch.eveningShownMs);
  limitRow("watch, key to the watcher, median (ms)", withSpread(toWatcher, 2), toWatcher.median, kWatchMedianLimitMs,
           "< 20 ms");
  limitRow("watch, key to the watcher, p99 (ms)", figure(toWatcher.p99, 2), toWatcher.p99, kWatchP99LimitMs,
           "< 100 ms");
  row("keystroke echo, 3 watchers (us)", withSpread(echoWith, 1), withSpread(echoWithout, 1) + " none",
      pairedRatio(watch.echoWithUs, watch.echoWithoutUs), kWatchedRatio);
  row("start-up to title, 3 watchers (ms)", withSpread(startWith, 2), withSpread(startWithout, 2) + " none",
      pairedRatio(watch.startWithMs, watch.startWithoutMs), kWatchedRatio);
  limitRow("watch of the " + std::to_string(s.recordExchanges) + " exchanges (ms)", withSpread(eveningShown, 1),
           eveningShown.median, kWatchStartLimitMs, "< 100 ms");

  std::printf("\nthe floor with the C++ runtime linked in (floor_curses_cxx):\n");
  std::printf("  start-up %s ms (%.2fx floor_curses; tarnwick %.2fx this with the journal on, %.2fx off)\n",
              withSpread(startCxx, 2).c_str(), startCxx.median / startFloor.median, onStartup.median / startCxx.median,
              offStartup.median / startCxx.median);
  std::printf("  peak RSS %s KiB (%.2fx floor_curses %s KiB; tarnwick %.2fx floor_curses)\n",
              withSpread(rssCxx, 0).c_str(), rssCxx.median / rssFloor.median, withSpread(rssFloor, 0).c_str(),
              ours.median / rssFloor.median);
  // A cell erased with others by one short sequence costs less than a byte;
  // a cell that takes a character costs at least one.
  std::printf("output against the %s cells that took a character (the rest became blank): %.2f bytes a cell\n",
              figure(wr.median, 0).c_str(), by.median / wr.median);
  std::printf("resume: %.1f ms more than start-up to the title with the journal on\n",
              resume.median - onStartup.median);
  std::printf(
      "battle with a record: %zu keys and a record of %zu lines (%ju bytes); its journal %zu lines,\n"
      "  %ju bytes (%.2f bytes of journal a byte of record), against twice the key lines plus the record lines\n",
      withRecord.keys, recordLines, recordBytes, withRecord.lines, withRecord.bytes,
      static_cast<double>(withRecord.bytes) / static_cast<double>(recordBytes));
  std::printf("battle with undos: %zu keys, %zu undos and as many redos; --list of the battle without them %s ms\n",
              withUndos.keys, withUndos.undos, withSpread(plainList, 1).c_str());
  std::printf(
      "\nruns: start-up %d of each, into a journal folder holding %d finished journals; keystrokes %zu of "
      "each;\n"
      "%d battle(s) of %d exchanges, one in three close; resume %zu of a journal of %zu keys cut off by "
      "SIGKILL\n"
      "(%zu typing and erasing a name, %zu the title, the set-up and %d exchanges); undo and redo %zu "
      "of each.\n",
      s.startRuns, kKeptJournals, onKeys.count, s.battles, s.exchanges, resume.count, cutOff.keys, cutOff.nameKeys,
      cutOff.keys - cutOff.nameKeys, s.exchanges, undo.count);
  std::printf("the whole benchmark took %.0f s\n", millisecondsBetween(benchStarted, Clock::now()) / 1000);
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
