/*
 * Checks how KeyDecoder turns timed bursts of terminal bytes into keys, and how it keeps the
 * terminal's own replies apart from what was typed. A small fixed table answers the decoder's
 * lookups, so the results don't depend on the terminal the tests run in. Most cases are rows of
 * data: decodeAll plays their chunks into a new decoder by simulated time, and the tests compare
 * key texts and reply bodies, then count the bytes. The tests at the end drive a decoder by hand,
 * where deadlines, arrival times or the number of awaited replies matter. No real clock is read,
 * since each feed and advance is given its time.
 */
#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "terminal/keys.h"

namespace tarnwick {
namespace {

using keys::special;

// A terminal description of a few xterm keys, as ncurses would answer.
class TableSequences : public KeySequences {
 public:
  // Several entries share a beginning, which makes the decoder wait for more bytes. "\x1bO" begins
  // two of them, so an Esc followed by "Orcs" looks like a key until the "r" arrives. The name
  // cases depend on this.
  TableSequences() {
    add("\x1b[A", special(keys::kUp));
    add("\x1b[D", special(keys::kLeft));
    add("\x1bOA", special(keys::kUp));
    add("\x1bOq", special(keys::kEnd));  // a keypad key: ESC O and a letter
    add("\x1b[5~", special(keys::kPageUp));
    add("\x1b[21~", special(keys::kF10));
    add("\x1b[1;5F", special(keys::kCtrlEnd));
  }
  // An exact match wins over a longer entry with the same beginning. Only a strictly longer entry
  // counts as a prefix: "\x1b[1;" gives Prefix because of "\x1b[1;5F", while "\x1b[1;3" matches
  // nothing and gets the default Result.
  Result lookup(std::string_view bytes) const override {
    auto exact = keys_.find(std::string(bytes));
    if (exact != keys_.end()) return {Match::Key, exact->second};
    // A plain scan is enough for a table this small. The size test comes first, so an entry
    // shorter than the bytes asked about can't match.
    for (const auto& [sequence, key] : keys_)
      if (sequence.size() > bytes.size() && sequence.compare(0, bytes.size(), bytes) == 0) return {Match::Prefix, ""};
    return {};
  }

 private:
  // A sequence added twice keeps the key given last.
  void add(std::string sequence, std::string key) { keys_[std::move(sequence)] = std::move(key); }
  std::map<std::string, std::string> keys_;
};

// Bytes that arrive together in one read. The times within a case must not run backwards, as
// decodeAll hands them to the decoder in the order listed.
struct Chunk {
  std::string bytes;
  double at;  // milliseconds
};

// One row of the key tables. It needs at least one chunk, because decodeAll takes its closing time
// from the last one.
struct StreamCase {
  const char* name;
  std::vector<Chunk> chunks;
  std::vector<std::string> keys;
};

// GoogleTest finds this by the argument's type and prints the case by name, not as raw bytes full
// of control characters.
void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

const std::string kEsc = "\x1b";
const std::string kEnter = "\r";
// The text expected wherever a sequence or character is consumed as a unit but has no key of its
// own here.
const std::string kOther = special(keys::kOther);

// One key per byte, so this suits ASCII text only; a multi-byte character would be split into
// pieces that the decoder doesn't give.
std::vector<std::string> letters(const std::string& s) {
  std::vector<std::string> out;
  for (char c : s) out.emplace_back(1, c);
  return out;
}

// Joins expected keys, as in an Esc followed by the letters of a name. The left side is taken by
// value, so neither operand is changed.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Keys and replies are gathered in separate lists. Each list keeps its own order, but how keys and
// replies were interleaved is lost.
struct Decoded {
  std::vector<DecodedKey> keys;
  std::vector<TerminalReply> replies;
};

// Decodes the chunks as a terminal would deliver them, then lets the delay
// run out. `replies`: how many answers to requests are awaited.
Decoded decodeAll(const std::vector<Chunk>& chunks, int replies = 0) {
  TableSequences table;
  KeyDecoder decoder(table);
  for (int i = 0; i < replies; ++i) decoder.expectReply();
  Decoded out;
  // Run after every chunk as well as at the end, so output is collected as soon as it is ready, as
  // a reading program would do.
  auto take = [&] {
    while (decoder.hasKey()) out.keys.push_back(decoder.takeKey());
    while (decoder.hasReply()) out.replies.push_back(decoder.takeReply());
  };
  for (const Chunk& chunk : chunks) {
    // Time moves on before the new bytes go in, so bytes held from an earlier chunk are settled if
    // their delay has run out. With an Esc at 0 and "[A" at 20 ms they still join into Up;
    // "\x1b[1;" at 0 and "5F" at 100 ms do not. Dividing by 1000 turns the table's milliseconds
    // into the decoder's seconds.
    decoder.advance(chunk.at / 1000);
    decoder.feed(chunk.bytes, chunk.at / 1000);
    take();
  }
  // One second is well past the escape delay, so a sequence left unfinished by the last chunk
  // comes out here. Calling back() requires a non-empty list.
  decoder.advance(chunks.back().at / 1000 + 1);
  take();
  return out;
}

std::vector<std::string> textsOf(const std::vector<DecodedKey>& keys) {
  std::vector<std::string> texts;
  for (const DecodedKey& k : keys) texts.push_back(k.text);
  return texts;
}

// Every byte fed belongs to exactly one key or reply.
void expectEveryByteTaken(const std::vector<Chunk>& chunks, const Decoded& decoded) {
  // Comparing totals catches bytes dropped or counted twice, which the key texts alone may hide: a
  // three-byte character and a stray byte both read as kOther.
  size_t fed = 0, taken = 0;
  for (const Chunk& chunk : chunks) fed += chunk.bytes.size();
  for (const DecodedKey& k : decoded.keys) taken += k.bytes;
  for (const TerminalReply& r : decoded.replies) taken += r.bytes;
  EXPECT_EQ(taken, fed) << "every byte belongs to exactly one key or reply";
}

// Both tests on this fixture run over every row, so a row added to a table is checked with and
// without a reply awaited.
class KeyStreams : public ::testing::TestWithParam<StreamCase> {};

TEST_P(KeyStreams, GiveTheKeysAsTyped) {
  const StreamCase& c = GetParam();
  Decoded decoded = decodeAll(c.chunks);
  EXPECT_EQ(textsOf(decoded.keys), c.keys);
  expectEveryByteTaken(c.chunks, decoded);
}

// Typing while the terminal's answer to a request is still awaited: the
// same keys, and nothing taken for the answer.
TEST_P(KeyStreams, GiveTheSameKeysWhileAReplyIsAwaited) {
  // Rows used here must not begin a real reply. "\x1bP" followed by "a" is fine, and so is "\x1bP"
  // with its digit 100 ms later, since the delay has passed by then.
  const StreamCase& c = GetParam();
  Decoded decoded = decodeAll(c.chunks, 1);
  EXPECT_EQ(textsOf(decoded.keys), c.keys);
  EXPECT_TRUE(decoded.replies.empty());
  expectEveryByteTaken(c.chunks, decoded);
}

// Apart: the key follows 100 ms after the Esc. Together: one write.
INSTANTIATE_TEST_SUITE_P(
    EscThenKey, KeyStreams,
    ::testing::Values(
        StreamCase{"LetterApart", {{kEsc, 0}, {"2", 100}}, {kEsc, "2"}},
        StreamCase{"LetterTogether", {{kEsc + "2", 0}}, {kEsc, "2"}},
        StreamCase{"UpperLetterTogether", {{kEsc + "P", 0}}, {kEsc, "P"}},
        StreamCase{"UpperPThenLetterTogether", {{kEsc + "Pa", 0}}, {kEsc, "P", "a"}},
        StreamCase{"UpperPThenDigitApart", {{kEsc + "P", 0}, {"1", 100}}, {kEsc, "P", "1"}},
        StreamCase{"EnterApart", {{kEsc, 0}, {"\r", 100}}, {kEsc, kEnter}},
        StreamCase{"EnterTogether", {{kEsc + "\r", 0}}, {kEsc, kEnter}},
        StreamCase{"CursorKeyApart", {{kEsc, 0}, {"\x1b[D", 100}}, {kEsc, special(keys::kLeft)}},
        StreamCase{"CursorKeyTogether", {{kEsc + "\x1b[D", 0}}, {kEsc, special(keys::kLeft)}},
        StreamCase{"FunctionKeyTogether", {{kEsc + "\x1b[21~", 0}}, {kEsc, special(keys::kF10)}},
        StreamCase{"PageKeyTogether", {{kEsc + "\x1b[5~", 0}}, {kEsc, special(keys::kPageUp)}},
        StreamCase{"TwoEscThenLetterApart", {{kEsc, 0}, {kEsc, 100}, {"a", 200}}, {kEsc, kEsc, "a"}},
        StreamCase{"TwoEscThenLetterTogether", {{kEsc + kEsc + "a", 0}}, {kEsc, kEsc, "a"}},
        StreamCase{"NameWithOApart", {{kEsc, 0}, {"Orcs", 100}}, {std::vector<std::string>{kEsc} + letters("Orcs")}},
        StreamCase{"NameWithOTogether", {{kEsc + "Orcs", 0}}, {std::vector<std::string>{kEsc} + letters("Orcs")}},
        StreamCase{
            "NameOldGuardTogether", {{kEsc + "Old Guard", 0}}, {std::vector<std::string>{kEsc} + letters("Old Guard")}},
        StreamCase{
            "NameWithBracketApart", {{kEsc, 0}, {"[abc", 100}}, {std::vector<std::string>{kEsc} + letters("[abc")}},
        StreamCase{"EscBracketEnterTogether", {{kEsc + "[\r", 0}}, {kEsc, "[", kEnter}}));

// A sequence that is complete or cut short gives a single kOther for all its bytes: in
// "\x1b[1;3Pabc" the "P" ends the unknown sequence and "abc" are typed keys. Whatever cuts a
// sequence short is still decoded itself, so Enter or a following arrow key is not lost.
INSTANTIATE_TEST_SUITE_P(
    Sequences, KeyStreams,
    ::testing::Values(
        StreamCase{"KnownInOneRead", {{"\x1b[A", 0}}, {special(keys::kUp)}},
        StreamCase{"KnownSplitWithinTheDelay", {{"\x1b[1;", 0}, {"5F", 10}}, {special(keys::kCtrlEnd)}},
        StreamCase{"KnownSplitAfterEsc", {{kEsc, 0}, {"[A", 20}}, {special(keys::kUp)}},
        StreamCase{"SplitPastTheDelayIsCut", {{"\x1b[1;", 0}, {"5F", 100}}, {kOther, "5", "F"}},
        StreamCase{"KeypadLetterKnown", {{"\x1bOq", 0}}, {special(keys::kEnd)}},
        StreamCase{"UnknownCompleteCsi", {{"\x1b[1;3Pabc", 0}}, {kOther, "a", "b", "c"}},
        StreamCase{"CutByEnter", {{"\x1b[1;5\rx", 0}}, {kOther, kEnter, "x"}},
        StreamCase{"CutByEsc", {{"\x1b[12\x1b[A", 0}}, {kOther, special(keys::kUp)}},
        StreamCase{"CutAtTheEndOfInput", {{"\x1b[2", 0}}, {kOther}},
        StreamCase{"EscAloneAtTheEndOfABurst", {{"abc\x1b", 0}}, {"a", "b", "c", kEsc}},
        StreamCase{"EscAfterAPauseThenLetters", {{"ab", 0}, {kEsc, 50}, {"cd", 80}}, {"a", "b", kEsc, "c", "d"}}));

// Carriage return and line feed both give Enter, and \b and \x7f both give \b. A UTF-8 character
// gives one kOther however its bytes are split, unless a pause parts them: "\xc3" and "\xa9" 100
// ms apart give two. The NUL row passes a length, because a plain literal would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Characters, KeyStreams,
    ::testing::Values(StreamCase{"ControlBytes", {{"\r\n\b\x7f\x03\t", 0}}, {kEnter, kEnter, "\b", "\b", "\x03", "\t"}},
                      StreamCase{"NulIsNoHalfKey", {{std::string("a\0b", 3), 0}}, {"a", kOther, "b"}},
                      StreamCase{"Utf8InOneRead", {{"\xc3\xa9x", 0}}, {kOther, "x"}},
                      StreamCase{"Utf8SplitAcrossReads", {{"\xe2\x82", 0}, {"\xac", 10}, {"y", 20}}, {kOther, "y"}},
                      StreamCase{"Utf8CutByAnAsciiByte", {{"\xe2\x82q", 0}}, {kOther, "q"}},
                      StreamCase{"Utf8CutByThePause", {{"\xc3", 0}, {"\xa9", 100}}, {kOther, kOther}},
                      StreamCase{"StrayContinuationByte", {{"\x80z", 0}}, {kOther, "z"}},
                      StreamCase{"AltAsNonAscii", {{kEsc + "\xc3\xa1", 0}}, {kEsc, kOther}}));

// The terminal's answer to the caret-shape request, as it may come while a
// reply is awaited: its bytes never become keys.
struct ReplyCase {
  const char* name;
  std::vector<Chunk> chunks;
  std::vector<std::string> keys;
  std::vector<std::string> whole;     // bodies of replies that came whole
  std::vector<std::string> cutShort;  // bodies of replies cut short
};

void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

// The body handed over is what stands between "\x1bP" and "\x1b\\": "1$r5 q", 6 of the 10 bytes.
const std::string kShape = "\x1bP1$r5 q\x1b\\";  // a blinking bar
const std::string kSt = "\x1b\\";

class Replies : public ::testing::TestWithParam<ReplyCase> {};

// Just one reply is awaited, so a row may hold one answer at most; a later "\x1bP1" is typed keys
// again.
TEST_P(Replies, AreTakenApartFromTheKeys) {
  const ReplyCase& c = GetParam();
  Decoded decoded = decodeAll(c.chunks, 1);
  EXPECT_EQ(textsOf(decoded.keys), c.keys);
  std::vector<std::string> whole, cutShort;
  // The conditional picks the vector itself, not a copy, so the body is added to the right list.
  for (const TerminalReply& r : decoded.replies) (r.whole ? whole : cutShort).push_back(r.body);
  EXPECT_EQ(whole, c.whole);
  EXPECT_EQ(cutShort, c.cutShort);
  expectEveryByteTaken(c.chunks, decoded);
}

// In the length row, "\x1bP1" and 70 letters make 73 bytes. The reply is cut at 64, which leaves a
// body of "1" and 61 letters, and the other 9 letters become keys. An Esc at the very end of the
// input stays in the cut body, but one followed by "x" is given back as a typed Esc.
INSTANTIATE_TEST_SUITE_P(
    CaretShape, Replies,
    ::testing::Values(
        ReplyCase{"Whole", {{kShape, 0}}, {}, {"1$r5 q"}, {}},
        ReplyCase{"RequestRefused", {{"\x1bP0$r" + kSt, 0}}, {}, {"0$r"}, {}},
        ReplyCase{"SplitAcrossReads", {{"\x1bP1$", 0}, {"r5 q\x1b", 5}, {"\\", 10}}, {}, {"1$r5 q"}, {}},
        ReplyCase{"SplitAfterItsEsc", {{kEsc, 0}, {"P1$r5 q" + kSt, 10}}, {}, {"1$r5 q"}, {}},
        ReplyCase{"AmongTypedLetters", {{"ab" + kShape + "cd", 0}}, letters("abcd"), {"1$r5 q"}, {}},
        ReplyCase{"RightBehindATypedEsc", {{kEsc + kShape, 0}}, {kEsc}, {"1$r5 q"}, {}},
        ReplyCase{"BetweenCursorKeys",
                  {{"\x1b[A" + kShape + "\x1b[D", 0}},
                  {special(keys::kUp), special(keys::kLeft)},
                  {"1$r5 q"},
                  {}},
        ReplyCase{"TypedRightAfterIt", {{kShape, 0}, {"x", 1}}, {"x"}, {"1$r5 q"}, {}},
        ReplyCase{"AnsweredOnceThenEscPIsTypedAgain", {{kShape, 0}, {"\x1bP1", 100}}, {kEsc, "P", "1"}, {"1$r5 q"}, {}},
        ReplyCase{"CutShortByAPause", {{"\x1bP1$r5", 0}, {"x", 100}}, {"x"}, {}, {"1$r5"}},
        ReplyCase{"CutShortAtTheEndOfInput", {{"\x1bP1$r5 q", 0}}, {}, {}, {"1$r5 q"}},
        ReplyCase{"CutShortBeforeTheLastByte", {{"\x1bP1$r5 q\x1b", 0}}, {}, {}, {"1$r5 q\x1b"}},
        ReplyCase{"CutShortByAKey", {{"\x1bP1$r5\x1b[A", 0}}, {special(keys::kUp)}, {}, {"1$r5"}},
        ReplyCase{"CutShortByEnter", {{"\x1bP1$r\r", 0}}, {kEnter}, {}, {"1$r"}},
        ReplyCase{"CutShortByAnEscThatEndsNothing", {{"\x1bP1$r5 q\x1bx", 0}}, {kEsc, "x"}, {}, {"1$r5 q"}},
        ReplyCase{"CutShortByItsLength",
                  {{"\x1bP1" + std::string(70, 'a'), 0}},
                  letters(std::string(9, 'a')),
                  {},
                  {"1" + std::string(61, 'a')}}));

// The device attributes, asked after the shape: taken apart whole; what
// only looks like them begins keys.
TEST(KeyDecoder, TheAttributesAreAReplyWhenAwaited) {
  // The replies here are the bodies in order of arrival, without the leading "\x1b[" but with the
  // final "c".
  struct Case {
    const char* name;
    std::vector<Chunk> chunks;
    std::vector<std::string> keys, replies;
  };
  const std::string kXterm = "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";
  for (const Case& c : {
           Case{"alone", {{"\x1b[?1;2c", 0}}, {}, {"?1;2c"}},
           Case{"xterm's", {{kXterm, 0}}, {}, {kXterm.substr(2)}},
           Case{"after the shape", {{kShape + "\x1b[?1;2c", 0}}, {}, {"1$r5 q", "?1;2c"}},
           Case{"among keys", {{"a\x1b[?6cb", 0}}, letters("ab"), {"?6c"}},
           Case{"split across reads", {{"\x1b[?6", 0}, {"2;22c", 5}}, {}, {"?62;22c"}},
           Case{"a cursor key", {{"\x1b[A", 0}}, {special(keys::kUp)}, {}},
           Case{"another final", {{"\x1b[?1;2y", 0}}, {special(keys::kOther)}, {}},
           Case{"cut by a pause", {{"\x1b[?1", 0}, {";2c", 100}}, {special(keys::kOther), ";", "2", "c"}, {}},
       }) {
    SCOPED_TRACE(c.name);
    // Two answers are awaited, as after both requests, even in rows where one or none comes. Keys
    // must decode correctly while the rest are outstanding.
    Decoded decoded = decodeAll(c.chunks, 2);
    EXPECT_EQ(textsOf(decoded.keys), c.keys);
    std::vector<std::string> bodies;
    for (const TerminalReply& r : decoded.replies) {
      EXPECT_TRUE(r.whole);
      bodies.push_back(r.body);
    }
    EXPECT_EQ(bodies, c.replies);
    expectEveryByteTaken(c.chunks, decoded);
  }
}

TEST(KeyDecoder, OnceRepliesAreOverEscPAndADigitAreKeysAgain) {
  TableSequences table;
  KeyDecoder decoder(table);
  decoder.expectReply();
  decoder.expectReply();
  decoder.feed("\x1b[?1;2c", 1.0);
  ASSERT_TRUE(decoder.hasReply());
  // The attributes are recognised by their form, not by their place in the queue: they are
  // accepted though the shape's answer has not come.
  EXPECT_EQ(decoder.takeReply().kind, TerminalReply::Kind::Attributes);
  decoder.repliesOver();  // the shape's answer never came
  decoder.feed("\x1bP1", 2.0);
  // With nothing awaited, the advance past the delay lets any held bytes out, so the check sees
  // the final result.
  decoder.advance(3.0);
  EXPECT_FALSE(decoder.hasReply());
  std::vector<std::string> texts;
  while (decoder.hasKey()) texts.push_back(decoder.takeKey().text);
  EXPECT_EQ(texts, (std::vector<std::string>{kEsc, "P", "1"}));
}

TEST(KeyDecoder, AReplyNotAskedForIsKeysAsBefore) {
  // Nothing awaited: Esc P and a digit typed together stay what they were.
  Decoded decoded = decodeAll({{"\x1bP1x", 0}});
  EXPECT_EQ(textsOf(decoded.keys), (std::vector<std::string>{kEsc, "P", "1", "x"}));
  EXPECT_TRUE(decoded.replies.empty());
}

// The deadline counts from the feed that began the reply. Halfway there nothing is given out; past
// it, the reply comes out as cut short, with its first arrival time, and its bytes do not turn
// into keys.
TEST(KeyDecoder, AReplyBegunWaitsForItsRestOnlyWithinTheDelay) {
  TableSequences table;
  KeyDecoder decoder(table);
  decoder.expectReply();
  decoder.feed("\x1bP1$r5", 3.0);
  decoder.advance(3.0 + KeyDecoder::kEscapeDelay / 2);
  EXPECT_FALSE(decoder.hasReply());
  EXPECT_FALSE(decoder.hasKey());
  ASSERT_TRUE(decoder.deadline().has_value());
  EXPECT_DOUBLE_EQ(*decoder.deadline(), 3.0 + KeyDecoder::kEscapeDelay);
  decoder.advance(3.0 + KeyDecoder::kEscapeDelay * 2);
  ASSERT_TRUE(decoder.hasReply());
  TerminalReply reply = decoder.takeReply();
  EXPECT_FALSE(reply.whole);
  EXPECT_DOUBLE_EQ(reply.arrival, 3.0);
  EXPECT_FALSE(decoder.hasKey());
  EXPECT_FALSE(decoder.deadline().has_value());
}

// No advance is called between the two feeds: the second feed's own time, 0.1 s later, must settle
// the Esc. Once nothing is held, there is no deadline either.
TEST(KeyDecoder, AnEscIsSettledByWhenTheNextByteCameNotByWhenItIsRead) {
  TableSequences table;
  KeyDecoder decoder(table);
  decoder.feed(kEsc, 1.000);
  EXPECT_FALSE(decoder.hasKey());
  ASSERT_TRUE(decoder.deadline().has_value());
  EXPECT_DOUBLE_EQ(*decoder.deadline(), 1.000 + KeyDecoder::kEscapeDelay);
  // Read late: the "[A" came 0.1 s after the Esc, so it is no arrow key.
  decoder.feed("[A", 1.100);
  std::vector<std::string> texts;
  while (decoder.hasKey()) texts.push_back(decoder.takeKey().text);
  EXPECT_EQ(texts, (std::vector<std::string>{kEsc, "[", "A"}));
  EXPECT_FALSE(decoder.deadline().has_value());
}

// A bare "\x1b[" that runs out of time becomes two keys, Esc and "[", as if typed. With parameters
// behind it, as in "\x1b[1;", the table above expects one kOther instead.
TEST(KeyDecoder, HeldBytesWaitForTheirDeadline) {
  TableSequences table;
  KeyDecoder decoder(table);
  decoder.feed("\x1b[", 2.0);
  decoder.advance(2.0 + KeyDecoder::kEscapeDelay / 2);
  EXPECT_FALSE(decoder.hasKey()) << "still within the delay";
  decoder.advance(2.0 + KeyDecoder::kEscapeDelay * 2);
  ASSERT_TRUE(decoder.hasKey());
  DecodedKey esc = decoder.takeKey();
  EXPECT_EQ(esc.text, kEsc);
  EXPECT_DOUBLE_EQ(esc.arrival, 2.0);
  ASSERT_TRUE(decoder.hasKey());
  EXPECT_EQ(decoder.takeKey().text, "[");
}

// No advance is needed, since the letters and the complete arrow sequence are settled as they are
// fed. The arrow key carries the time of its feed.
TEST(KeyDecoder, KeysKeepTheirArrivalTimes) {
  TableSequences table;
  KeyDecoder decoder(table);
  decoder.feed("a", 1.0);
  decoder.feed("\x1b[A", 1.5);
  decoder.feed("b", 2.0);
  std::vector<double> times;
  while (decoder.hasKey()) times.push_back(decoder.takeKey().arrival);
  EXPECT_EQ(times, (std::vector<double>{1.0, 1.5, 2.0}));
}

// 5000 pairs make 10000 bytes in one feed. The letters are lower case, so no Esc starts a sequence
// and each stands as its own key.
TEST(KeyDecoder, AFloodInOneReadStaysInOrder) {
  TableSequences table;
  KeyDecoder decoder(table);
  std::string flood, expected;
  for (int i = 0; i < 5000; ++i) {
    char c = static_cast<char>('a' + i % 26);
    flood += c;
    flood += "\x1b";
    expected += c;
    expected += "\x1b";
  }
  decoder.feed(flood, 0);
  // The last Esc has no byte behind it to settle it; finish() releases it without moving the time
  // on.
  decoder.finish();
  std::string got;
  while (decoder.hasKey()) got += decoder.takeKey().text;
  EXPECT_EQ(got, expected);
}

}  // namespace
}  // namespace tarnwick
