/*
 * Checks the exact bytes a Printer sends to its device and the column it reports afterwards. Each
 * test starts from a fixture whose line is filled to a chosen point, makes its calls, and compares
 * what the device has collected since. The reported column is the number of characters already on
 * the 80-character line, so it runs from 0 to 79, while tab targets count from 1.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "printer/printer.h"
#include "support/fake_terminal.h"

namespace tarnwick {
namespace {

using testing::BufferPrinterDevice;

// A printer whose line already holds `used` characters.
struct PrinterFixture {
  explicit PrinterFixture(int used = 0) : printer(device) {
    // Keep `used` below 80: an 80th character ends the line and puts the column back at 0.
    // Clearing the bytes afterwards leaves the printer's column as it is.
    printer.writeText(std::string(used, 'a'));
    device.bytes.clear();
  }
  // Declared before the printer, which is constructed from it.
  BufferPrinterDevice device;
  Printer printer;
};

TEST(PrinterLineTest, LineEndsAreCarriageReturnLineFeed) {
  PrinterFixture p;
  p.printer.writeText("Side");
  p.printer.endLine();
  EXPECT_EQ(p.device.bytes, "Side\r\n");
  EXPECT_EQ(p.printer.column(), 0);
}

TEST(PrinterLineTest, EightiethCharacterEndsTheLine) {
  PrinterFixture p;
  std::string full(80, 'x');
  p.printer.writeText(full);
  EXPECT_EQ(p.printer.column(), 0);
  p.printer.endLine();  // a further line end: an empty printer line
  EXPECT_EQ(p.device.bytes, full + "\r\n\r\n");

  PrinterFixture q;
  q.printer.writeText(std::string(81, 'y'));
  EXPECT_EQ(q.device.bytes, std::string(80, 'y') + "\r\ny");
  EXPECT_EQ(q.printer.column(), 1);
}

TEST(PrinterLineTest, ControlCharactersTakeNoColumn) {
  PrinterFixture p(79);
  p.printer.send('\a');
  EXPECT_EQ(p.printer.column(), 79);
  // This is the 80th character, so the line end follows it; a counted bell would have put the line
  // end before the z.
  p.printer.send('z');
  EXPECT_EQ(p.device.bytes, "\az\r\n");
}

struct TabCase {
  int used;
  int column;
  std::string bytes;
  int columnAfter;
};

// GoogleTest finds this by argument-dependent lookup and names the case with it in failure
// messages.
void PrintTo(const TabCase& c, std::ostream* os) { *os << c.used << " used, tab to " << c.column; }

class PrinterTabTest : public ::testing::TestWithParam<TabCase> {};

TEST_P(PrinterTabTest, ReachesTheColumn) {
  const TabCase& c = GetParam();
  PrinterFixture p(c.used);
  p.printer.tabTo(c.column);
  EXPECT_EQ(p.device.bytes, c.bytes);
  EXPECT_EQ(p.printer.column(), c.columnAfter);
}

// Tabbing to column n leaves n - 1 characters on the line, after a new line if more are there
// already. So 81 wraps to column 1, and with 79 used that takes a line end and no blanks.
INSTANTIATE_TEST_SUITE_P(Cases, PrinterTabTest,
                         ::testing::Values(TabCase{6, 6, "\r\n     ", 5},  // past column 6: new line, five blanks
                                           TabCase{5, 6, "", 5}, TabCase{0, 11, std::string(10, ' '), 10},
                                           TabCase{44, 45, "", 44}, TabCase{10, 45, std::string(34, ' '), 44},
                                           TabCase{3, 0, "\r\n", 0},                         // 0 counts as column 1
                                           TabCase{0, -5, "", 0}, TabCase{2, 86, "   ", 5},  // 86 wraps to column 6
                                           TabCase{79, 81, "\r\n", 0}));

struct PlacementCase {
  int used;
  std::string item;
  std::string bytes;
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.used << " used, " << c.item.size() << " more"; }

class PrinterPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PrinterPlacementTest, EndsTheLineOnlyWhenTheItemDoesNotFit) {
  const PlacementCase& c = GetParam();
  PrinterFixture p(c.used);
  p.printer.writeText(c.item);
  EXPECT_EQ(p.device.bytes, c.bytes);
}

// Longer than a whole line, so it is split after 80 characters even when it starts on a fresh one.
const std::string k85(85, 'L');

INSTANTIATE_TEST_SUITE_P(
    Cases, PrinterPlacementTest,
    ::testing::Values(PlacementCase{76, "abcde", "\r\nabcde"},
                      PlacementCase{75, "abcde", "abcde\r\n"},  // fits exactly, then the automatic end
                      PlacementCase{79, "", ""}, PlacementCase{0, k85, k85.substr(0, 80) + "\r\n" + k85.substr(80)},
                      PlacementCase{10, k85, "\r\n" + k85.substr(0, 80) + "\r\n" + k85.substr(80)}));

TEST(PrinterNumberTest, NumbersAreItemsWithTheirTrailingBlank) {
  PrinterFixture a;
  a.printer.writeText("Name side");
  a.printer.writeNumber(1);
  EXPECT_EQ(a.device.bytes, "Name side 1 ");

  PrinterFixture b(77);  // " 123 " needs five positions, three are left
  b.printer.writeNumber(123);
  EXPECT_EQ(b.device.bytes, "\r\n 123 ");

  PrinterFixture c;
  c.printer.writeNumber(12345678.0f);
  c.printer.writeNumber(-0.5f);
  c.printer.writeInteger(-32768);
  // A minus sign takes the place of the leading blank, so one blank separates neighbours.
  EXPECT_EQ(c.device.bytes, " 1.234568E+07 -.5 -32768 ");
}

}  // namespace
}  // namespace tarnwick
