// The watch's line fits its width, one column short of it (the last would
// wrap the cursor off the screen): what stands comes first where the width
// is short, and nothing read from a journal reaches the terminal as a
// control character.
#include <gtest/gtest.h>

#include <string>

#include "terminal/screen.h"
#include "watch/watch_status.h"

namespace tarnwick {
namespace {

TEST(WatchStatus, TheLineFitsItsWidthWhatStandsFirst) {
  struct Case {
    std::string whose, state;
    int width;
    std::string line;
  } cases[] = {
      {"ann's battle: Rome v Carthage", "", 80, "Watch: ann's battle: Rome v Carthage"},
      {"ann's battle: Rome v Carthage", "waiting for the battle to go on", 80,
       "Watch: ann's battle: Rome v Carthage | waiting for the battle to go on"},
      {"ann's battle: Rome v Carthage", "waiting for the battle to go on", 40,
       "Watch: waiting for the battle to go on"},
      {"ann's battle: Rome v Carthage", "", 40, "Watch: ann's battle: Rome v Carthage"},
      {"ann's battle: The Grand Army of the North v Carthage", "", 40, "Watch: ann's battle: The Grand Army ..."},
      {"ann's battle: " + std::string(60, 'R') + " v C", "the battle is over; q leaves", 80,
       "Watch: ann's battle: " + std::string(24, 'R') + "... | the battle is over; q leaves"},
      {std::string("ann's battle: R\x1b[2Jome"), "", 80, "Watch: ann's battle: R?[2Jome"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string line = statusLine(c.whose, c.state, c.width);
    EXPECT_EQ(line, c.line);
    EXPECT_LT(line.size(), static_cast<std::size_t>(c.width));
  }
}

TEST(WatchStatus, TheLineGoesOnRow25LeavingTheBattleAndItsCursorAsTheyWere) {
  Screen battle(40);
  battle.setCursor(24, 1);
  for (char c : std::string("Strike any key for results...")) battle.put(c);
  const Screen shown = withStatus(battle, "Watch: waiting for the battle to go on");
  EXPECT_EQ(shown.rowText(24), "Strike any key for results...");
  EXPECT_EQ(shown.rowText(25), "Watch: waiting for the battle to go on");
  EXPECT_EQ(shown.row(), battle.row());
  EXPECT_EQ(shown.column(), battle.column());
  EXPECT_EQ(shown.rowText(1), "");
}

// A terminal of 24 rows cannot show row 25: the line takes the lowest blank
// row it shows, never a row the battle wrote.
TEST(WatchStatus, OnATerminalOf24RowsTheLineTakesTheLowestBlankRow) {
  Screen battle(80);
  for (int r : {1, 23, 24}) {
    battle.setCursor(r, 1);
    battle.put('x');
  }
  const Screen shown = withStatus(battle, "Watch: the line", 24);
  EXPECT_EQ(shown.rowText(22), "Watch: the line");
  for (int r : {1, 23, 24}) EXPECT_EQ(shown.rowText(r), "x");
  EXPECT_EQ(shown.rowText(25), "");
}

}  // namespace
}  // namespace tarnwick
