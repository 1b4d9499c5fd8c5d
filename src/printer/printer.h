// The printer channel: a column counter, CR LF line ends, and an automatic
// line end after the 80th character on a line.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tarnwick {

class PrinterDevice;

class Printer {
 public:
  static constexpr int kWidth = 80;

  // `column`: where the line stands (a printer taken up again mid-line).
  explicit Printer(PrinterDevice& device, int column = 0) : device_(device), column_(column) {}

  void writeText(std::string_view text);
  void writeNumber(float value);
  void writeInteger(int16_t value);
  void tabTo(int column);
  void endLine();
  // Fills the "#" fields of a template with the values (see formatted_fields.cpp).
  void writeFormatted(std::string_view format, std::span<const float> values, bool endLineAfter);

  int column() const { return column_; }
  // Sends one character, keeping the column counter and the automatic line end.
  void send(char c);

 private:
  PrinterDevice& device_;
  int column_ = 0;
};

}  // namespace tarnwick
