/*
 * Runs readNumberItem and readTextItem over tables of entry strings and checks what each makes of
 * them. A number row names a status and, for Ok, the exact value; a text row holds the expected
 * text, or nullopt where the entry is refused. Each table is a suite for one kind of input, and
 * one parameterised body per reader runs its rows. Two plain tests add rounding and a long entry.
 */
#include "numbers/item_reader.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

struct NumberCase {
  std::string entry;
  NumberItem::Status status;
  float value;  // checked only when status is Ok
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NumberCase; the quotes make leading and trailing blanks visible in a failure.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << '"' << c.entry << '"'; }

class NumberItemTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberItemTest, ReadsOneNumber) {
  const NumberCase& c = GetParam();
  NumberItem item = readNumberItem(c.entry);
  // Ends the test on a wrong status, so that no value is compared for an item that was read
  // differently.
  ASSERT_EQ(item.status, c.status);
  if (c.status == NumberItem::Ok) {
    EXPECT_EQ(item.value, c.value);
    // EXPECT_EQ holds -0 and 0 equal, so only the sign bit can show that "-0" or "-1E-50" kept its
    // minus.
    EXPECT_FALSE(std::signbit(item.value) && item.value == 0) << "negative zero";
  }
}

constexpr auto Ok = NumberItem::Ok;
constexpr auto Refused = NumberItem::Refused;
constexpr auto Overflow = NumberItem::Overflow;

// Spaces inside a number are dropped (" 1 2 . 5 " is 12.5), D serves as E, and an exponent letter
// without digits adds nothing, so "7E" is 7. One closing %, ! or # is accepted and leaves the
// value alone: "12%" is 12, not 0.12.
INSTANTIATE_TEST_SUITE_P(
    Decimal, NumberItemTest,
    ::testing::Values(NumberCase{"1000", Ok, 1000}, NumberCase{"1 000", Ok, 1000}, NumberCase{" 1 2 . 5 ", Ok, 12.5f},
                      NumberCase{"- 5", Ok, -5}, NumberCase{"-5", Ok, -5}, NumberCase{"+5", Ok, 5},
                      NumberCase{"  42  ", Ok, 42}, NumberCase{"\t\n42\t\n", Ok, 42}, NumberCase{".5", Ok, 0.5f},
                      NumberCase{"5.", Ok, 5}, NumberCase{"-.25", Ok, -0.25f}, NumberCase{"12.5", Ok, 12.5f},
                      NumberCase{"0.1", Ok, 0.1f}, NumberCase{"1e3", Ok, 1000}, NumberCase{"1E3", Ok, 1000},
                      NumberCase{"1D2", Ok, 100}, NumberCase{"1d2", Ok, 100}, NumberCase{"25E-1", Ok, 2.5f},
                      NumberCase{"1E+2", Ok, 100}, NumberCase{"1 E 3", Ok, 1000}, NumberCase{"7E", Ok, 7},
                      NumberCase{"12%", Ok, 12}, NumberCase{"12!", Ok, 12}, NumberCase{"1.5#", Ok, 1.5f},
                      NumberCase{"-0", Ok, 0}));

// An entry without a digit is a valid 0, even if it holds a lone point, sign or mark.
INSTANTIATE_TEST_SUITE_P(NoDigits, NumberItemTest,
                         ::testing::Values(NumberCase{"", Ok, 0}, NumberCase{"   ", Ok, 0}, NumberCase{".", Ok, 0},
                                           NumberCase{"-", Ok, 0}, NumberCase{"%", Ok, 0}));

// A tab is trimmed at the ends but refused between digits, unlike a space. A mark may follow plain
// digits but not an exponent, hence "1E3%". "1E40," is Refused, not Overflow: the stray comma
// outweighs the size. The 0 in these rows is never compared.
INSTANTIATE_TEST_SUITE_P(NotOneNumber, NumberItemTest,
                         ::testing::Values(NumberCase{"1,000", Refused, 0}, NumberCase{"1,", Refused, 0},
                                           NumberCase{"1E3%", Refused, 0}, NumberCase{"12abc", Refused, 0},
                                           NumberCase{"12 abc", Refused, 0}, NumberCase{"1.2.3", Refused, 0},
                                           NumberCase{"--5", Refused, 0}, NumberCase{"12%%", Refused, 0},
                                           NumberCase{"1\t2", Refused, 0}, NumberCase{"abc", Refused, 0},
                                           NumberCase{"1E40,", Refused, 0}));

// 2^127 and above is beyond the reals; a value too small to hold reads as 0.
INSTANTIATE_TEST_SUITE_P(Range, NumberItemTest,
                         ::testing::Values(NumberCase{"1E40", Overflow, 0}, NumberCase{"-1E40", Overflow, 0},
                                           NumberCase{"1.71E38", Overflow, 0}, NumberCase{"1E99999999999", Overflow, 0},
                                           NumberCase{"1" + std::string(60, '0'), Overflow, 0},
                                           NumberCase{"1.7E38", Ok, 1.7e38f}, NumberCase{"1E-50", Ok, 0},
                                           NumberCase{"-1E-50", Ok, 0}, NumberCase{"1E-40", Ok, 0},
                                           NumberCase{"1E-99999999999", Ok, 0}, NumberCase{"0E99999", Ok, 0},
                                           NumberCase{"1.2E-38", Ok, 1.2e-38f},
                                           NumberCase{"." + std::string(60, '0') + "1E60", Ok, 0.1f}));

// &H hexadecimal, &O or & octal: 16 bits read as a signed value.
INSTANTIATE_TEST_SUITE_P(
    Radix, NumberItemTest,
    ::testing::Values(NumberCase{"&HFFFF", Ok, -1}, NumberCase{"&hff", Ok, 255}, NumberCase{"&H7FFF", Ok, 32767},
                      NumberCase{"&H8000", Ok, -32768}, NumberCase{"&H 1 0", Ok, 16}, NumberCase{"  &H10  ", Ok, 16},
                      NumberCase{"&O17", Ok, 15}, NumberCase{"&o17", Ok, 15}, NumberCase{"&17", Ok, 15},
                      NumberCase{"&177777", Ok, -1}, NumberCase{"&H", Ok, 0}, NumberCase{"&", Ok, 0},
                      NumberCase{"&H10000", Overflow, 0}, NumberCase{"&HFFFFFFFFFFFF", Overflow, 0},
                      NumberCase{"&200000", Overflow, 0}, NumberCase{"&18", Refused, 0}, NumberCase{"&O9", Refused, 0},
                      NumberCase{"&HG", Refused, 0}, NumberCase{"&H10,", Refused, 0}, NumberCase{"-&H10", Refused, 0}));

// The decimal text is rounded to single precision once. Just above the
// midpoint between 1 and the next float it must round up; going through a
// double first lands exactly on the midpoint and rounds to even (down).
TEST(NumberItem, RoundsToSinglePrecisionOnce) {
  // The midpoint is 1 + 2^-24 = 1.000000059604644775390625. This entry lies 1e-29 above it, far
  // less than the step of about 2.2e-16 between doubles there.
  NumberItem item = readNumberItem("1.00000005960464477539062500001");
  ASSERT_EQ(item.status, NumberItem::Ok);
  EXPECT_EQ(item.value, std::nextafter(1.0f, 2.0f));

  // As far below the midpoint as the first entry was above, so a reader that simply rounds such
  // values up fails here.
  item = readNumberItem("1.00000005960464477539062499999");
  ASSERT_EQ(item.status, NumberItem::Ok);
  EXPECT_EQ(item.value, 1.0f);
}

TEST(NumberItem, AcceptsTheLongestEntry) {
  // 255 characters: the leading zeros must not count towards the size, and the last character must
  // still be read.
  NumberItem item = readNumberItem(std::string(254, '0') + "7");
  ASSERT_EQ(item.status, NumberItem::Ok);
  EXPECT_EQ(item.value, 7);
}

// An empty text and nullopt differ: the first is an accepted entry with nothing in it, the second
// a refusal.
struct TextCase {
  std::string entry;
  std::optional<std::string> text;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << '"' << c.entry << '"'; }

class TextItemTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextItemTest, ReadsOneText) { EXPECT_EQ(readTextItem(GetParam().entry), GetParam().text); }

// Blanks and tabs go from the ends only; inner runs of blanks and letter case stay. A quote that
// is not the first character is plain text, and a comma refuses the entry even at its end.
INSTANTIATE_TEST_SUITE_P(Unquoted, TextItemTest,
                         ::testing::Values(TextCase{"Romans", "Romans"}, TextCase{"   Romans   ", "Romans"},
                                           TextCase{"\t Romans \t", "Romans"}, TextCase{"MiXeD case", "MiXeD case"},
                                           TextCase{"Legio  IX  ", "Legio  IX"}, TextCase{"O\"Brien's", "O\"Brien's"},
                                           TextCase{"", ""}, TextCase{"    ", ""}, TextCase{"Smith, J", std::nullopt},
                                           TextCase{"Smith,", std::nullopt}, TextCase{",", std::nullopt}));

// Between quotes, commas and outer blanks belong to the text. A missing closing quote takes the
// rest of the entry, but after a closing one only blanks may follow, so a doubled quote is no
// escape and "a""b" is refused.
INSTANTIATE_TEST_SUITE_P(
    Quoted, TextItemTest,
    ::testing::Values(TextCase{"\"Smith, J\"", "Smith, J"}, TextCase{"  \"Smith, J\"  ", "Smith, J"},
                      TextCase{"\" padded \"", " padded "}, TextCase{"\"\"", ""},
                      TextCase{"\"no end, at all", "no end, at all"}, TextCase{"\"Smith, J\" x", std::nullopt},
                      TextCase{"\"Smith\", J", std::nullopt}, TextCase{"\"a\"\"b\"", std::nullopt}));

}  // namespace
}  // namespace tarnwick
