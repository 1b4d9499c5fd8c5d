// Test doubles for the terminal layer: scripted keys, a clock that only moves
// when the program sleeps, and a printer that writes to a string.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "printer/printer_device.h"
#include "system/clock.h"
#include "system/fault.h"
#include "terminal/screen.h"
#include "terminal/terminal_backend.h"

namespace tarnwick::testing {

// Thrown by waitKey when the script has no keys left: ends a scripted run.
struct KeysExhausted {};

class FakeClock : public Clock {
 public:
  TimeOfDay time{12, 34, 56, 0};
  double monotonic = 1000.0;
  TimeOfDay timeOfDay() override { return time; }
  double now() override { return monotonic; }
  void sleepUntil(double t) override {
    if (t > monotonic) monotonic = t;
  }
};

class FakeBackend : public TerminalBackend {
 public:
  explicit FakeBackend(Clock* clock = nullptr) : clock_(clock) {}

  // Each character one key.
  void type(std::string_view chars) {
    for (char c : chars) keys.emplace_back(1, c);
  }
  void press(std::string key) { keys.push_back(std::move(key)); }

  // A scripted key counts as decoded when the program takes it.
  std::string pollKey() override {
    if (quietPoll && quietPoll()) return "";
    return takeKey();
  }
  std::string waitKey() override {
    if (keys.empty()) throw KeysExhausted{};
    return takeKey();
  }
  void show(const Screen& screen, Caret caret) override {
    ++shows;
    lastCaret = caret;
    caretRow = screen.row();
    caretColumn = screen.column();
  }
  void pause(double seconds) override {
    ++pauses;
    pausedSeconds += seconds;
    if (clock_) clock_->sleepUntil(clock_->now() + seconds);
  }
  void bell() override { bellTimes.push_back(clock_ ? clock_->now() : 0.0); }
  bool heard() const override { return audible; }

  std::deque<std::string> keys;
  // Asked at each poll when set: true finds no key there yet (as while keys
  // are still to come), or it may throw, as a terminal closed meanwhile.
  std::function<bool()> quietPoll;
  std::vector<double> bellTimes;
  bool audible = true;  // false: as in a replay, nothing is heard
  int pauses = 0;       // counted, not listed: a long battle pauses without end
  double pausedSeconds = 0;
  int shows = 0;
  Caret lastCaret = Caret::Hidden;
  int caretRow = 0, caretColumn = 0;

 private:
  std::string takeKey() {
    if (keys.empty()) return "";
    std::string k = keys.front();
    keys.pop_front();
    logKey(k);
    return k;
  }

  Clock* clock_;
};

// Collects every byte; can be told to fail with a fault after some bytes,
// and to be cut back as a file is (else it is paper, as a device is).
class BufferPrinterDevice : public PrinterDevice {
 public:
  void send(char c) override {
    if (failAfter && bytes.size() >= *failAfter) raiseFault(failWith);
    bytes.push_back(c);
  }
  // A file tells its size when it is opened.
  PrinterOpening open() override {
    if (!cuttable) return {};
    return {static_cast<int64_t>(bytes.size()), 1, 1};
  }
  std::optional<std::string> heldPast(uint64_t size, uint64_t, uint64_t, size_t max) override {
    if (!cuttable || size > bytes.size()) return std::nullopt;
    return bytes.substr(size, max + 1);
  }
  bool cutBackOver(uint64_t end, std::string_view tail, uint64_t, uint64_t) override {
    if (!cuttable || end < tail.size()) return false;
    if (bytes.size() == end - tail.size()) return true;
    if (bytes.size() != end || std::string_view(bytes).substr(end - tail.size()) != tail) return false;
    bytes.resize(end - tail.size());
    return true;
  }
  std::string bytes;
  bool cuttable = false;
  std::optional<size_t> failAfter;
  FaultKind failWith = FaultKind::DeviceFault;
};

}  // namespace tarnwick::testing
