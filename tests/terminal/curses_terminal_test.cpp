// The real terminal backend, driven through a pseudo-terminal: bytes the
// terminal would send go in at the master side, decoded keys come out.
#include "terminal/curses_terminal.h"

#define NCURSES_NOMACROS
#include <curses.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "printer/printer_device.h"
#include "system/fault.h"
#include "terminal/keys.h"
#include "terminal/screen.h"

namespace tarnwick {
namespace {

using keys::special;

// Gives each test its own pseudo-terminal, with a CursesTerminal on the slave end and a thread
// that drains the master end into output_. A test types by writing to the master and judges the
// drawing by searching output_, usually from a mark taken just before the step it checks.
class PtyTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test, and
    // O_CLOEXEC keeps it out of programs the test starts.
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(slave_, 0);
    // A new pseudo-terminal has no useful size, so it gets one before curses starts and asks for
    // it.
    setSize(25, 80);
    ASSERT_EQ(pipe2(stopReader_, O_CLOEXEC), 0);
    // Started before the terminal, so that its start-up output is already being drained.
    reader_ = std::thread([this] { readOutput(); });
    terminal_ = std::make_unique<CursesTerminal>(slave_, slave_, "tmux-256color");
  }

  void TearDown() override {
    // The terminal goes first, while its descriptors are still open and the reader still takes
    // what it sends on the way out.
    terminal_.reset();
    stopReading();
    // The descriptors start at -1, so a set-up that stopped half-way closes only what it opened.
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
    for (int fd : stopReader_)
      if (fd >= 0) close(fd);
  }

  // Collects what the program sends to the terminal, so the pty never fills.
  void readOutput() {
    char buf[4096];
    for (;;) {
      // The wait has no time-out; a byte in the stop pipe is what ends it when the terminal is
      // silent.
      pollfd fds[2] = {{master_, POLLIN, 0}, {stopReader_[0], POLLIN, 0}};
      // A signal raised by a test may interrupt this thread's poll, which then simply starts
      // again.
      if (poll(fds, 2, -1) < 0) continue;
      // Looked at before the master, so a request to stop wins over output that is still waiting.
      if (fds[1].revents != 0) return;
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) return;
      std::lock_guard<std::mutex> lock(mutex_);
      output_.append(buf, static_cast<size_t>(n));
    }
  }

  // A fresh terminal of another type on the same pseudo-terminal.
  void reopen(const char* type) {
    // Without this reset the new terminal would be built while the old one still lived, since
    // make_unique runs before the assignment destroys the old object, and both would hold the
    // signal handlers and the screen.
    terminal_.reset();
    terminal_ = std::make_unique<CursesTerminal>(slave_, slave_, type);
  }

  // May be called twice: a joined thread is no longer joinable, so TearDown passes over a reader
  // that the test has already stopped. The value of the byte doesn't matter, only that the pipe
  // becomes readable.
  void stopReading() {
    if (!reader_.joinable()) return;
    char byte = 0;
    ASSERT_EQ(write(stopReader_[1], &byte, 1), 1);
    reader_.join();
  }

  // As the pseudo-terminal controls no process here, the new size brings no SIGWINCH by itself;
  // tests that want the resize noticed raise it afterwards.
  void setSize(int rows, int columns) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(columns);
    ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &ws), 0);
  }

  // Bytes written to the master side arrive as typed input on the slave side. A short write fails
  // the test.
  void send(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Taken as a mark before an action, so that a later search can't be satisfied by output from
  // before it.
  size_t outputSize() {
    std::lock_guard<std::mutex> lock(mutex_);
    return output_.size();
  }

  // True once `text` has been sent to the terminal after position `from`.
  bool waitForOutput(const std::string& text, size_t from) {
    // Up to 500 looks 10 ms apart, so about five seconds before the text counts as missing.
    for (int i = 0; i < 500; ++i) {
      {
        // Held for the search alone and released before the sleep, or the reader could not append.
        std::lock_guard<std::mutex> lock(mutex_);
        if (output_.size() > from && output_.find(text, from) != std::string::npos) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  std::string outputFrom(size_t from) {
    std::lock_guard<std::mutex> lock(mutex_);
    return from < output_.size() ? output_.substr(from) : std::string();
  }

  // Looks the name up in the description curses loaded last, so the answer changes with reopen().
  // tigetstr gives null for a capability that is absent and -1 for a name that is not a string
  // capability; both become an empty string.
  static std::string capability(const char* name) {
    char* s = tigetstr(name);
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) return "";
    return s;
  }

  int master_ = -1;
  int slave_ = -1;
  // The reader polls the first end; stopReading() writes to the second.
  int stopReader_[2] = {-1, -1};
  std::thread reader_;
  // Guards output_, which the reader thread appends to while the test searches it.
  std::mutex mutex_;
  std::string output_;
  std::unique_ptr<CursesTerminal> terminal_;
};

struct KeyCase {
  const char* name;
  std::string bytes;       // sent as they stand, unless `capability` is given
  const char* capability;  // a terminfo key whose sequence is sent instead
  std::vector<std::string> keys;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// The fixture is already a ::testing::Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second Test base.
class KeyDecodingTest : public PtyTerminalTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyDecodingTest, BytesBecomeKeyTexts) {
  const KeyCase& c = GetParam();
  std::string bytes = c.bytes;
  if (c.capability != nullptr) {
    // Looked up only now, because the table is built before any terminal has loaded a description.
    bytes = capability(c.capability);
    ASSERT_FALSE(bytes.empty()) << "the terminal description has no " << c.capability;
  }
  send(bytes);
  for (size_t i = 0; i < c.keys.size(); ++i) {
    // Waits, since the bytes may still be on their way through the pseudo-terminal.
    std::string key = terminal_->waitKey();
    EXPECT_EQ(key, c.keys[i]) << "key " << i;
  }
  // Nothing of the bytes is left over as further keys.
  EXPECT_EQ(terminal_->pollKey(), "");
}

// A "z" after a sequence or a character shows where decoding stopped: "\xc3z" must give kOther and
// then "z", so the cut character does not swallow the next key. The NUL case builds its string by
// length, because a literal would end at the NUL, and "\x1b" stands apart from "2" because the hex
// escape would otherwise take the digit in.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyDecodingTest,
    ::testing::Values(
        KeyCase{"Letter", "a", nullptr, {"a"}}, KeyCase{"TypeAheadInOrder", "xY7", nullptr, {"x", "Y", "7"}},
        KeyCase{"CarriageReturnIsEnter", "\r", nullptr, {"\r"}}, KeyCase{"LineFeedIsEnter", "\n", nullptr, {"\r"}},
        KeyCase{"DelIsBackspace", "\x7f", nullptr, {"\b"}}, KeyCase{"CtrlHIsBackspace", "\x08", nullptr, {"\b"}},
        KeyCase{"Tab", "\t", nullptr, {"\t"}}, KeyCase{"CtrlCIsAKeyNotASignal", "\x03", nullptr, {"\x03"}},
        KeyCase{"NulIsAKeyWithoutCharacter", std::string(1, '\0'), nullptr, {special(keys::kOther)}},
        KeyCase{"LoneEscape", "\x1b", nullptr, {"\x1b"}},
        KeyCase{"EscapeTwiceIsTwoKeys", "\x1b\x1b", nullptr, {"\x1b", "\x1b"}},
        KeyCase{"AltLetterIsEscThenTheLetter", "\x1bq", nullptr, {"\x1b", "q"}},
        KeyCase{"EscThenDigitTogether",
                "\x1b"
                "2",
                nullptr,
                {"\x1b", "2"}},
        KeyCase{"EscThenEnterTogether", "\x1b\r", nullptr, {"\x1b", "\r"}},
        KeyCase{"EscThenANameWithO", "\x1bOrcs", nullptr, {"\x1b", "O", "r", "c", "s"}},
        KeyCase{"XtermCtrlEndForm", "\x1b[1;5F", nullptr, {special(keys::kCtrlEnd)}},
        KeyCase{"RxvtCtrlEndForm", "\x1b[8^", nullptr, {special(keys::kCtrlEnd)}},
        KeyCase{"UnknownSequenceIsOneKey", "\x1b[99;7~z", nullptr, {special(keys::kOther), "z"}},
        KeyCase{"TwoByteCharacterIsOneKey", "\xc3\xa9z", nullptr, {special(keys::kOther), "z"}},
        KeyCase{"ThreeByteCharacterIsOneKey", "\xe2\x82\xacz", nullptr, {special(keys::kOther), "z"}},
        KeyCase{"FourByteCharacterIsOneKey", "\xf0\x9f\x98\x80z", nullptr, {special(keys::kOther), "z"}},
        KeyCase{"StrayContinuationByte", "\x80z", nullptr, {special(keys::kOther), "z"}},
        KeyCase{"CutCharacterKeepsTheNextKey", "\xc3z", nullptr, {special(keys::kOther), "z"}},
        KeyCase{"Up", "", "kcuu1", {special(keys::kUp)}}, KeyCase{"Down", "", "kcud1", {special(keys::kDown)}},
        KeyCase{"Left", "", "kcub1", {special(keys::kLeft)}}, KeyCase{"Right", "", "kcuf1", {special(keys::kRight)}},
        KeyCase{"Home", "", "khome", {special(keys::kHome)}}, KeyCase{"End", "", "kend", {special(keys::kEnd)}},
        KeyCase{"PageUp", "", "kpp", {special(keys::kPageUp)}},
        KeyCase{"PageDown", "", "knp", {special(keys::kPageDown)}},
        KeyCase{"Insert", "", "kich1", {special(keys::kInsert)}},
        KeyCase{"Delete", "", "kdch1", {special(keys::kDelete)}}, KeyCase{"F1", "", "kf1", {special(keys::kF1)}},
        KeyCase{"F10", "", "kf10", {special(keys::kF10)}}, KeyCase{"F11", "", "kf11", {special(keys::kF11)}},
        KeyCase{"F12", "", "kf12", {special(keys::kF12)}}, KeyCase{"CtrlHome", "", "kHOM5", {special(keys::kCtrlHome)}},
        KeyCase{"CtrlEnd", "", "kEND5", {special(keys::kCtrlEnd)}},
        KeyCase{"CtrlLeft", "", "kLFT5", {special(keys::kCtrlLeft)}},
        KeyCase{"CtrlRight", "", "kRIT5", {special(keys::kCtrlRight)}}));

TEST_F(PtyTerminalTest, PollKeyDoesNotWait) { EXPECT_EQ(terminal_->pollKey(), ""); }

TEST_F(PtyTerminalTest, OutsideSignalEndsAKeyWait) {
  for (int signo : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signo);
    // The wait runs in a second thread, so this one is free to send the signal. The signal may
    // even come before waitKey() has begun; the wait must end in either order.
    std::future<int> waiting = std::async(std::launch::async, [this] {
      try {
        terminal_->waitKey();
      } catch (const TerminalClosed& closed) {
        return closed.signal;
      }
      // Reached only if waitKey() returned a key instead of throwing; no signal has this number.
      return -1;
    });
    // Sent to the process, so the handler may run in either thread and must still end the wait in
    // the other.
    ASSERT_EQ(kill(getpid(), signo), 0);
    // get() also waits for the other thread to finish with terminal_, which is replaced next.
    EXPECT_EQ(waiting.get(), signo);
    // A fresh terminal for the next signal: the first one has ended.
    terminal_.reset();
    terminal_ = std::make_unique<CursesTerminal>(slave_, slave_, "tmux-256color");
  }
}

TEST_F(PtyTerminalTest, SignalWinsOverPendingKeys) {
  send("abc");
  ASSERT_EQ(terminal_->waitKey(), "a");
  // raise() returns only after the handler has run in this thread, so the signal is already noted
  // when pollKey() is called, with "b" and "c" still not taken.
  ASSERT_EQ(raise(SIGTERM), 0);
  try {
    terminal_->pollKey();
    FAIL() << "the signal was not acted on";
  } catch (const TerminalClosed& closed) {
    EXPECT_EQ(closed.signal, SIGTERM);
  }
}

TEST_F(PtyTerminalTest, LostTerminalEndsKeyReading) {
  // The reader polls master_, so it has to be gone before that descriptor is closed.
  stopReading();
  close(master_);
  // Keeps TearDown from closing the same number a second time.
  master_ = -1;
  // Neither a wait nor a poll goes on as if nothing had happened.
  for (bool wait : {true, false}) {
    try {
      if (wait)
        terminal_->waitKey();
      else
        terminal_->pollKey();
      FAIL() << (wait ? "waitKey" : "pollKey") << " returned on a closed terminal";
    } catch (const TerminalClosed& closed) {
      // Zero tells a lost terminal from an ending signal. The second round shows that the loss
      // lasts: the next call throws as well.
      EXPECT_EQ(closed.signal, 0);
    }
  }
}

TEST_F(PtyTerminalTest, RestorePutsTheSignalHandlersBack) {
  terminal_->restore();
  terminal_->restore();  // a second time does nothing
  for (int signo : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGWINCH, SIGTSTP}) {
    struct sigaction now {};
    ASSERT_EQ(sigaction(signo, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_DFL) << signo;
  }
  // After restore() a key read reports the terminal as closed instead of waiting or returning an
  // empty key.
  EXPECT_THROW(terminal_->pollKey(), TerminalClosed);
}

TEST_F(PtyTerminalTest, ShowsTheModelAndRedrawsItAfterAResize) {
  Screen screen(80);
  screen.setCursor(10, 20);
  for (char c : std::string("Tarnwick")) screen.put(c);
  terminal_->show(screen, Caret::Hidden);
  ASSERT_TRUE(waitForOutput("Tarnwick", 0));

  // The name is already in the output from the first show, so only what follows this mark can
  // prove a redraw.
  size_t mark = outputSize();
  setSize(24, 60);  // too narrow for an 80-column screen
  ASSERT_EQ(raise(SIGWINCH), 0);
  // The signal only notes the resize; this call is where the terminal acts on it and draws again.
  EXPECT_EQ(terminal_->pollKey(), "");  // a resize delivers no key
  EXPECT_TRUE(waitForOutput("Terminal too small:", mark));
  EXPECT_TRUE(waitForOutput("80x24", mark));

  mark = outputSize();
  // 24 rows are enough, as the message said, although the test began with 25.
  setSize(24, 80);
  ASSERT_EQ(raise(SIGWINCH), 0);
  EXPECT_EQ(terminal_->pollKey(), "");
  EXPECT_TRUE(waitForOutput("Tarnwick", mark));
}

// Three stages: show a screen, shrink the terminal and type into it, then enlarge it and type
// again. Only the last key may come through.
TEST_F(PtyTerminalTest, KeysTypedWhileTheScreenIsTooSmallAreRefusedWithTheRejectSound) {
  struct Log : KeyLog {
    std::vector<std::string> keys;
    void keyDecoded(const std::string& key) override { keys.push_back(key); }
  } log;
  terminal_->setKeyLog(&log);
  Screen screen(80);
  for (char c : std::string("Tarnwick")) screen.put(c);
  terminal_->show(screen, Caret::Hidden);
  ASSERT_TRUE(waitForOutput("Tarnwick", 0));
  std::string bell = capability("bel");
  ASSERT_FALSE(bell.empty());

  // The width still fits; here it is the 20 rows that are too few.
  setSize(20, 80);
  ASSERT_EQ(raise(SIGWINCH), 0);
  EXPECT_EQ(terminal_->pollKey(), "");
  ASSERT_TRUE(waitForOutput("Terminal too small:", 0));
  size_t mark = outputSize();
  send("xyz");
  // The terminal reads what arrived whenever it is asked for a key.
  size_t bells = 0;
  // Polls until three bells have come or about five seconds are over, as the typed bytes take
  // their own time to arrive.
  for (int i = 0; i < 500 && bells < 3; ++i) {
    EXPECT_EQ(terminal_->pollKey(), "") << "a key acted while the screen could not be seen";
    std::string out = outputFrom(mark);
    // Counted afresh over everything since the mark, so a bell sequence split between two reads of
    // the reader is found once its rest is there.
    bells = 0;
    for (size_t at = out.find(bell); at != std::string::npos; at = out.find(bell, at + bell.size())) ++bells;
    if (bells < 3) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(bells, 3u) << "a reject sound for each key";
  mark = outputSize();

  setSize(25, 80);
  ASSERT_EQ(raise(SIGWINCH), 0);
  EXPECT_EQ(terminal_->pollKey(), "") << "a refused key came through after the resize";
  ASSERT_TRUE(waitForOutput("Tarnwick", mark));
  send("q");
  std::string key;
  // pollKey() returns empty when nothing has arrived yet, so it is asked again until the "q" is
  // through.
  for (int i = 0; i < 500 && key.empty(); ++i) {
    key = terminal_->pollKey();
    if (key.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(key, "q");
  EXPECT_EQ(log.keys, std::vector<std::string>{"q"}) << "refused keys are never journaled";
  // The log is a local object and the terminal outlives it until TearDown, so it is unhooked
  // first.
  terminal_->setKeyLog(nullptr);
}

TEST_F(PtyTerminalTest, WithoutCursorStylesTheBlockCaretGoesThroughTheNormalCaret) {
  // The lookups below read this type's description, so the switch has to come before them.
  reopen("screen");
  ASSERT_TRUE(capability("Ss").empty()) << "this terminal type has cursor styles after all";
  Screen screen(80);
  std::string normal = capability("cnorm");
  std::string visible = capability("cvvis");
  ASSERT_FALSE(normal.empty());
  ASSERT_FALSE(visible.empty());
  size_t mark = outputSize();
  terminal_->show(screen, Caret::Block);
  ASSERT_TRUE(waitForOutput(visible, mark));
  std::string out = outputFrom(mark);
  size_t normalAt = out.find(normal);
  ASSERT_NE(normalAt, std::string::npos) << "the caret was not made visible first";
  // The order matters, not just the presence: the normal caret has to be sent before the very
  // visible one.
  EXPECT_LT(normalAt, out.find(visible));
}

// Nothing answers the terminal's request for the caret's shape in this test, so the way out uses
// the description's own reset. The next test covers the case with an answer.
TEST_F(PtyTerminalTest, CursorStylesGiveAnUnderlineABlockAndAResetOnTheWayOut) {
  for (const char* type : {"xterm-256color", "tmux-256color"}) {
    SCOPED_TRACE(type);
    reopen(type);
    ASSERT_FALSE(capability("Ss").empty());
    std::string reset = capability("Se");
    ASSERT_FALSE(reset.empty());
    const std::string underline = "\x1b[4 q", block = "\x1b[2 q";
    Screen screen(80);
    // Taken after the reopen, so start-up output can't pass for the caret sequence.
    size_t mark = outputSize();
    terminal_->show(screen, Caret::Underline);
    ASSERT_TRUE(waitForOutput(underline, mark)) << "no steady underline for typing";
    screen.put('x');  // a change, so the model is shown again
    mark = outputSize();
    terminal_->show(screen, Caret::Block);
    ASSERT_TRUE(waitForOutput(block, mark)) << "no steady block in insert mode";
    EXPECT_EQ(outputFrom(mark).find(capability("cvvis")), std::string::npos) << "the very visible caret is not needed";
    mark = outputSize();
    terminal_->restore();
    EXPECT_TRUE(waitForOutput(reset, mark)) << "the caret shape was not reset on the way out";
  }
}

// The terminal asks for the caret's shape as it starts, and the test plays the part of the
// answering terminal. The answer must vanish from the keys and come back as the shape set by
// restore(): the 5 in the answer returns in "\x1b[5 q".
TEST_F(PtyTerminalTest, TheAnswerToTheShapeRequestIsNoKeyAndItsShapeIsGivenBack) {
  struct Log : KeyLog {
    std::vector<std::string> keys;
    void keyDecoded(const std::string& key) override { keys.push_back(key); }
  } log;
  // Taken before the reopen, because the request goes out during start-up.
  size_t mark = outputSize();
  reopen("xterm-256color");
  ASSERT_TRUE(waitForOutput("\x1bP$q q\x1b\\", mark)) << "the caret's shape was not asked for";
  terminal_->setKeyLog(&log);
  // With the answer between "a" and "b", a byte of it taken for a key would show up between the
  // two.
  send("a\x1bP1$r5 q\x1b\\b");  // a blinking bar, answered between two keys
  EXPECT_EQ(terminal_->waitKey(), "a");
  EXPECT_EQ(terminal_->waitKey(), "b");
  EXPECT_EQ(terminal_->pollKey(), "");
  EXPECT_EQ(log.keys, (std::vector<std::string>{"a", "b"})) << "the answer reached the key log";
  Screen screen(80);
  terminal_->show(screen, Caret::Underline);
  ASSERT_TRUE(waitForOutput("\x1b[4 q", mark));
  std::string reset = capability("Se");
  ASSERT_FALSE(reset.empty());
  mark = outputSize();
  terminal_->restore();
  EXPECT_TRUE(waitForOutput("\x1b[5 q", mark)) << "the answered shape was not given back";
  // The answered shape replaces the description's reset; sent after it, the reset would undo it.
  EXPECT_EQ(outputFrom(mark).find(reset), std::string::npos) << "the reset was sent as well";
  terminal_->setKeyLog(nullptr);
}

TEST_F(PtyTerminalTest, CtrlCursorKeysInTheXtermFormWhereTheDescriptionLacksThem) {
  // putty's description comes with ncurses-term, which may not be here (and
  // ncurses does not free what a failed start took, so do not just try it).
  const bool havePutty = std::system("infocmp putty >/dev/null 2>&1") == 0;
  // These types stand for descriptions without the Ctrl-cursor keys, so the sequences must be
  // recognised without their help.
  for (const char* type : {"screen", "screen-256color", "linux", "vt220", "putty"}) {
    SCOPED_TRACE(type);
    if (std::string(type) == "putty" && !havePutty) continue;
    reopen(type);
    // Ctrl-End, Ctrl-Home, Ctrl-Left and Ctrl-Right in the xterm form, then Ctrl-End once more in
    // the rxvt form, sent in one go so that each must end at its own last byte.
    send("\x1b[1;5F\x1b[1;5H\x1b[1;5D\x1b[1;5C\x1b[8^");
    EXPECT_EQ(terminal_->waitKey(), special(keys::kCtrlEnd));
    EXPECT_EQ(terminal_->waitKey(), special(keys::kCtrlHome));
    EXPECT_EQ(terminal_->waitKey(), special(keys::kCtrlLeft));
    EXPECT_EQ(terminal_->waitKey(), special(keys::kCtrlRight));
    EXPECT_EQ(terminal_->waitKey(), special(keys::kCtrlEnd));
    EXPECT_EQ(terminal_->pollKey(), "");
  }
}

TEST_F(PtyTerminalTest, KeysThatArriveDuringAPauseKeepTheirTimes) {
  // An Esc that comes during a sound's wait and a letter well after it are
  // two keys, even though both are taken only after the wait.
  std::thread typist([this] {
    send("\x1b");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    send("2");
  });
  // Lasts twice as long as the typist's 300 ms gap, so both keys arrive within it.
  terminal_->pause(0.6);
  typist.join();
  // pollKey() does not wait, so the Esc must already count as a key of its own here.
  EXPECT_EQ(terminal_->pollKey(), "\x1b");
  EXPECT_EQ(terminal_->pollKey(), "2");
  EXPECT_EQ(terminal_->pollKey(), "");
}

TEST_F(PtyTerminalTest, KeysAreLoggedAsTheyAreDecodedBeforeTheyAreTaken) {
  struct Log : KeyLog {
    std::vector<std::string> keys;
    void keyDecoded(const std::string& key) override { keys.push_back(key); }
  } log;
  terminal_->setKeyLog(&log);
  // One plain key and one sequence of several bytes: the log must get two keys, not one entry for
  // each byte.
  send("a" + capability("kcuu1"));
  // Typed ahead during a sound's wait: logged then, though not yet taken.
  for (int i = 0; i < 100 && log.keys.size() < 2; ++i) terminal_->pause(0.01);
  EXPECT_EQ(log.keys, (std::vector<std::string>{"a", special(keys::kUp)}));
  EXPECT_EQ(terminal_->pollKey(), "a");
  EXPECT_EQ(terminal_->pollKey(), special(keys::kUp));
  EXPECT_EQ(log.keys.size(), 2u) << "a key is logged once, not again when taken";
  terminal_->setKeyLog(nullptr);
}

// Ties the printer to the terminal: while the printer waits, its companion must go on reading
// keys, or Esc and "[A" would be found together afterwards and pass for the Up key.
TEST_F(PtyTerminalTest, KeysThatArriveWhileThePrinterIsWaitedForKeepTheirTimes) {
  // A named pipe nobody reads: the printer waits for a reader until its
  // time-out. Esc comes during the wait, "[A" well after it: three keys,
  // not the arrow key they would make together.
  std::string fifo = std::string(::testing::TempDir()) + "tarnwick-fifo-" + std::to_string(getpid());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The time-out of 0.8 s outlasts the typist's 300 ms gap, so both writes fall within the
  // printer's wait.
  FilePrinterDevice printer(fifo, 0.8);
  // Must be set before send(), which is where the wait takes place.
  printer.setWaitCompanion(terminal_.get());
  std::thread typist([this] {
    send("\x1b");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    send("[A");
  });
  // Blocks this thread until the time-out turns into a Fault; the typist writes meanwhile.
  EXPECT_THROW(printer.send('x'), Fault);
  // A thread has to be joined before its object is destroyed, or the program is terminated.
  typist.join();
  unlink(fifo.c_str());
  EXPECT_EQ(terminal_->pollKey(), "\x1b");
  EXPECT_EQ(terminal_->pollKey(), "[");
  EXPECT_EQ(terminal_->pollKey(), "A");
}

}  // namespace
}  // namespace tarnwick
