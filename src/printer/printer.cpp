/*
 * Sends text to the device a character at a time while counting the column. Every write, line end
 * and tab goes through send(), the one place that moves column_, so code that wrote to the device
 * directly would leave the count wrong.
 */
#include "printer/printer.h"

#include "printer/printer_device.h"
#include "numbers/layout_rules.h"
#include "numbers/number_format.h"

namespace tarnwick {

namespace {

bool isPrintable(char c) { return c >= 32 && c <= 126; }

}  // namespace

void Printer::send(char c) {
  device_.send(c);
  if (c == '\r') {
    device_.send('\n');
    column_ = 0;
    return;
  }
  // Control characters and bytes outside ASCII reach the device but take up no column.
  if (!isPrintable(c)) return;
  // The head cannot pass the last column: the line ends by itself.
  if (++column_ == kWidth) {
    column_ = 0;
    device_.send('\r');
    device_.send('\n');
  }
}

void Printer::endLine() { send('\r'); }

void Printer::writeText(std::string_view text) {
  if (text.empty()) return;
  if (itemNeedsNewLine(column_, static_cast<int>(text.size()), kWidth)) endLine();
  for (char c : text) send(c);
}

void Printer::writeNumber(float value) { writeText(numberText(value)); }

void Printer::writeInteger(int16_t value) { writeText(integerText(value)); }

void Printer::tabTo(int column) {
  TabMove move = tabMove(column_, column, kWidth);
  if (move.newLineFirst) endLine();
  for (int i = 0; i < move.blanks; ++i) send(' ');
}

}  // namespace tarnwick
