#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "printer/printer.h"
#include "support/fake_terminal.h"
#include "support/real_text.h"

namespace tarnwick {
namespace {

using testing::BufferPrinterDevice;
using testing::realText;

std::string formatted(std::string_view format, std::vector<float> values, bool endLine = false) {
  BufferPrinterDevice device;
  Printer printer(device);
  printer.writeFormatted(format, values, endLine);
  return device.bytes;
}

struct FieldCase {
  const char* format;
  float value;
  const char* text;
};

void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.format << ' ' << realText(c.value); }

class FieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldTest, FillsTheField) {
  const FieldCase& c = GetParam();
  EXPECT_EQ(formatted(c.format, {c.value}), c.text) << c.format << " with " << c.value;
}

INSTANTIATE_TEST_SUITE_P(FieldTable, FieldTest,
                         ::testing::Values(FieldCase{"##", 0.0f, " 0"}, FieldCase{"##", 9.5f, "10"},
                                           FieldCase{"##", 99.0f, "99"}, FieldCase{"##", -1.0f, "-1"},
                                           FieldCase{"#####", 99.5f, "  100"}, FieldCase{"#####", 99999.0f, "99999"},
                                           FieldCase{"#####", -1234.0f, "-1234"},
                                           FieldCase{"#####", -10000.0f, "%-10000"},
                                           FieldCase{"###.#", 12.34f, " 12.3"}, FieldCase{"###.#", -15.25f, "-15.3"},
                                           FieldCase{"###.#", 99.95f, " 99.9"},  // held as slightly less
                                           FieldCase{"###.#", 999.95f, "%1000.0"},
                                           FieldCase{"###.#", -99.9f, "-99.9"}));

// Half away from zero, from the value as held, never rounded twice.
INSTANTIATE_TEST_SUITE_P(Rounding, FieldTest,
                         ::testing::Values(FieldCase{"###.#", 12.25f, " 12.3"}, FieldCase{"###.#", -12.25f, "-12.3"},
                                           FieldCase{"###.#", 12.45f, " 12.4"},  // held as 12.4499998...
                                           FieldCase{"##", 2.5f, " 3"}, FieldCase{"##", -0.5f, "-1"},
                                           FieldCase{"#####", 12.5f, "   13"}, FieldCase{"#####", -12.5f, "  -13"},
                                           FieldCase{"#####", 0.4f, "    0"}));

// A magnitude below 1 takes a "0" in a spare blank position; a negative value
// keeps its sign even when it rounds to zero.
INSTANTIATE_TEST_SUITE_P(LeadingZero, FieldTest,
                         ::testing::Values(FieldCase{"###.#", 0.5f, "  0.5"}, FieldCase{"###.#", -0.5f, " -0.5"},
                                           FieldCase{"###.#", 0.0f, "  0.0"}, FieldCase{"###.#", -0.04f, " -0.0"},
                                           FieldCase{"#####", 0.0f, "    0"}, FieldCase{"#####", -0.04f, "   -0"},
                                           FieldCase{"#.#", -0.5f, "-.5"},  // no blank left for the "0"
                                           FieldCase{"#####", -0.0f, "    0"}));

INSTANTIATE_TEST_SUITE_P(
    Overflow, FieldTest,
    ::testing::Values(FieldCase{"##", 100.0f, "%100"}, FieldCase{"##", -12.0f, "%-12"},
                      FieldCase{"#####", 100000.0f, "%100000"}, FieldCase{"#####", 123456.0f, "%123456"},
                      FieldCase{"###.#", -100.0f, "%-100.0"},
                      FieldCase{"#####", 123456789.0f, "%123456792"},  // four over: still in full
                      // Five or more over: exponential in the field's own layout.
                      FieldCase{"#####", 12340000000.0f, "% 1234E+07"},
                      FieldCase{"#####", -12340000000.0f, "%-1234E+07"},
                      FieldCase{"#####", 1234567890.0f, "% 1235E+06"}, FieldCase{"###.#", 12340000000.0f, "% 12.3E+09"},
                      FieldCase{"###.#", -1000000.0f, "%-10.0E+05"}, FieldCase{"##", 1000000.0f, "% 1E+06"},
                      // 9999998976 rounds up to a new leading digit; the exponent follows.
                      FieldCase{"#####", 9999998976.0f, "% 1000E+07"}));

// Only "#" and a "." between "#"s make a field.
INSTANTIATE_TEST_SUITE_P(LiteralPoint, FieldTest,
                         ::testing::Values(FieldCase{"##.", 5.0f, " 5."}, FieldCase{".##", 5.0f, ". 5"},
                                           FieldCase{"[##]", 100.0f, "[%100]"}));

constexpr const char* kRecordFormat = " |S##### |P###.# |C##### |R#####   |S##### |P###.# |C##### |R#####";

TEST(FormattedRecordTest, WorkedRecordLine) {
  EXPECT_EQ(formatted(kRecordFormat, {1000, 12.5f, 123, 877, 950, -7.25f, 40, 910}, true),
            " |S 1000 |P 12.5 |C  123 |R  877   |S  950 |P -7.3 |C   40 |R  910\r\n");
}

TEST(FormattedRecordTest, TemplateReusedFromItsBeginning) {
  EXPECT_EQ(formatted("[##]", {3, 4, 5}), "[ 3][ 4][ 5]");

  // Ten values: the ninth follows " |S", the tenth " |P", then " |C"; the
  // line passes 80 characters and ends by itself after the 80th.
  std::string line =
      " |S 1000 |P 12.5 |C  123 |R  877   |S  950 |P -7.3 |C   40 |R  910"
      " |S    5 |P  2.5 |C";
  ASSERT_EQ(line.size(), 85u);
  EXPECT_EQ(formatted(kRecordFormat, {1000, 12.5f, 123, 877, 950, -7.25f, 40, 910, 5, 2.5f}, true),
            line.substr(0, 80) + "\r\n" + line.substr(80) + "\r\n");
}

TEST(FormattedRecordTest, ContinuesTheOpenLineWithoutPlacementRule) {
  BufferPrinterDevice device;
  Printer printer(device);
  std::string head(78, 'x');
  printer.writeText(head);
  const float count[] = {7};
  printer.writeFormatted("[##]", count, false);
  EXPECT_EQ(device.bytes, head + "[ \r\n7]");
  EXPECT_EQ(printer.column(), 2);
}

TEST(FormattedRecordTest, TemplatesWithoutFieldsOrValues) {
  // No field at all: the text once, not an endless loop over the values.
  EXPECT_EQ(formatted("abc", {1, 2}, true), "abc\r\n");
  EXPECT_EQ(formatted("[##]", {}, false), "");
  EXPECT_EQ(formatted("[##]", {}, true), "\r\n");
}

}  // namespace
}  // namespace tarnwick
