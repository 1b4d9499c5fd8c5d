// The screen model: 25 rows of 80 (or 40) cells and a cursor. It is the
// truth; a terminal only shows it. Rows and columns count from 1.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tarnwick {

class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kTextRows = 24;  // row 25 never scrolls and is never written
  static constexpr int kMaxColumns = 80;

  explicit Screen(int width = 80);

  int width() const { return width_; }
  int row() const { return row_; }
  int column() const { return column_; }
  char at(int row, int column) const { return cells_[row - 1][column - 1]; }
  // The row's text with trailing blanks removed.
  std::string rowText(int row) const;
  // Bumped by every change, so a terminal can skip redrawing an unchanged model.
  uint64_t version() const { return version_; }

  void clear();
  // Shows what `earlier` showed, as a change: the version moves on past
  // both, so that a terminal never takes the copy for what it drew last.
  void restoreFrom(const Screen& earlier);
  // Row 1 to 25, column 1 to width; the caller checks the range.
  void setCursor(int row, int column);
  // Writes a printable character at the cursor and advances, wrapping after
  // the last column and scrolling rows 1 to 24 from row 24. Inline: every
  // character drawn comes through here, a replay's too.
  void put(char c) {
    cells_[row_ - 1][column_ - 1] = c;
    ++version_;
    if (++column_ > width_) newLine();
  }
  // Cursor to column 1 of the next row, scrolling from row 24.
  void newLine();

 private:
  void scroll();

  int width_;
  int row_ = 1;
  int column_ = 1;
  uint64_t version_ = 0;
  std::array<std::array<char, kMaxColumns>, kRows> cells_;
};

}  // namespace tarnwick
