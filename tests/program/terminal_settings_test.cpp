// The program on a pseudo-terminal that plays the terminal: the caret's
// shape and xterm's Alt mode are taken over at the start and given back as
// they were on every way out, and while the program is stopped; and the
// terminal's answer to the program's request is never left in its input
// for the shell.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr const char* kShapeRequest = "\x1bP$q q\x1b\\";
// Asked right after it; every terminal answers it, here as a VT100 does.
constexpr const char* kAttributesRequest = "\x1b[c";
constexpr const char* kAttributes = "\x1b[?1;2c";
// A blinking bar: a shape the program never sets itself.
constexpr const char* kBlinkingBar = "\x1bP1$r5 q\x1b\\";
// What a terminal that knows the shape request answers to the two.
const std::string kAnswers = std::string(kBlinkingBar) + kAttributes;

// The program in a process group of its own in the foreground of its
// pseudo-terminal, as a job-control shell runs it, so that SIGTSTP stops it.
// Between the two stands a small parent that waits for it and exits with
// its status (128 + n for signal n).
class ProgramOnPty {
 public:
  ProgramOnPty(const std::string& term, const std::vector<std::string>& args) {
    const char* bin = std::getenv("TARNWICK_BIN");
    if (bin == nullptr) {
      ADD_FAILURE() << "TARNWICK_BIN is not set";
      return;
    }
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
      ADD_FAILURE() << "no pseudo-terminal";
      return;
    }
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    ioctl(master_, TIOCSWINSZ, &ws);
    std::string slave = ptsname(master_);
    // Held open, so that what is left in the terminal's input outlives the
    // program, as it does for the shell after it.
    slave_ = open(slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);

    // Everything the children need is made before the fork.
    std::vector<std::string> words = {bin};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {"TERM=" + term};
    for (char** e = environ; *e != nullptr; ++e)
      if (std::strncmp(*e, "TERM=", 5) != 0) env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    int pidPipe[2];
    if (pipe2(pidPipe, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "no pipe";
      return;
    }
    parent_ = fork();
    if (parent_ == 0) {
      setsid();
      int tty = open(slave.c_str(), O_RDWR);  // the session's controlling terminal
      if (tty < 0) _exit(120);
      pid_t program = fork();
      if (program == 0) {
        // SIGQUIT ends it with a core dump where allowed: none here.
        rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        setpgid(0, 0);
        signal(SIGTTOU, SIG_IGN);
        tcsetpgrp(tty, getpid());
        signal(SIGTTOU, SIG_DFL);
        dup2(tty, 0);
        dup2(tty, 1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
      }
      setpgid(program, program);
      if (write(pidPipe[1], &program, sizeof program) != sizeof program) _exit(121);
      int status = 0;
      while (waitpid(program, &status, 0) < 0)
        if (errno != EINTR) _exit(122);
      _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }
    close(pidPipe[1]);
    if (read(pidPipe[0], &program_, sizeof program_) != sizeof program_) ADD_FAILURE() << "the program did not start";
    close(pidPipe[0]);
  }

  ~ProgramOnPty() {
    if (parent_ > 0 && status_ < 0) {
      if (program_ > 0) {
        kill(program_, SIGKILL);
        kill(program_, SIGCONT);
      }
      waitpid(parent_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }

  void send(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // True once `text` has been written after position `from` of the output.
  bool waitForOutput(const std::string& text, size_t from = 0) {
    if (!started()) return false;
    for (auto end = deadline(); std::chrono::steady_clock::now() < end;) {
      if (output_.size() > from && output_.find(text, from) != std::string::npos) return true;
      readOutput(10);
    }
    return false;
  }

  // The exit status, once the program has ended; -1 when it does not end.
  int waitExit() {
    if (!started()) return -1;
    for (auto end = deadline(); status_ < 0 && std::chrono::steady_clock::now() < end;) {
      readOutput(10);
      int status = 0;
      if (waitpid(parent_, &status, WNOHANG) == parent_) status_ = WEXITSTATUS(status);
    }
    // What it wrote last may still be on its way through the pty.
    for (size_t before = SIZE_MAX; before != output_.size();) {
      before = output_.size();
      readOutput(50);
    }
    return status_;
  }

  // Until the program is stopped; false when it is not.
  bool waitStopped() {
    if (!started()) return false;
    for (auto end = deadline(); std::chrono::steady_clock::now() < end;) {
      std::ifstream stat("/proc/" + std::to_string(program_) + "/stat");
      std::string line;
      std::getline(stat, line);
      size_t close = line.rfind(')');
      if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'T') return true;
      readOutput(10);
    }
    return false;
  }

  // Whether the terminal is in the program's raw mode.
  bool raw() const {
    termios t{};
    return tcgetattr(master_, &t) == 0 && (t.c_lflag & (ICANON | ECHO)) == 0;
  }

  // Until the terminal is out of raw mode; false when it stays in it.
  bool waitGivenBack() {
    if (!started()) return false;
    for (auto end = deadline(); std::chrono::steady_clock::now() < end;) {
      if (!raw()) return true;
      readOutput(10);
    }
    return false;
  }

  // Until `path` exists; false when it does not come.
  bool waitForFile(const std::string& path) {
    if (!started()) return false;
    for (auto end = deadline(); std::chrono::steady_clock::now() < end;) {
      if (std::filesystem::exists(path)) return true;
      readOutput(10);
    }
    return false;
  }

  // What the program left in the terminal's input, as the next program
  // reading it (the shell) would find it; call once it has ended.
  std::string pendingInput() {
    termios t{};
    if (slave_ < 0 || tcgetattr(slave_, &t) != 0) {
      ADD_FAILURE() << "no terminal to read";
      return "";
    }
    // A line begun is readable too, not only whole lines.
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    tcsetattr(slave_, TCSANOW, &t);
    std::string pending;
    char buf[256];
    for (ssize_t n; (n = read(slave_, buf, sizeof buf)) > 0;) pending.append(buf, static_cast<size_t>(n));
    return pending;
  }

  void sendSignal(int signo) {
    ASSERT_TRUE(started());  // never kill(-1, ...)
    ASSERT_EQ(kill(program_, signo), 0);
  }
  const std::string& output() const { return output_; }

 private:
  bool started() const { return program_ > 0; }

  static std::chrono::steady_clock::time_point deadline() {
    return std::chrono::steady_clock::now() + std::chrono::seconds(10);
  }

  void readOutput(int milliseconds) {
    pollfd fd = {master_, POLLIN, 0};
    while (poll(&fd, 1, milliseconds) > 0) {
      char buf[4096];
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) return;
      output_.append(buf, static_cast<size_t>(n));
      milliseconds = 0;
    }
  }

  int master_ = -1;
  int slave_ = -1;
  pid_t parent_ = -1;
  pid_t program_ = -1;
  int status_ = -1;
  std::string output_;
};

// The caret shapes set, in order: "4" for each CSI 4 SP q.
std::vector<std::string> caretShapes(const std::string& output, size_t from = 0) {
  std::vector<std::string> shapes;
  for (size_t at = output.find("\x1b[", from); at != std::string::npos; at = output.find("\x1b[", at + 2)) {
    size_t end = at + 2;
    while (end < output.size() && output[end] >= '0' && output[end] <= '9') ++end;
    if (end > at + 2 && output.compare(end, 2, " q") == 0) shapes.push_back(output.substr(at + 2, end - at - 2));
  }
  return shapes;
}

std::string lastCaretShape(const std::string& output, size_t from = 0) {
  std::vector<std::string> shapes = caretShapes(output, from);
  return shapes.empty() ? "none" : shapes.back();
}

// What follows the last caret shape `shape` that could change blinking
// again: another shape, or xterm's blink mode 12 (its cnorm, "\e[?12l\e[?25h",
// turns blinking off). "" when nothing does; "no shape" when it never came.
std::string blinkChangeAfterLast(const std::string& output, const std::string& shape, size_t from = 0) {
  size_t at = output.rfind("\x1b[" + shape + " q");
  if (at == std::string::npos || at < from) return "no shape";
  std::string after = output.substr(at + shape.size() + 4);
  if (!caretShapes(after).empty()) return "a shape";
  if (after.find("\x1b[?12") != std::string::npos) return "mode 12";
  return "";
}

// What was done with mode 1036, in order: "s", "h" and "r" for save, set
// and restore.
std::string altModeSteps(const std::string& output, size_t from = 0) {
  std::string steps;
  const std::string mode = "\x1b[?1036";
  for (size_t at = output.find(mode, from); at != std::string::npos; at = output.find(mode, at + 1))
    if (at + mode.size() < output.size()) steps += output[at + mode.size()];
  return steps;
}

const std::vector<std::string> kArgs = {"--no-journal", "--time", "12:34:56"};
// From the title to the name of side 1, with "Nor" typed.
const std::string kToNameEntry = "xnNor";

struct WayOut {
  const char* name;
  std::string keys;  // typed after the shape request is answered
  int signo;         // sent once the caret is shaped for typing; 0: none
  int status;
};

void PrintTo(const WayOut& w, std::ostream* os) { *os << w.name; }

const WayOut kWaysOut[] = {
    {"NormalEnd", "xnNorth\r100\rccymSouth\r120\ricymd2uy e", 0, 0},
    {"Break", kToNameEntry + "\x03", 0, 130},
    {"Overflow", "xnNorth\r1E38\ricymSouth\r10\rccnud1uyx", 0, 1},
    {"Sigterm", kToNameEntry, SIGTERM, 143},
    {"Sighup", kToNameEntry, SIGHUP, 129},
    {"Sigquit", kToNameEntry, SIGQUIT, 131},
};

// Runs the program to the way out; `answer` is the terminal's answer to
// the requests ("" for a terminal that never answers).
void runToTheEnd(ProgramOnPty& program, const WayOut& way, const std::string& answer) {
  ASSERT_TRUE(program.waitForOutput(kShapeRequest)) << "the caret's shape was not asked for";
  program.send(answer + way.keys);
  if (way.signo != 0) {
    ASSERT_TRUE(program.waitForOutput("\x1b[4 q")) << "no caret for typing";
    program.sendSignal(way.signo);
  }
  EXPECT_EQ(program.waitExit(), way.status);
  EXPECT_EQ(program.pendingInput(), "") << "left for the shell";
}

class WaysOut : public ::testing::TestWithParam<WayOut> {};

TEST_P(WaysOut, GiveBackTheShapeTheTerminalAnswered) {
  ProgramOnPty program("xterm-256color", kArgs);
  runToTheEnd(program, GetParam(), kAnswers);
  EXPECT_EQ(lastCaretShape(program.output()), "5");
  EXPECT_EQ(blinkChangeAfterLast(program.output(), "5"), "") << "the bar would not blink";
  EXPECT_EQ(altModeSteps(program.output()), "shr");
}

TEST_P(WaysOut, GiveTheResetToATerminalThatNeverAnswers) {
  ProgramOnPty program("xterm-256color", kArgs);
  runToTheEnd(program, GetParam(), "");
  std::vector<std::string> shapes = caretShapes(program.output());
  ASSERT_GE(shapes.size(), 2u);
  EXPECT_EQ(shapes[shapes.size() - 2], "4") << "the test needs the underline set last, to tell the reset from it";
  EXPECT_EQ("\x1b[" + shapes.back() + " q", "\x1b[2 q") << "Se of xterm-256color";
  EXPECT_EQ(altModeSteps(program.output()), "shr");
}

// tmux: the shape request unknown to it, the attributes answered.
TEST_P(WaysOut, GiveTheResetToATerminalThatAnswersOnlyItsAttributes) {
  ProgramOnPty program("xterm-256color", kArgs);
  runToTheEnd(program, GetParam(), kAttributes);
  EXPECT_EQ(lastCaretShape(program.output()), "2") << "Se of xterm-256color";
  EXPECT_EQ(altModeSteps(program.output()), "shr");
}

INSTANTIATE_TEST_SUITE_P(Program, WaysOut, ::testing::ValuesIn(kWaysOut));

TEST(TerminalSettings, AnAnswerAmongTypedKeysIsNoKeyOnTheScreenOrInTheJournal) {
  // The answer arrives in the middle of the name typed: the name is
  // "North" all the same, and the journal holds the keys typed, no more.
  std::string journals = ::testing::TempDir() + "tarnwick-settings-" + std::to_string(getpid());
  std::filesystem::remove_all(journals);
  ProgramOnPty program("xterm-256color", {"--journal-dir", journals, "--time", "12:34:56"});
  ASSERT_TRUE(program.waitForOutput(kShapeRequest));
  program.send(std::string("xnNo") + kBlinkingBar + "r" + kAttributes + "th");
  // Its Esc would have erased the entry, its letters been typed.
  EXPECT_TRUE(program.waitForOutput("North"));
  program.send("\r");
  EXPECT_TRUE(program.waitForOutput("Enter size of force"));
  program.send("\x03");
  EXPECT_EQ(program.waitExit(), 130);
  EXPECT_EQ(lastCaretShape(program.output()), "5");

  std::string keys;
  for (const auto& entry : std::filesystem::directory_iterator(journals)) {
    std::ifstream journal(entry.path());
    for (std::string line; std::getline(journal, line);)
      if (line.starts_with("key ")) keys += line.substr(4, line.find(' ', 4) - 4) + " ";
  }
  EXPECT_EQ(keys, "78 6e 4e 6f 72 74 68 0d 03 ") << "x n N o r t h Enter Ctrl-C";
  std::filesystem::remove_all(journals);
}

TEST(TerminalSettings, AResumeThatEndsAtOnceLeavesNoAnswerBehind) {
  // A battle fought to its end whose record command is stopped at the wait
  // (Ctrl-C), then resumed: the replay ends it again without reading a key,
  // and the command now finishes at once.
  std::string folder = ::testing::TempDir() + "tarnwick-answer-" + std::to_string(getpid());
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string journals = folder + "/journals", done = folder + "/done";
  // It has read the record to its end once the program waits for it.
  const std::string closed = folder + "/closed";
  const std::string command = "cat > " + folder + "/record.txt; : > " + closed + "; test -e " + done + " || sleep 60";
  {
    ProgramOnPty program("xterm-256color",
                         {"--journal-dir", journals, "--time", "12:34:56", "--printer-command", command});
    ASSERT_TRUE(program.waitForOutput(kShapeRequest));
    program.send(kAnswers + "xyNorth\r100\rccymSouth\r120\ricymd2uy e");
    ASSERT_TRUE(program.waitForOutput("\x1b[?1036r")) << "the battle did not end";
    ASSERT_TRUE(program.waitGivenBack());
    ASSERT_TRUE(program.waitForFile(closed)) << "the program does not wait for the record command";
    program.send("\x03");  // the terminal's own Ctrl-C now: SIGINT
    EXPECT_EQ(program.waitExit(), 130);
    EXPECT_EQ(program.pendingInput(), "");
  }
  std::ofstream(done).put('\n');
  {
    ProgramOnPty program("xterm-256color", {"--journal-dir", journals, "--resume"});
    ASSERT_TRUE(program.waitForOutput(kAttributesRequest));
    program.send(kAnswers);
    EXPECT_EQ(program.waitExit(), 0);
    EXPECT_EQ(program.pendingInput(), "") << "left for the shell";
  }
  std::filesystem::remove_all(folder);
}

TEST(TerminalSettings, AResumeRefusedForItsDestinationAsksTheTerminalNothing) {
  std::string folder = ::testing::TempDir() + "tarnwick-refused-" + std::to_string(getpid());
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder + "/records");
  const std::string journals = folder + "/journals";
  {
    ProgramOnPty program("xterm-256color",
                         {"--journal-dir", journals, "--time", "12:34:56", "--printer", folder + "/records/r.txt"});
    ASSERT_TRUE(program.waitForOutput(kShapeRequest));
    program.send(kAnswers + "xyNorth\r100\rccymSouth\r");
    ASSERT_TRUE(program.waitForOutput("Enter size of force"));
    program.sendSignal(SIGTERM);
    EXPECT_EQ(program.waitExit(), 143);
  }
  std::filesystem::remove_all(folder + "/records");
  ProgramOnPty program("xterm-256color", {"--journal-dir", journals, "--resume"});
  EXPECT_EQ(program.waitExit(), 2);
  EXPECT_EQ(program.output().find(kShapeRequest), std::string::npos) << "asked, with no one to read the answer";
  EXPECT_EQ(program.output().find(kAttributesRequest), std::string::npos);
  EXPECT_EQ(program.pendingInput(), "");
  std::filesystem::remove_all(folder);
}

struct TermCase {
  const char* term;
  bool altMode;   // xterm's Alt mode is set and restored
  bool askShape;  // the description has Ss
};

TEST(TerminalSettings, AltModeOnlyForXtermAndShapeRequestOnlyWithCursorStyles) {
  for (const TermCase& c :
       {TermCase{"xterm-256color", true, true}, TermCase{"xterm", true, true}, TermCase{"screen", false, false},
        TermCase{"tmux-256color", false, true}, TermCase{"linux", false, false}}) {
    SCOPED_TRACE(c.term);
    ProgramOnPty program(c.term, kArgs);
    ASSERT_TRUE(program.waitForOutput("Tarnwick"));
    program.send(kToNameEntry + "\x03");
    EXPECT_EQ(program.waitExit(), 130);
    EXPECT_EQ(altModeSteps(program.output()), c.altMode ? "shr" : "");
    if (!c.altMode) {
      EXPECT_EQ(program.output().find("1036"), std::string::npos);
    }
    EXPECT_EQ(program.output().find(kShapeRequest) != std::string::npos, c.askShape);
    EXPECT_EQ(program.output().find(std::string(kShapeRequest) + kAttributesRequest) != std::string::npos, c.askShape)
        << "the attributes are asked right after the shape, and only then";
  }
}

TEST(TerminalSettings, StoppedTheTerminalIsGivenBackAndTakenAgainWhenContinued) {
  ProgramOnPty program("xterm-256color", kArgs);
  ASSERT_TRUE(program.waitForOutput(kShapeRequest));
  program.send(kAnswers + kToNameEntry);
  ASSERT_TRUE(program.waitForOutput("\x1b[4 q"));
  ASSERT_TRUE(program.waitForOutput("Nor"));
  ASSERT_TRUE(program.raw());

  size_t mark = program.output().size();
  program.sendSignal(SIGTSTP);
  ASSERT_TRUE(program.waitStopped()) << "SIGTSTP did not stop the program";
  EXPECT_TRUE(program.waitForOutput("\x1b[?1036r", mark));
  EXPECT_EQ(altModeSteps(program.output(), mark), "r");
  EXPECT_EQ(lastCaretShape(program.output(), mark), "5");
  EXPECT_EQ(blinkChangeAfterLast(program.output(), "5", mark), "");
  EXPECT_FALSE(program.raw()) << "the terminal's modes were not given back";

  mark = program.output().size();
  program.sendSignal(SIGCONT);
  EXPECT_TRUE(program.waitForOutput("->? Nor", mark)) << "the screen was not drawn again";
  ASSERT_TRUE(program.waitForOutput("\x1b[4 q", mark));
  EXPECT_EQ(altModeSteps(program.output(), mark), "sh");
  EXPECT_EQ(lastCaretShape(program.output(), mark), "4") << "the caret for typing was not shaped again";
  EXPECT_TRUE(program.raw());

  // It goes on where it was, and gives everything back at the end.
  program.send("th\r");
  EXPECT_TRUE(program.waitForOutput("Enter size of force", mark));
  program.send("\x03");
  EXPECT_EQ(program.waitExit(), 130);
  EXPECT_EQ(altModeSteps(program.output()), "shrshr");
  EXPECT_EQ(lastCaretShape(program.output()), "5");
  EXPECT_EQ(blinkChangeAfterLast(program.output(), "5"), "");
}

}  // namespace
