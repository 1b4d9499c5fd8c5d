// A small model of an xterm-like terminal: enough of the control sequences
// that ncurses sends for TERM=xterm-256color to know which character stands
// in every cell. The benchmark reads the program's screen through it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::bench {

class TerminalModel {
 public:
  TerminalModel(int rows, int columns);

  // Interprets bytes as they arrive from the pseudo-terminal; a sequence
  // may be split across calls.
  void feed(std::string_view bytes);

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  char cell(int row, int column) const;  // 1-based; ' ' for blank
  std::string rowText(int row) const;    // trailing blanks removed
  int lastNonBlankRow() const;           // 0 when the screen is blank
  int cursorRow() const { return row_ + 1; }
  int cursorColumn() const { return column_ + 1; }

  // The visible cells, for comparing two moments of the screen.
  const std::vector<char>& cells() const { return *active_; }

 private:
  enum class State { Ground, Escape, EscapeCharset, Csi, Osc, OscEscape };

  void control(char c);
  void escape(char c);
  void csi(char final);
  void print(char c);
  void lineFeed();
  void reverseLineFeed();
  void scrollUp(int top, int bottom, int count);
  void scrollDown(int top, int bottom, int count);
  void eraseCells(int row, int from, int to);  // [from, to) on one row
  void setMode(bool on);
  void switchScreen(bool alternate);
  int param(std::size_t index, int fallback) const;
  char& at(int row, int column) { return (*active_)[static_cast<std::size_t>(row * columns_ + column)]; }

  int rows_, columns_;
  std::vector<char> primary_, alternate_;
  std::vector<char>* active_;
  int row_ = 0, column_ = 0;
  bool wrapPending_ = false;  // written in the last column; wrap on the next character
  bool autoWrap_ = true;
  bool insertMode_ = false;
  int top_ = 0, bottom_;  // scrolling region, inclusive
  int savedRow_ = 0, savedColumn_ = 0;
  char lastPrinted_ = ' ';

  State state_ = State::Ground;
  std::string private_;  // '?', '>', '!' and other marks of a control sequence
  std::vector<int> params_;
  bool paramStarted_ = false;
};

}  // namespace tarnwick::bench
