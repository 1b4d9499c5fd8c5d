// The printer destinations against real files, devices, FIFOs and commands:
// every fault message comes from the condition that stands for it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "printer/printer.h"
#include "printer/printer_device.h"
#include "support/stepping_monotonic_clock.h"
#include "system/fault.h"
#include "system/signals.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

constexpr double kShortTimeout = 0.2;
// Far more than any pipe or FIFO buffer holds.
constexpr size_t kSendLimit = size_t{1} << 21;

std::optional<FaultKind> faultOf(PrinterDevice& device, size_t count = 1) {
  try {
    for (size_t i = 0; i < count; ++i) device.send('x');
  } catch (const Fault& f) {
    return f.kind();
  }
  return std::nullopt;
}

std::optional<FaultKind> faultOnClose(PrinterDevice& device) {
  try {
    device.close();
  } catch (const Fault& f) {
    return f.kind();
  }
  return std::nullopt;
}

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class PrinterDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tarnwick-printer-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path path(const char* name) const { return dir_ / name; }

  fs::path dir_;
};

TEST_F(PrinterDeviceTest, FileIsCreatedAtTheFirstCharacterAndWrittenThrough) {
  fs::path record = path("record.txt");
  { FilePrinterDevice unused(record.string()); }
  EXPECT_FALSE(fs::exists(record));

  FilePrinterDevice device(record.string());
  Printer printer(device);
  printer.writeText("Side");
  printer.endLine();
  // Nothing held back: a fault later on cannot lose what was sent.
  EXPECT_EQ(contents(record), "Side\r\n");
  device.close();
  device.close();
  EXPECT_EQ(contents(record), "Side\r\n");
}

TEST_F(PrinterDeviceTest, FileIsAppendedTo) {
  fs::path record = path("record.txt");
  std::ofstream(record, std::ios::binary) << "old\r\n";
  FilePrinterDevice device(record.string());
  Printer printer(device);
  printer.writeText("new");
  device.close();
  EXPECT_EQ(contents(record), "old\r\nnew");
}

TEST_F(PrinterDeviceTest, DestinationThatCannotBeOpenedIsUnavailable) {
  FilePrinterDevice missingDirectory(path("no-such-dir/record.txt").string());
  EXPECT_EQ(faultOf(missingDirectory), FaultKind::DeviceUnavailable);
  EXPECT_FALSE(fs::exists(path("no-such-dir")));

  FilePrinterDevice directory(dir_.string());
  EXPECT_EQ(faultOf(directory), FaultKind::DeviceUnavailable);

  FilePrinterDevice underAFile(path("plain/record.txt").string());
  std::ofstream(path("plain")) << "";
  EXPECT_EQ(faultOf(underAFile), FaultKind::DeviceUnavailable);  // ENOTDIR
}

TEST_F(PrinterDeviceTest, DeviceNodeWithoutADeviceIsUnavailableAtOnce) {
  // Major 240 is reserved for local use and has no driver here: its open
  // fails with ENXIO (or is refused), which is not a FIFO's missing reader.
  fs::path node = path("lp");
  if (mknod(node.c_str(), S_IFCHR | 0666, makedev(240, 0)) != 0) GTEST_SKIP() << "mknod not permitted";
  FilePrinterDevice device(node.string(), 5.0);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(faultOf(device), FaultKind::DeviceUnavailable);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
}

TEST_F(PrinterDeviceTest, FullDeviceIsOutOfPaper) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  FilePrinterDevice device("/dev/full");
  EXPECT_EQ(faultOf(device), FaultKind::OutOfPaper);
}

TEST_F(PrinterDeviceTest, InputOutputErrorIsDeviceFault) {
  // A terminal whose other side has gone answers every write with EIO.
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  FilePrinterDevice device(ptsname(master), kShortTimeout);
  EXPECT_EQ(faultOf(device), std::nullopt);
  ::close(master);
  EXPECT_EQ(faultOf(device), FaultKind::DeviceFault);
}

TEST_F(PrinterDeviceTest, FifoWithoutReaderTimesOutAfterWaiting) {
  fs::path fifo = path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  FilePrinterDevice device(fifo.string(), kShortTimeout);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(faultOf(device), FaultKind::DeviceTimeout);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(190));
}

TEST_F(PrinterDeviceTest, FifoReaderArrivingWithinTheTimeoutGetsTheCharacter) {
  fs::path fifo = path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  int reader = -1;
  std::thread late([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  });
  FilePrinterDevice device(fifo.string(), 5.0);
  EXPECT_EQ(faultOf(device), std::nullopt);
  late.join();
  ASSERT_GE(reader, 0);
  char c = 0;
  EXPECT_EQ(::read(reader, &c, 1), 1);
  EXPECT_EQ(c, 'x');
  ::close(reader);
}

TEST_F(PrinterDeviceTest, FifoWhoseReaderNeverReadsTimesOut) {
  fs::path fifo = path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  fcntl(reader, F_SETPIPE_SZ, 4096);  // fills sooner; the limit is generous anyway
  FilePrinterDevice device(fifo.string(), kShortTimeout);
  EXPECT_EQ(faultOf(device, kSendLimit), FaultKind::DeviceTimeout);
  ::close(reader);
}

// The time-out is measured on the clock the device is handed, not on the
// real one: a clock that leaps past the deadline ends the wait at its first
// readings, and one that stands still waits for a reader that comes long
// after the time-out would have passed in real time.
TEST_F(PrinterDeviceTest, FifoTimeOutIsMeasuredOnTheDevicesClock) {
  struct Case {
    const char* clock;
    double step;
    std::optional<FaultKind> fault;
  };
  for (const Case& c : {Case{"leaping", 10.0, FaultKind::DeviceTimeout}, Case{"still", 0.0, std::nullopt}}) {
    SCOPED_TRACE(c.clock);
    fs::path fifo = path(c.clock);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    testing::SteppingMonotonicClock clock(c.step);
    FilePrinterDevice device(fifo.string(), 0.05, clock);
    // Filled without a wait: the clock is not yet asked to time anything out.
    const int capacity = fcntl(reader, F_GETPIPE_SZ);
    ASSERT_GT(capacity, 0);
    ASSERT_EQ(faultOf(device, static_cast<size_t>(capacity)), std::nullopt);
    // The next byte waits. The late reader empties the FIFO once, a while
    // after the real time-out, and then again until the device is done.
    std::atomic<bool> done{false};
    std::thread late([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      char sink[4096];
      while (!done) {
        if (::read(reader, sink, sizeof sink) <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
    EXPECT_EQ(faultOf(device), c.fault);
    done = true;
    late.join();
    EXPECT_GT(clock.readings, 0);
    ::close(reader);
  }
}

TEST_F(PrinterDeviceTest, CommandReceivesExactlyTheBytesSent) {
  fs::path record = path("record.txt");
  CommandPrinterDevice device("cat > '" + record.string() + "'");
  Printer printer(device);
  printer.writeText("Side 1:Northmen");
  printer.endLine();
  const float count[] = {3};
  printer.writeFormatted("[##]", count, true);
  EXPECT_EQ(faultOnClose(device), std::nullopt);
  EXPECT_EQ(contents(record), "Side 1:Northmen\r\n[ 3]\r\n");
  EXPECT_EQ(faultOnClose(device), std::nullopt);  // a second close does nothing
}

TEST_F(PrinterDeviceTest, CommandStartsOnlyAtTheFirstCharacter) {
  fs::path mark = path("started");
  std::string command = "touch '" + mark.string() + "'; cat > /dev/null";
  { CommandPrinterDevice unused(command); }
  EXPECT_FALSE(fs::exists(mark));
  CommandPrinterDevice device(command);
  EXPECT_EQ(faultOf(device), std::nullopt);
  EXPECT_EQ(faultOnClose(device), std::nullopt);
  EXPECT_TRUE(fs::exists(mark));
}

TEST_F(PrinterDeviceTest, CommandOutputIsDiscardedAndItsSignalsAreDefault) {
  fs::path report = path("report.txt");
  std::string to = " >> '" + report.string() + "'";
  // The shell's own descriptors, read before any redirection of ours.
  CommandPrinterDevice device("where=$(readlink /proc/$$/fd/1 /proc/$$/fd/2); echo \"$where\"" + to +
                              "; grep SigIgn /proc/self/status" + to + "; cat > /dev/null");
  EXPECT_EQ(faultOf(device), std::nullopt);
  EXPECT_EQ(faultOnClose(device), std::nullopt);
  // We ignore SIGPIPE ourselves; the command must not inherit that.
  std::string text = contents(report);
  const std::string outputs = "/dev/null\n/dev/null\nSigIgn:\t";
  ASSERT_EQ(text.substr(0, outputs.size()), outputs) << text;
  uint64_t ignored = std::stoull(text.substr(outputs.size()), nullptr, 16);
  // Signals 32 and 33 belong to the C library and cannot be reset; a
  // shell that started us may have left them ignored.
  ignored &= ~((uint64_t{1} << 31) | (uint64_t{1} << 32));
  EXPECT_EQ(ignored, 0u) << text;
}

// A dropped connection hangs up our process group; a spooler that prints
// only at the end of its input must live through that and still print.
TEST_F(PrinterDeviceTest, CommandLeadsASessionOfItsOwnAndOutlivesOurHangup) {
  fs::path report = path("session.txt"), held = path("held.txt"), printed = path("printed.txt");
  // The command's session and process group (fields 6 and 5 of its stat).
  const std::string command = "set -- $(cut -d' ' -f5,6 /proc/$$/stat); echo \"$1 $2\" > '" + report.string() +
                              ".new' && mv '" + report.string() + ".new' '" + report.string() + "'; cat > '" +
                              held.string() + "' && cat '" + held.string() + "' >> '" + printed.string() + "'";
  CommandPrinterDevice device(command);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A process of our own in a group of its own, hung up as a terminal's
    // foreground group is; the command must not go with it.
    setpgid(0, 0);
    signal(SIGHUP, SIG_DFL);
    Printer printer(device);
    printer.writeText("Side 1:Northmen");
    printer.endLine();
    while (!fs::exists(report)) usleep(1000);
    kill(0, SIGHUP);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP) << status;
  std::string ids = contents(report);
  pid_t group = 0, session = 0;
  ASSERT_EQ(std::sscanf(ids.c_str(), "%d %d", &group, &session), 2) << ids;
  EXPECT_EQ(group, session) << "the command leads its own group and session";
  EXPECT_NE(session, getsid(0));
  for (int i = 0; i < 5000 && contents(printed).empty(); ++i) usleep(1000);
  EXPECT_EQ(contents(printed), "Side 1:Northmen\r\n") << "the end of its input reached it, and it printed";
}

TEST_F(PrinterDeviceTest, CommandThatStopsReadingGivesTheMessageOfItsEnd) {
  fs::path script = path("not-executable");
  std::ofstream(script) << "#!/bin/sh\ncat\n";
  fs::permissions(script, fs::perms::owner_read | fs::perms::owner_write);
  struct Case {
    std::string command;
    FaultKind fault;
  };
  const Case cases[] = {
      {"exit 0", FaultKind::DeviceFault},
      {"exit 3", FaultKind::DeviceFault},
      {"tarnwick-no-such-command", FaultKind::DeviceUnavailable},
      {"'" + script.string() + "'", FaultKind::DeviceUnavailable},  // exit status 126
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    CommandPrinterDevice device(c.command, kShortTimeout);
    EXPECT_EQ(faultOf(device, kSendLimit), c.fault);
    EXPECT_EQ(faultOnClose(device), std::nullopt);  // already reaped
  }
}

TEST_F(PrinterDeviceTest, WhatACommandLeftUnreadIsUntaken) {
  {
    // Reads three bytes one at a time and says so; its shell lingers a
    // moment, so the rest wait in the pipe, unread, until a byte finds the
    // pipe broken.
    fs::path read = path("read");
    CommandPrinterDevice device("dd bs=1 count=3 status=none of=/dev/null; : >'" + read.string() + "'; sleep 0.3",
                                kShortTimeout);
    EXPECT_EQ(faultOf(device, 10), std::nullopt);
    EXPECT_EQ(device.untaken(), 0u);
    for (int i = 0; i < 1000 && !fs::exists(read); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(read));
    uint64_t more = 0;
    try {
      for (; more < kSendLimit; ++more) {
        device.send('x');
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      FAIL() << "no fault";
    } catch (const Fault& f) {
      EXPECT_EQ(f.kind(), FaultKind::DeviceFault);
    }
    EXPECT_EQ(device.untaken(), 7 + more);
  }
  {
    // A command that cannot be run took nothing of what it was sent.
    CommandPrinterDevice device("tarnwick-no-such-command", kShortTimeout);
    uint64_t accepted = 0;
    try {
      for (; accepted < kSendLimit; ++accepted) device.send('x');
      FAIL() << "no fault";
    } catch (const Fault& f) {
      EXPECT_EQ(f.kind(), FaultKind::DeviceUnavailable);
    }
    EXPECT_EQ(device.untaken(), accepted);
  }
}

TEST_F(PrinterDeviceTest, CommandThatFailsAfterReadingEverythingIsReportedAtClose) {
  CommandPrinterDevice failing("cat > /dev/null; exit 3");
  EXPECT_EQ(faultOf(failing), std::nullopt);
  EXPECT_EQ(faultOnClose(failing), FaultKind::DeviceFault);

  CommandPrinterDevice missing("cat > /dev/null; tarnwick-no-such-command");
  EXPECT_EQ(faultOf(missing), std::nullopt);
  EXPECT_EQ(faultOnClose(missing), FaultKind::DeviceUnavailable);
}

// The signal that ended `wait`, 0 when it ended otherwise; SIGTERM is sent
// from another thread as soon as it runs, to land before or during the wait.
int signalEnding(const std::function<void()>& wait) {
  SignalCatcher catcher(SignalCatcher::Share::Ends);
  std::thread sender([] { kill(getpid(), SIGTERM); });
  int signo = 0;
  try {
    wait();
  } catch (const TerminalClosed& closed) {
    signo = closed.signal;
  } catch (const Fault&) {
  }
  sender.join();
  return signo;
}

TEST_F(PrinterDeviceTest, ASignalToEndStopsEveryWaitOfTheDestinationAtOnce) {
  // Each would otherwise wait for half a minute, or without limit.
  constexpr double kLong = 30;
  fs::path unread = path("unread-fifo");
  ASSERT_EQ(mkfifo(unread.c_str(), 0666), 0);
  FilePrinterDevice noReader(unread.string(), kLong);
  EXPECT_EQ(signalEnding([&] { noReader.send('x'); }), SIGTERM) << "a named pipe nobody opens";

  fs::path full = path("full-fifo");
  ASSERT_EQ(mkfifo(full.c_str(), 0666), 0);
  int reader = ::open(full.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  FilePrinterDevice neverReads(full.string(), kLong);
  EXPECT_EQ(signalEnding([&] {
              for (size_t i = 0; i < kSendLimit; ++i) neverReads.send('x');
            }),
            SIGTERM)
      << "a named pipe whose reader never reads";
  ::close(reader);

  // The command lingers until the test lets it go.
  fs::path go = path("go");
  CommandPrinterDevice lingering("cat >/dev/null; until [ -e " + go.string() + " ]; do sleep 0.01; done", kLong);
  EXPECT_EQ(faultOf(lingering), std::nullopt);
  EXPECT_EQ(signalEnding([&] { lingering.close(); }), SIGTERM) << "a command that does not finish";
  std::ofstream(go.string()).put('x');  // the command ends, and is waited for at last
  EXPECT_EQ(faultOnClose(lingering), std::nullopt);
}

// A device destroyed while a signal to end is noted (a path out of the
// program that did not close it first) must not throw from its destructor:
// that would end the program in std::terminate, terminal and journal as
// they were.
TEST_F(PrinterDeviceTest, ADestinationDestroyedAfterASignalToEndReturnsWithoutThrowing) {
  fs::path go = path("go");
  {
    SignalCatcher catcher(SignalCatcher::Share::Ends);
    {
      // It takes the file away when it sees it, so that the test knows it has gone.
      CommandPrinterDevice lingering(
          "cat >/dev/null; until [ -e " + go.string() + " ]; do sleep 0.01; done; rm " + go.string(), 30);
      int told = 0;
      lingering.onLongClose(0, [&] { ++told; });
      EXPECT_EQ(faultOf(lingering), std::nullopt);
      ASSERT_EQ(kill(getpid(), SIGTERM), 0);
      while (endingSignal() == 0) std::this_thread::yield();
      // The destructor's wait for the command ends at once, and is not told.
      EXPECT_EQ(told, 0);
    }
    EXPECT_EQ(endingSignal(), SIGTERM) << "the signal stays noted for whoever ends the program";
  }
  std::ofstream(go.string()).put('x');  // the command, in a session of its own, ends
  while (fs::exists(go)) std::this_thread::yield();
}

TEST_F(PrinterDeviceTest, TheEndOfACommandIsAwaitedWithoutSpinningAndALongWaitIsToldOnce) {
  CommandPrinterDevice slow("cat >/dev/null; sleep 0.5");
  int told = 0;
  slow.onLongClose(0.05, [&] { ++told; });
  EXPECT_EQ(faultOf(slow), std::nullopt);
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  EXPECT_EQ(faultOnClose(slow), std::nullopt);
  getrusage(RUSAGE_SELF, &after);
  EXPECT_EQ(told, 1);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  double used = seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_stime);
  EXPECT_LT(used, 0.25) << "the half-second wait for the command kept the processor busy";

  CommandPrinterDevice quick("cat >/dev/null");
  quick.onLongClose(5, [&] { ++told; });
  EXPECT_EQ(faultOf(quick), std::nullopt);
  EXPECT_EQ(faultOnClose(quick), std::nullopt);
  EXPECT_EQ(told, 1) << "a command that finishes in time is not waited for aloud";
}

}  // namespace
}  // namespace tarnwick
