/*
 * Turns a stream of terminal output into a grid of characters that can be read back. feed runs a
 * state machine byte by byte: controls and sequences go to control, escape and csi, while
 * printable bytes reach print. The place in a sequence is kept in members, so a sequence may stop
 * at the end of one call and go on in the next. Cells are reached through active_, which points at
 * the primary or the alternate screen. Rows and columns count from 0 inside, but from 1 in cell
 * and rowText.
 */
#include "terminal_model.h"

#include <algorithm>

namespace tarnwick::bench {

// alternate_ can copy primary_ because primary_ is declared first and so is already filled with
// blanks.
TerminalModel::TerminalModel(int rows, int columns)
    : rows_(rows), columns_(columns), primary_(static_cast<std::size_t>(rows * columns), ' '), alternate_(primary_),
      active_(&primary_), bottom_(rows - 1) {}

// Both arguments must lie within the screen; with 80 columns, row 2, column 1 reads index 80.
char TerminalModel::cell(int row, int column) const {
  return (*active_)[static_cast<std::size_t>((row - 1) * columns_ + (column - 1))];
}

std::string TerminalModel::rowText(int row) const {
  auto begin = active_->begin() + (row - 1) * columns_;
  std::string text(begin, begin + columns_);
  // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text goes;
  // lastNonBlankRow relies on that empty string.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

int TerminalModel::lastNonBlankRow() const {
  for (int r = rows_; r >= 1; --r)
    if (!rowText(r).empty()) return r;
  return 0;
}

void TerminalModel::feed(std::string_view bytes) {
  for (char c : bytes) {
    switch (state_) {
      case State::Ground:
        // The casts matter where char is signed: a byte from 0x80 up would be negative and pass
        // for a control. The two bytes C3 A9 fill one cell, with '?'.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
          control(c);
        else if ((static_cast<unsigned char>(c) & 0xc0) != 0x80)  // skip UTF-8 continuation bytes
          print(static_cast<unsigned char>(c) < 0x80 ? c : '?');
        break;
      case State::Escape: escape(c); break;
      // Swallows the one byte that completes the sequence, such as the B of ESC ( B, which would
      // otherwise be printed.
      case State::EscapeCharset: state_ = State::Ground; break;
      case State::Csi:
        if (c >= '0' && c <= '9') {
          // An omitted parameter is stored as 0: "5;;7" gives 5, 0, 7.
          if (!paramStarted_) params_.push_back(0), paramStarted_ = true;
          // The cap keeps a long run of digits from overflowing int.
          params_.back() = std::min(params_.back() * 10 + (c - '0'), 100000);
        } else if (c == ';' || c == ':') {
          if (!paramStarted_) params_.push_back(0);
          paramStarted_ = false;
        } else if (c >= 0x40 && c <= 0x7e) {
          state_ = State::Ground;
          csi(c);
        } else if (static_cast<unsigned char>(c) < 0x20) {
          control(c);  // controls act even inside a sequence
        } else {
          private_ += c;
        }
        break;
      case State::Osc:
        if (c == '\a')
          state_ = State::Ground;
        else if (c == '\x1b')
          state_ = State::OscEscape;
        break;
      case State::OscEscape: state_ = c == '\\' ? State::Ground : State::Osc; break;
    }
  }
}

void TerminalModel::control(char c) {
  switch (c) {
    case '\x1b': state_ = State::Escape; break;
    case '\r': column_ = 0, wrapPending_ = false; break;
    case '\n':
    case '\v':
    case '\f': lineFeed(); break;
    case '\b':
      if (column_ > 0) --column_;
      wrapPending_ = false;
      break;
    case '\t':
      // Stops stand at every eighth column: from 5 or 7 to 8, from 8 to 16, and no further than
      // the last column.
      column_ = std::min(columns_ - 1, (column_ / 8 + 1) * 8);
      wrapPending_ = false;
      break;
    default: break;  // BEL, SO, SI and the rest change no cell
  }
}

void TerminalModel::escape(char c) {
  // Ground is the default; the cases that need more bytes set another state below.
  state_ = State::Ground;
  switch (c) {
    case '[':
      state_ = State::Csi;
      params_.clear();
      private_.clear();
      paramStarted_ = false;
      break;
    case ']': state_ = State::Osc; break;
    case '(':
    case ')':
    case '*':
    case '+':
    case '#': state_ = State::EscapeCharset; break;
    case '7': savedRow_ = row_, savedColumn_ = column_; break;
    case '8': row_ = savedRow_, column_ = savedColumn_, wrapPending_ = false; break;
    case 'D': lineFeed(); break;
    case 'E': column_ = 0, lineFeed(); break;
    case 'M': reverseLineFeed(); break;
    case 'c':
      std::fill(active_->begin(), active_->end(), ' ');
      row_ = column_ = 0, top_ = 0, bottom_ = rows_ - 1, insertMode_ = false, autoWrap_ = true;
      break;
    default: break;  // keypad modes, tab stops: no cell changes
  }
}

// A parameter that is absent or 0 takes the fallback, so CSI A and CSI 0 A both move up one row.
int TerminalModel::param(std::size_t index, int fallback) const {
  if (index >= params_.size() || params_[index] == 0) return fallback;
  return params_[index];
}

void TerminalModel::csi(char final) {
  if (!private_.empty() && private_ != "?") {
    if (private_ == "!" && final == 'p') {  // soft reset
      top_ = 0, bottom_ = rows_ - 1, insertMode_ = false, autoWrap_ = true;
    }
    return;  // '>' queries, window operations with blanks and the like
  }
  if (private_ == "?" && final != 'h' && final != 'l') return;
  int n = param(0, 1);
  switch (final) {
    // A cursor at or below the top margin stops there; one already above it may go on to row 0.
    // 'B' mirrors this at the bottom margin.
    case 'A': row_ = std::max(row_ < top_ ? 0 : top_, row_ - n); break;
    case 'B':
    case 'e': row_ = std::min(row_ > bottom_ ? rows_ - 1 : bottom_, row_ + n); break;
    case 'C':
    case 'a': column_ = std::min(columns_ - 1, column_ + n); break;
    case 'D': column_ = std::max(0, column_ - n); break;
    case 'E': row_ = std::min(rows_ - 1, row_ + n), column_ = 0; break;
    case 'F': row_ = std::max(0, row_ - n), column_ = 0; break;
    case 'G':
    case '`': column_ = std::clamp(n - 1, 0, columns_ - 1); break;
    case 'd': row_ = std::clamp(n - 1, 0, rows_ - 1); break;
    case 'H':
    case 'f':
      row_ = std::clamp(param(0, 1) - 1, 0, rows_ - 1);
      column_ = std::clamp(param(1, 1) - 1, 0, columns_ - 1);
      break;
    case 'J': {
      int mode = params_.empty() ? 0 : params_[0];
      if (mode == 0) {
        eraseCells(row_, column_, columns_);
        for (int r = row_ + 1; r < rows_; ++r) eraseCells(r, 0, columns_);
      } else if (mode == 1) {
        for (int r = 0; r < row_; ++r) eraseCells(r, 0, columns_);
        // The end is exclusive, so + 1 includes the cursor's own cell.
        eraseCells(row_, 0, column_ + 1);
      } else {
        for (int r = 0; r < rows_; ++r) eraseCells(r, 0, columns_);
      }
      break;
    }
    case 'K': {
      int mode = params_.empty() ? 0 : params_[0];
      if (mode == 0)
        eraseCells(row_, column_, columns_);
      else if (mode == 1)
        eraseCells(row_, 0, column_ + 1);
      else
        eraseCells(row_, 0, columns_);
      break;
    }
    case 'X': eraseCells(row_, column_, std::min(columns_, column_ + n)); break;
    case '@': {
      // Goes from the right so that each cell is read before it is overwritten. With column_ 10
      // and n 3, cell 13 takes cell 10, then 10 to 12 are blanked.
      for (int c = columns_ - 1; c >= column_ + n; --c) at(row_, c) = at(row_, c - n);
      eraseCells(row_, column_, std::min(columns_, column_ + n));
      break;
    }
    case 'P': {
      for (int c = column_; c < columns_; ++c) at(row_, c) = c + n < columns_ ? at(row_, c + n) : ' ';
      break;
    }
    case 'L':
      // Scrolling only from the cursor's row to the bottom margin leaves the rows above in place.
      if (row_ >= top_ && row_ <= bottom_) scrollDown(row_, bottom_, n), column_ = 0;
      break;
    case 'M':
      if (row_ >= top_ && row_ <= bottom_) scrollUp(row_, bottom_, n), column_ = 0;
      break;
    case 'S': scrollUp(top_, bottom_, n); break;
    case 'T': scrollDown(top_, bottom_, n); break;
    case 'b':
      for (int i = 0; i < n; ++i) print(lastPrinted_);
      break;
    case 'r':
      top_ = std::clamp(param(0, 1) - 1, 0, rows_ - 1);
      bottom_ = std::clamp(param(1, rows_) - 1, 0, rows_ - 1);
      // A region needs at least two rows; otherwise the whole screen scrolls.
      if (top_ >= bottom_) top_ = 0, bottom_ = rows_ - 1;
      row_ = column_ = 0;
      break;
    case 's': savedRow_ = row_, savedColumn_ = column_; break;
    case 'u': row_ = savedRow_, column_ = savedColumn_; break;
    case 'h': setMode(true); break;
    case 'l': setMode(false); break;
    default: break;  // colours and attributes ('m'), reports ('n', 'c'), window ops ('t')
  }
  // Only the sequences that place the cursor cancel a pending wrap.
  if (std::string_view("bmhltnc").find(final) == std::string_view::npos) wrapPending_ = false;
}

// One sequence may carry several modes, each applied in turn.
void TerminalModel::setMode(bool on) {
  for (int p : params_) {
    if (private_ == "?") {
      if (p == 7)
        autoWrap_ = on;
      else if (p == 1049 || p == 1047 || p == 47)
        switchScreen(on);
    } else if (p == 4) {
      insertMode_ = on;
    }
  }
}

void TerminalModel::switchScreen(bool alternate) {
  std::vector<char>* target = alternate ? &alternate_ : &primary_;
  // Without this, a repeated switch to the alternate screen would overwrite the saved cursor and
  // blank what is shown.
  if (target == active_) return;
  if (alternate) {
    savedRow_ = row_, savedColumn_ = column_;
    std::fill(alternate_.begin(), alternate_.end(), ' ');
  } else {
    row_ = savedRow_, column_ = savedColumn_;
  }
  active_ = target;
}

// A character in the last column leaves the cursor there with a wrap pending. On 80 columns the
// 80th character causes no scroll; the 81st first moves to the next row.
void TerminalModel::print(char c) {
  if (wrapPending_ && autoWrap_) {
    column_ = 0;
    lineFeed();
  }
  wrapPending_ = false;
  if (insertMode_)
    for (int col = columns_ - 1; col > column_; --col) at(row_, col) = at(row_, col - 1);
  at(row_, column_) = c;
  lastPrinted_ = c;
  if (column_ == columns_ - 1)
    wrapPending_ = true;
  else
    ++column_;
}

void TerminalModel::lineFeed() {
  wrapPending_ = false;
  // Only the bottom margin scrolls; a cursor below the region moves down until the last row and
  // stays there.
  if (row_ == bottom_)
    scrollUp(top_, bottom_, 1);
  else if (row_ < rows_ - 1)
    ++row_;
}

void TerminalModel::reverseLineFeed() {
  wrapPending_ = false;
  if (row_ == top_)
    scrollDown(top_, bottom_, 1);
  else if (row_ > 0)
    --row_;
}

void TerminalModel::scrollUp(int top, int bottom, int count) {
  count = std::min(count, bottom - top + 1);
  // Going down from the top reads each row before it is overwritten. For rows 0 to 4 and count 2,
  // rows 0 to 2 take 2 to 4, and 3 and 4 go blank. scrollDown goes the other way for the same
  // reason.
  for (int r = top; r <= bottom; ++r)
    for (int c = 0; c < columns_; ++c) at(r, c) = r + count <= bottom ? at(r + count, c) : ' ';
}

void TerminalModel::scrollDown(int top, int bottom, int count) {
  count = std::min(count, bottom - top + 1);
  for (int r = bottom; r >= top; --r)
    for (int c = 0; c < columns_; ++c) at(r, c) = r - count >= top ? at(r - count, c) : ' ';
}

void TerminalModel::eraseCells(int row, int from, int to) {
  for (int c = from; c < to; ++c) at(row, c) = ' ';
}

}  // namespace tarnwick::bench
