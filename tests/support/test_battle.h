// A whole battle on in-memory devices: scripted keys, a fixed clock, a
// printer buffer. Tests type keys, run an operation and read the screen.
#pragma once

#include <string>
#include <vector>

#include "battle/battle.h"
#include "support/fake_terminal.h"
#include "support/scripted_random.h"

namespace tarnwick::testing {

struct TestBattle {
  explicit TestBattle(int width = 80)
      : backend(&clock), console(backend, clock, width),
        printer(device), battle{state, console, printer, random, clock, nullptr} {}

  // Rows 1..25 of the screen, trailing blanks removed (index 0 is row 1).
  std::vector<std::string> rows() const {
    std::vector<std::string> out;
    for (int r = 1; r <= Screen::kRows; ++r) out.push_back(console.screen().rowText(r));
    return out;
  }
  std::string row(int r) const { return console.screen().rowText(r); }
  void type(std::string_view chars) { backend.type(chars); }
  void press(std::string key) { backend.press(std::move(key)); }

  // A side as the set-up would leave it.
  void setSide(int s, float strength, std::string unitCode, std::string name = "") {
    state.side(s).strength = strength;
    state.side(s).unitCode = std::move(unitCode);
    state.record(s).sideName = std::move(name);
  }

  // An exchange as the driver starts it: attackKind (10 distant, 100 close)
  // and both sides' percents at that value.
  void startExchange(float kind) {
    state.attackKind = kind;
    state.side(1).attackPercent = kind;
    state.side(2).attackPercent = kind;
  }

  BattleState state;
  FakeClock clock;
  FakeBackend backend;
  Console console;
  BufferPrinterDevice device;
  Printer printer;
  ScriptedRandom random;
  Battle battle;
};

}  // namespace tarnwick::testing
