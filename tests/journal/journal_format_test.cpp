// The line format on its own: the check that tells an altered line from a
// sound one, and the encodings that keep any byte inside its field.
#include "journal/journal_format.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace tarnwick::journal {
namespace {

TEST(JournalFormatTest, CrcIsTheStandardCrc32) {
  // The check value every CRC-32 implementation publishes.
  EXPECT_EQ(crc32("123456789"), 0xCBF43926u);
  // No bytes give 0, a value the test of altered lines below makes use of.
  EXPECT_EQ(crc32(""), 0u);
  // The check follows the text after one blank, as eight lowercase digits, and the newline is not
  // part of what it covers.
  EXPECT_EQ(encodeLine("123456789"), "123456789 cbf43926\n");
}

TEST(JournalFormatTest, EveryAlteredByteOfALineFailsItsCheck) {
  const std::string line = encodeLine("key 004f");
  // decodeLine takes a line without its newline.
  const std::string complete = line.substr(0, line.size() - 1);
  ASSERT_EQ(decodeLine(complete), std::optional<std::string_view>("key 004f"));
  // Flips each bit of the text, the blank and the check in turn: 17 bytes, so 136 altered lines. A
  // CRC-32 catches any single flipped bit.
  for (size_t i = 0; i < complete.size(); ++i) {
    for (int bit = 0; bit < 8; ++bit) {
      std::string altered = complete;
      altered[i] = static_cast<char>(altered[i] ^ (1 << bit));
      EXPECT_FALSE(decodeLine(altered).has_value()) << "byte " << i << " bit " << bit;
    }
  }
  // The same check value in capitals is refused, so a line has one spelling.
  std::string upper = complete;
  for (size_t i = upper.size() - 8; i < upper.size(); ++i) upper[i] = static_cast<char>(std::toupper(upper[i]));
  // " 00000000" is an empty text with its correct check, as crc32("") is 0, and is refused all the
  // same. The others gain a carriage return or lose a byte at either end.
  for (std::string bad : {std::string(""), std::string(" 00000000"), complete + "\r", upper,
                          complete.substr(0, complete.size() - 1), complete.substr(1)}) {
    EXPECT_FALSE(decodeLine(bad).has_value()) << bad;
  }
}

TEST(JournalFormatTest, HexCarriesEveryByteAndTakesOnlyWhatItWrites) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string digits = hex(all);
  EXPECT_EQ(digits.substr(0, 8), "00010203");
  EXPECT_EQ(digits.substr(digits.size() - 4), "feff");
  EXPECT_EQ(unhex(digits), std::optional<std::string>(all));
  // Empty text is a valid empty value and not a failure, so callers must test the optional and not
  // the string.
  EXPECT_EQ(unhex(""), std::optional<std::string>(""));
  // Odd length, capitals, a letter beyond f, blanks and a sign are each refused.
  for (const char* bad : {"4", "4F", "0g", " 4", "4 ", "-1"}) EXPECT_FALSE(unhex(bad).has_value()) << bad;
}

TEST(JournalFormatTest, TimesAndNumbersHaveOneSpellingEach) {
  EXPECT_EQ(timeText(TimeOfDay{7, 8, 9, 5}), "07:08:09.05");
  std::optional<TimeOfDay> t = parseTime("23:59:59.99");
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(timeText(*t), "23:59:59.99");
  // Hundredths are required, with exactly two digits after a point, and the hour stops at 23.
  for (const char* bad : {"12:34:56", "12:34:56.5", "24:00:00.00", "12:34:56.100", "12:34:56,00", ""}) {
    EXPECT_FALSE(parseTime(bad).has_value()) << bad;
  }

  EXPECT_EQ(parseUnsigned("0"), std::optional<uint64_t>(0));
  EXPECT_EQ(parseUnsigned("18446744073709551615"), std::optional<uint64_t>(UINT64_MAX));
  // The last but one is one more than the largest 64-bit value: it must fail and not wrap to 0.
  // "01" fails because a leading zero would be a second spelling of 1.
  for (const char* bad : {"", "01", "-1", "+1", "1 ", "18446744073709551616", "1e3"}) {
    EXPECT_FALSE(parseUnsigned(bad).has_value()) << bad;
  }
}

TEST(JournalFormatTest, FieldsAreSplitOnEveryBlank) {
  // Two blanks in a row enclose an empty field, so a doubled blank is not silently accepted as
  // one.
  EXPECT_EQ(fields("printer file  0"), (std::vector<std::string_view>{"printer", "file", "", "0"}));
  EXPECT_EQ(fields("resumed"), (std::vector<std::string_view>{"resumed"}));
  // However many blanks a line holds, it costs no more than a record.
  EXPECT_EQ(fields("key 1 2 3 4 5 6 7 8 9"),
            (std::vector<std::string_view>{"key", "1", "2", "3", "4", "5", "6", "7 8 9"}));
  EXPECT_EQ(fields(std::string(1000, ' ')).size(), kMaxFields);
}

}  // namespace
}  // namespace tarnwick::journal
