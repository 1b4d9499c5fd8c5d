// Random battles for the tests that replay them: a clock that moves on at
// every reading, a stream of keys that moves a battle on, and the battle
// state written out to the last bit.
#pragma once

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "battle/battle_state.h"
#include "support/fake_terminal.h"
#include "terminal/keys.h"

namespace tarnwick::testing {

// A clock whose time of day moves on at every reading, so that a replay that
// read the clock again instead of the journal would seed differently. A
// resumed run's clock goes on from the readings its journal already holds,
// as a real clock would have moved on.
class SteppingClock : public FakeClock {
 public:
  explicit SteppingClock(int firstSecond, size_t readingsBefore = 0) {
    time = TimeOfDay{10, 0, firstSecond, 0};
    for (size_t i = 0; i < readingsBefore; ++i) timeOfDay();
  }
  TimeOfDay timeOfDay() override {
    TimeOfDay t = time;
    time.seconds = (time.seconds + 13) % 60;
    time.minutes = (time.minutes + 7) % 60;
    return t;
  }
};

// Keys that move a battle on, with editing keys, refused keys and Esc mixed in.
inline std::vector<std::string> randomKeys(unsigned seed, size_t count) {
  std::mt19937 rng(seed);
  const std::vector<std::string> answers = {"y", "n", "c", "i", "w", "o", "s",  "u",  "m",  "p", "d", "1",
                                            "2", "b", "N", "B", "x", " ", "\r", "\r", "\r", "5", "0", "7"};
  const std::vector<std::string> others = {"\x1b",
                                           "\b",
                                           keys::special(keys::kInsert),
                                           keys::special(keys::kLeft),
                                           keys::special(keys::kCtrlEnd),
                                           keys::special(keys::kUp),
                                           "\x01",
                                           "q",
                                           "e",
                                           "E"};
  std::vector<std::string> out;
  while (out.size() < count) {
    std::uniform_int_distribution<int> pick(0, 99);
    int p = pick(rng);
    if (p < 85) {
      out.push_back(answers[std::uniform_int_distribution<size_t>(0, answers.size() - 1)(rng)]);
    } else if (p < 99) {
      // "e" and "E" end the program at the end question: rare, so most
      // streams fight many exchanges first.
      std::string k = others[std::uniform_int_distribution<size_t>(0, others.size() - 1)(rng)];
      if ((k == "e" || k == "E") && pick(rng) < 90) k = "z";
      out.push_back(k);
    } else {
      out.push_back(std::string(1, "Old Guard"[out.size() % 9]));
    }
  }
  return out;
}

// Everything that must come out the same, floats to the last bit.
inline std::string dump(const BattleState& s) {
  std::ostringstream os;
  auto f = [&](float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%a ", static_cast<double>(v));
    os << buf;
  };
  for (int side = 1; side <= 2; ++side) {
    const SideWork& w = s.side(side);
    const SideRecord& r = s.record(side);
    os << '[' << r.sideName << '|' << w.unitCode << "] ";
    for (float v : {w.strength, w.attackPercent, w.baseSize, w.columnSize, w.fighting, w.casualties, r.logStrength,
                    r.logPercent, r.logCasualties, r.logRemaining})
      f(v);
  }
  os << s.lastKey.size() << ':' << s.lastKey << ' ';
  os << s.printRecord << s.closeExchange << s.distantExchange << ' ' << s.sideIndex << ' ' << s.attacker << ' '
     << s.unitIndex << ' ' << s.infantrySide << ' ' << s.armourSide << ' ' << s.mountedKey << '|' << s.infantryKey
     << ' ';
  for (float v : {s.attackKind, s.subMeleeCount, s.defenderSide, s.mountedSide, s.modifierBonus, s.ownBonus,
                  s.opponentBonus, s.armourOpponent, s.exchangeCount})
    f(v);
  return os.str();
}

}  // namespace tarnwick::testing
