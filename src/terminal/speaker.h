// The beep and the reject sound. A tone plays while the program goes on; a
// tone asked for while the previous one still sounds waits for it to end.
#pragma once

namespace tarnwick {

class Clock;
class TerminalBackend;

class Speaker {
 public:
  static constexpr double kBeepSeconds = 4 / 18.2;    // 800 Hz, four clock ticks
  static constexpr double kRejectSeconds = 2 / 18.2;  // 1000 Hz then 500 Hz, a tick each

  Speaker(TerminalBackend& backend, Clock& clock) : backend_(backend), clock_(clock) {}
  void beep() { tone(kBeepSeconds); }
  void reject() { tone(kRejectSeconds); }
  // Forget any tone in progress (the program is ending).
  void silence() { busyUntil_ = 0; }

 private:
  void tone(double seconds);

  TerminalBackend& backend_;
  Clock& clock_;
  double busyUntil_ = 0;
};

}  // namespace tarnwick
