// The placement and tab rules shared by the screen and the printer. c is the
// number of positions already used on the current line.
#pragma once

namespace tarnwick {

// True when an item of `length` characters must start on a new line.
constexpr bool itemNeedsNewLine(int used, int length, int width) { return used != 0 && length > width - used; }

struct TabMove {
  bool newLineFirst;
  int blanks;
};

// How to reach column n: the target is ((n - 1) mod width) + 1, n <= 0 counts as 1.
constexpr TabMove tabMove(int used, int n, int width) {
  if (n < 1) n = 1;
  int target = ((n - 1) % width) + 1;
  if (used > target - 1) return {true, target - 1};
  return {false, target - 1 - used};
}

}  // namespace tarnwick
