#include "battle/defeat.h"

#include "battle/battle.h"
#include "battle/battle_ending.h"
#include "battle/battle_record.h"

namespace tarnwick {

bool checkDefeat(Battle& b) {
  BattleState& st = b.state;
  Console& console = b.console;
  console.endLine();
  console.endLine();
  // Exactly 0 only: a negative strength (from a negative size typed at
  // set-up) is no defeat. Side 1 is looked at first and, when defeated, the
  // other side is not examined.
  for (st.sideIndex = 1; st.sideIndex <= 2; ++st.sideIndex) {
    const int s = st.sideIndex;
    if (st.side(s).strength != 0) continue;
    if (st.printRecord) printDefeatLine(b, s);  // paper before screen
    console.writeText("Side");
    console.writeNumber(static_cast<float>(s));
    console.writeText("is defeated.");
    console.endLine();
    console.endLine();
    console.endLine();
    console.writeLine("Strike any key to continue...");
    battleEnded(b, s);
    ask(b, QuestionPlace::Defeat, anyKey);
    clearBattleState(st);
    return true;
  }
  return false;
}

}  // namespace tarnwick
