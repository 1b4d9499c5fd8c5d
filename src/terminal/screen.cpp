/*
 * Holds the text as rows of character cells with a cursor counted from 1, and raises a version
 * number whenever the cells or cursor change here.
 */
#include "terminal/screen.h"

#include <algorithm>

namespace tarnwick {

Screen::Screen(int width) : width_(width) {
  for (auto& row : cells_) row.fill(' ');
}

// Trailing blanks are dropped, so a blank row gives an empty string.
std::string Screen::rowText(int row) const {
  const auto& cells = cells_[row - 1];
  int end = width_;
  while (end > 0 && cells[end - 1] == ' ') --end;
  return std::string(cells.begin(), cells.begin() + end);
}

void Screen::clear() {
  for (auto& row : cells_) row.fill(' ');
  row_ = 1;
  column_ = 1;
  ++version_;
}

void Screen::setCursor(int row, int column) {
  row_ = row;
  column_ = column;
  ++version_;
}

void Screen::restoreFrom(const Screen& earlier) {
  // Taken before the assignment overwrites version_; versions 9 and 4 give 10, a number neither
  // state has had.
  const uint64_t version = std::max(version_, earlier.version_) + 1;
  *this = earlier;
  version_ = version;
}

void Screen::newLine() {
  column_ = 1;
  // From row 25 too, the text scrolls and the cursor lands on row 24.
  if (row_ >= kTextRows) {
    scroll();
    row_ = kTextRows;
  } else {
    ++row_;
  }
  ++version_;
}

// Leaves the cursor and version to the caller.
void Screen::scroll() {
  // Rows 1 to 24 move up; the label row 25 stays as it is.
  for (int r = 0; r + 1 < kTextRows; ++r) cells_[r] = cells_[r + 1];
  cells_[kTextRows - 1].fill(' ');
}

}  // namespace tarnwick
