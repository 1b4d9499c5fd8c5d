// The line entry on the in-memory screen: echo, editing keys, limits, wrap
// and scroll, refused entries and Ctrl-C.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_battle.h"
#include "system/fault.h"
#include "terminal/entry_recall.h"
#include "terminal/keys.h"

namespace tarnwick {
namespace {

using testing::KeysExhausted;
using testing::TestBattle;

const std::string kLeft = keys::special(keys::kLeft);
const std::string kRight = keys::special(keys::kRight);
const std::string kEnd = keys::special(keys::kEnd);
const std::string kCtrlEnd = keys::special(keys::kCtrlEnd);
const std::string kIns = keys::special(keys::kInsert);
const std::string kDel = keys::special(keys::kDelete);
// Round brackets matter in these one-character keys: with braces the string would hold two
// characters, the value 1 and the key.
const std::string kEsc(1, keys::kEscape);
const std::string kBackspace(1, keys::kBackspace);
const std::string kTab(1, keys::kTab);
const std::string kEnter(1, keys::kEnter);
const std::string kCtrlC(1, keys::kCtrlC);

// Each element is one key: a whole special key, or each character of a text.
void script(TestBattle& t, const std::vector<std::string>& keys) {
  // Everything is queued before the console starts reading, so a test scripts the whole dialogue
  // first and then calls readText.
  for (const std::string& k : keys) {
    if (keys::isSpecial(k)) {
      t.press(k);
    } else {
      t.type(k);
    }
  }
}

struct EditCase {
  const char* name;
  std::vector<std::string> keys;  // Enter follows
  std::string entry;              // what readText returns
  std::string row;                // row 1 afterwards
};

// Lets googletest print the case by name; it has to live in the struct's namespace to be found.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class LineEditing : public ::testing::TestWithParam<EditCase> {};

TEST_P(LineEditing, EditsTheEntryOnTheScreen) {
  const EditCase& c = GetParam();
  TestBattle t;
  script(t, c.keys);
  t.press(kEnter);
  // The empty argument means no prompt text, so the row starts with the "? " mark alone.
  EXPECT_EQ(t.console.readText(""), c.entry);
  EXPECT_EQ(t.row(1), c.row);
  // Enter leaves the cursor at the start of the row below the entry, even when the caret stood
  // inside it.
  EXPECT_EQ(t.console.screen().row(), 2);
  EXPECT_EQ(t.console.screen().column(), 1);
  // Running into an edge is silent: Left at the start, Right or Del at the end and Backspace at
  // the start change nothing and ring no bell.
  EXPECT_TRUE(t.backend.bellTimes.empty());
}

// Typing overwrites until Ins is pressed. In LeftEndsInsert the caret goes from the "c" to the "b"
// and insert mode ends, so X replaces the "b": "aXcd". Backspace removes the character before the
// caret, Del the one under it, and CtrlEnd cuts from the caret on: three Lefts in "abcdef" stand
// on the "d", leaving "abc" before the Z. In EscThenEnter the row reads "?" because row() gives no
// trailing blanks.
INSTANTIATE_TEST_SUITE_P(
    Keys, LineEditing,
    ::testing::Values(EditCase{"Echo", {"Romans"}, "Romans", "? Romans"},
                      EditCase{"Overwrite", {"abcd", kLeft, kLeft, "X"}, "abXd", "? abXd"},
                      EditCase{"OverwritePastTheEnd", {"abcd", kLeft, "XYZ"}, "abcXYZ", "? abcXYZ"},
                      EditCase{"Insert", {"abcd", kLeft, kLeft, kIns, "XY"}, "abXYcd", "? abXYcd"},
                      EditCase{"InsTwiceIsOverwrite", {"abcd", kLeft, kLeft, kIns, kIns, "X"}, "abXd", "? abXd"},
                      EditCase{"LeftEndsInsert", {"abcd", kLeft, kLeft, kIns, kLeft, "X"}, "aXcd", "? aXcd"},
                      EditCase{"RightEndsInsert", {"abcd", kLeft, kLeft, kIns, kRight, "X"}, "abcX", "? abcX"},
                      EditCase{"LeftStopsAtTheStart", {"ab", kLeft, kLeft, kLeft, "X"}, "Xb", "? Xb"},
                      EditCase{"RightStopsAtTheEnd", {"ab", kLeft, kRight, kRight, kRight, "X"}, "abX", "? abX"},
                      EditCase{"End", {"abcd", kLeft, kLeft, kLeft, kEnd, "X"}, "abcdX", "? abcdX"},
                      EditCase{"Backspace", {"abcd", kBackspace}, "abc", "? abc"},
                      EditCase{"BackspaceInside", {"abcd", kLeft, kBackspace}, "abd", "? abd"},
                      EditCase{"BackspaceAtTheStart", {"ab", kLeft, kLeft, kBackspace, "X"}, "Xb", "? Xb"},
                      EditCase{"Del", {"abcd", kLeft, kLeft, kLeft, kDel}, "acd", "? acd"},
                      EditCase{"DelAtTheEnd", {"ab", kDel}, "ab", "? ab"},
                      EditCase{"CtrlEnd", {"abcdef", kLeft, kLeft, kLeft, kCtrlEnd, "Z"}, "abcZ", "? abcZ"},
                      EditCase{"EscBlanksAndRestarts", {"Romans", kEsc, "Gauls"}, "Gauls", "? Gauls"},
                      EditCase{
                          "EscWithTheCaretInside", {"Romans", kLeft, kLeft, kEsc, "Dacians"}, "Dacians", "? Dacians"},
                      EditCase{"EscThenEnter", {"Romans", kEsc}, "", "?"},
                      EditCase{"EnterWithTheCaretInside", {"Romans", kLeft, kLeft, kLeft}, "Romans", "? Romans"}));

// Ins shows the block caret; every key that ends insert mode brings the
// underline back (the caret shown while waiting for the next key).
struct CaretCase {
  const char* name;
  std::vector<std::string> keys;
  Caret caret;
};

void PrintTo(const CaretCase& c, std::ostream* os) { *os << c.name; }

class InsertCaret : public ::testing::TestWithParam<CaretCase> {};

TEST_P(InsertCaret, ShowsTheModeWhileWaiting) {
  TestBattle t;
  script(t, GetParam().keys);
  // There is no Enter, so the read runs out of keys and throws. That stops the console just where
  // it waits for the next key, with its caret still set.
  EXPECT_THROW(t.console.readText(""), KeysExhausted);
  EXPECT_EQ(t.backend.lastCaret, GetParam().caret);
}

// Typing, Backspace, Del and Tab leave insert mode on; moving the caret, cutting to the end and
// Esc turn it off.
INSTANTIATE_TEST_SUITE_P(Keys, InsertCaret,
                         ::testing::Values(CaretCase{"AtTheStart", {}, Caret::Underline},
                                           CaretCase{"Ins", {"ab", kLeft, kIns}, Caret::Block},
                                           CaretCase{"InsStaysOnWhileTyping",
                                                     {"ab", kLeft, kIns, "xy", kBackspace, kDel, kTab},
                                                     Caret::Block},
                                           CaretCase{"Left", {"ab", kIns, kLeft}, Caret::Underline},
                                           CaretCase{"Right", {"ab", kLeft, kIns, kRight}, Caret::Underline},
                                           CaretCase{"End", {"ab", kLeft, kIns, kEnd}, Caret::Underline},
                                           CaretCase{"CtrlEnd", {"ab", kLeft, kIns, kCtrlEnd}, Caret::Underline},
                                           CaretCase{"Esc", {"ab", kIns, kEsc}, Caret::Underline}));

TEST(LineEntry, EnterEndsInsertModeForTheNextEntry) {
  TestBattle t;
  // The first entry ends with insert mode on. If it carried over, Z would be pushed in before the
  // "y" and the second entry would be "xZy".
  script(t, {"ab", kIns, kEnter, "xy", kLeft, "Z", kEnter});
  EXPECT_EQ(t.console.readText(""), "ab");
  EXPECT_EQ(t.console.readText(""), "xZ");
}

// A recall with work to do ahead of its first Up: it counts when the work is
// done and what the terminal showed and still held then.
class PreparingRecall : public EntryRecall {
 public:
  explicit PreparingRecall(TestBattle& t) : t_(t) {}
  void begin() override { due_ = true; }
  std::optional<Recalled> at(std::size_t) override { return std::nullopt; }
  bool prepares() const override { return due_; }
  void prepare() override {
    due_ = false;
    ++prepared;
    keysWaitingThen = t_.backend.keys.size();
    rowThen = t_.row(1);
    shownThen = t_.backend.shows;
  }
  int prepared = 0;
  std::size_t keysWaitingThen = 0;
  std::string rowThen;
  int shownThen = 0;

 private:
  TestBattle& t_;
  bool due_ = false;
};

TEST(LineEntry, WorkAheadOfARecallWaitsForAMomentWithNoKeyPending) {
  {
    // Typed ahead: every key is taken as it comes, and the work is not done.
    TestBattle t;
    PreparingRecall recall(t);
    t.type("Ab\r");
    EXPECT_EQ(t.console.readText("Name", &recall), "Ab");
    EXPECT_EQ(recall.prepared, 0);
  }
  {
    // Nothing typed yet: the prompt is shown, the work done once, and the
    // keys that come after are taken as ever.
    TestBattle t;
    PreparingRecall recall(t);
    t.type("Ab\r");
    bool first = true;
    t.backend.quietPoll = [&first] { return std::exchange(first, false); };
    EXPECT_EQ(t.console.readText("Name", &recall), "Ab");
    EXPECT_EQ(recall.prepared, 1);
    EXPECT_EQ(recall.keysWaitingThen, 3u);
    EXPECT_EQ(recall.rowThen, "Name?");
    EXPECT_GT(recall.shownThen, 0);
  }
}

// Two recalls, the latest first, each with its note.
class TwoRecalls : public EntryRecall {
 public:
  void begin() override {}
  std::optional<Recalled> at(std::size_t index) override {
    if (index == 0) return Recalled{"Old Guard", "66 of 100 left"};
    if (index == 1) return Recalled{"Fen Bows", "3 of 5 left"};
    return std::nullopt;
  }
};

// Up and Down step through the recalls, each with its note under the entry;
// Down from the latest brings back what was typed, and a step beyond either
// end is refused. Each case stops after its keys: the screen as they left it.
TEST(LineEntry, UpAndDownStepThroughTheRecallsAndBackToWhatWasTyped) {
  const std::string up = keys::special(keys::kUp), down = keys::special(keys::kDown);
  struct Case {
    std::vector<std::string> keys;
    const char* entry;
    const char* note;
    std::size_t refused;
  };
  const Case cases[] = {
      {{"ab", up}, "Name? Old Guard", "66 of 100 left", 0},
      {{"ab", up, up}, "Name? Fen Bows", "3 of 5 left", 0},
      {{"ab", up, up, up}, "Name? Fen Bows", "3 of 5 left", 1},
      {{"ab", up, up, down}, "Name? Old Guard", "66 of 100 left", 0},
      {{"ab", up, down}, "Name? ab", "", 0},
      {{"ab", down}, "Name? ab", "", 1},
      {{"ab", up, "x"}, "Name? Old Guardx", "", 0},
      {{"ab", up, kBackspace}, "Name? Old Guar", "", 0},
      {{"ab", up, kEsc}, "Name?", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.entry) + " after " + std::to_string(c.keys.size()) + " keys");
    TestBattle t;
    TwoRecalls recall;
    script(t, c.keys);
    EXPECT_THROW(t.console.readText("Name", &recall), KeysExhausted);
    EXPECT_EQ(t.row(1), c.entry);
    EXPECT_EQ(t.row(2), c.note);
    EXPECT_EQ(t.backend.bellTimes.size(), c.refused);
  }
  // Enter takes the entry as it stands, and leaves no note behind.
  TestBattle t;
  TwoRecalls recall;
  script(t, {"ab", up, up, kEnter});
  EXPECT_EQ(t.console.readText("Name", &recall), "Fen Bows");
  EXPECT_EQ(t.row(2), "");
}

TEST(LineEntry, CaretIsTheModelCursorWhileTyping) {
  TestBattle t;
  t.console.writeText("Name side 1 ->");
  script(t, {"abcd", kLeft, kLeft});
  EXPECT_THROW(t.console.readText(""), KeysExhausted);
  // "Name side 1 ->? " is 16 columns; the caret stands on the "c".
  EXPECT_EQ(t.backend.caretRow, 1);
  // Two Lefts from behind "abcd" put the caret on the third character, so column 19.
  EXPECT_EQ(t.backend.caretColumn, 16 + 3);
}

// Tab writes blanks up to the next column that is a multiple of 8, strictly
// after the caret's column; the entry starts in column 3 after "? ".
struct TabCase {
  std::string before;  // typed before the Tab
  int blanks;
};

void PrintTo(const TabCase& c, std::ostream* os) { *os << "Tab after " << c.before.size(); }

class TabStops : public ::testing::TestWithParam<TabCase> {};

TEST_P(TabStops, ReachTheNextMultipleOf8) {
  const TabCase& c = GetParam();
  TestBattle t;
  script(t, {c.before, kTab, "x", kEnter});
  t.console.readText("");
  std::string seen = t.row(1);
  // row() drops trailing blanks, so row 1 is padded back to 80 columns before row 2 is joined on.
  // Otherwise a gap that crosses the row end would come out too short.
  seen.resize(80, ' ');
  seen += t.row(2);
  seen.erase(seen.find_last_not_of(' ') + 1);
  EXPECT_EQ(seen, "? " + c.before + std::string(c.blanks, ' ') + "x");
  // Counted from zero, with 2 for the "? " mark. For 77 letters: 2 + 77 + 8 = 87, which is row 2,
  // column 8.
  int xOffset = 2 + static_cast<int>(c.before.size()) + c.blanks;  // from row 1 column 1
  EXPECT_EQ((xOffset % 80 + 1) % 8, 0);
  EXPECT_EQ(t.console.screen().at(xOffset / 80 + 1, xOffset % 80 + 1), 'x');
}

INSTANTIATE_TEST_SUITE_P(Columns, TabStops,
                         ::testing::Values(TabCase{"", 5},                    // column 3 to 8
                                           TabCase{"abcd", 1},                // column 7 to 8
                                           TabCase{"abcde", 8},               // column 8 to 16
                                           TabCase{"abcdef", 7},              // column 9 to 16
                                           TabCase{std::string(76, 'a'), 1},  // column 79 to 80
                                           TabCase{std::string(77, 'a'), 8},  // column 80 of row 1 to column 8 of row 2
                                           TabCase{std::string(78, 'a'), 7},  // column 1 of row 2 to 8
                                           TabCase{std::string(84, 'a'), 1}));  // column 7 of row 2 to 8

TEST(LineEntry, TabInInsertModePushesTheRestRight) {
  TestBattle t;
  // Two Lefts put the caret on the X in column 5, so three blanks go in and the X lands on column
  // 8.
  script(t, {"abXY", kLeft, kLeft, kIns, kTab, kEnter});
  EXPECT_EQ(t.console.readText(""), "ab   XY");  // column 5 to 8
}

// "Number? " puts the entry's first character in column 9, so a Tab from 247
// characters would make 255 and one from 246 makes 247.
TEST(LineEntry, TabIsRefusedWhenTheEntryWouldReach255) {
  TestBattle t;
  // The caret stands 8 + 247 = 255 cells on, in column 16 of its row. That is itself a stop, so
  // the Tab needs 8 blanks and would reach 255. One character fewer puts it in column 15, where a
  // single blank is enough.
  script(t, {std::string(247, 'a'), kTab, kEnter});
  EXPECT_EQ(t.console.readText("Number"), std::string(247, 'a'));
  EXPECT_EQ(t.backend.bellTimes.size(), 1u);

  TestBattle u;
  script(u, {std::string(246, 'a'), kTab, "b", kEnter});
  EXPECT_EQ(u.console.readText("Number"), std::string(246, 'a') + " b");
  EXPECT_TRUE(u.backend.bellTimes.empty());
}

TEST(LineEntry, The256thCharacterIsRefusedInEitherMode) {
  TestBattle t;
  // 255 characters, the most that can be typed; a Tab, by contrast, is already refused when it
  // would make 255.
  std::string full(254, 'a');
  full += 'z';
  // Three refusals: "y" at the end, "y" in insert mode, and the Tab. Each rings once and leaves
  // the entry as it was.
  script(t, {full, "y", kLeft, kIns, "y", kEnd, kTab, kEnter});
  EXPECT_EQ(t.console.readText(""), full);
  EXPECT_EQ(t.backend.bellTimes.size(), 3u);
  // Overwriting inside a full entry is still allowed.
  TestBattle u;
  // Replaces the final "z", so the length stays at 255.
  script(u, {full, kLeft, "y", kEnter});
  EXPECT_EQ(u.console.readText(""), std::string(254, 'a') + "y");
  EXPECT_TRUE(u.backend.bellTimes.empty());
}

// Keys without an effect in the entry give the reject sound and change nothing.
class RefusedKey : public ::testing::TestWithParam<std::string> {};

TEST_P(RefusedKey, GivesTheRejectSound) {
  TestBattle t;
  t.type("ab");
  t.press(GetParam());
  // The "c" lands right behind "ab", which shows that the refused key did not move the caret
  // either.
  t.type("c\r");
  EXPECT_EQ(t.console.readText(""), "abc");
  EXPECT_EQ(t.row(1), "? abc");
  EXPECT_EQ(t.backend.bellTimes.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Special, RefusedKey,
                         ::testing::Values(keys::special(keys::kUp), keys::special(keys::kDown),
                                           keys::special(keys::kHome), keys::special(keys::kCtrlHome),
                                           keys::special(keys::kCtrlLeft), keys::special(keys::kCtrlRight),
                                           keys::special(keys::kF1), keys::special(keys::kF10),
                                           keys::special(keys::kPageUp), keys::special(keys::kF12),
                                           keys::special(keys::kPageDown), keys::special(keys::kOther)));

// A raw line feed and 0x7f are refused here, although the key decoder turns both into other keys.
// The last three values are negative where char is signed, so a range check on plain char could
// mistake them for something else.
INSTANTIATE_TEST_SUITE_P(Control, RefusedKey,
                         ::testing::Values(std::string(1, '\x01'), std::string(1, '\n'), std::string(1, '\x07'),
                                           std::string(1, '\x1f'), std::string(1, '\x7f'), std::string(1, '\x80'),
                                           std::string(1, '\x9b'), std::string(1, '\xff')));

TEST(LineEntry, WrapsPastTheLastColumnAndEditsAcrossRows) {
  TestBattle t;
  std::string entry(100, 'a');
  // 22 characters stand on row 2; 30 Lefts bring the caret back onto row 1.
  t.type(entry);
  // 100 - 30 = 70, so Z replaces the character at index 70, in column 73 of row 1.
  for (int i = 0; i < 30; ++i) t.press(kLeft);
  t.type("Z\r");
  entry[70] = 'Z';
  EXPECT_EQ(t.console.readText(""), entry);
  EXPECT_EQ(t.row(1), "? " + entry.substr(0, 78));
  EXPECT_EQ(t.row(2), entry.substr(78));
  // Enter is pressed with the caret on row 1, yet the cursor must land below the whole entry, not
  // below the caret.
  EXPECT_EQ(t.console.screen().row(), 3);
  EXPECT_EQ(t.console.screen().column(), 1);
}

TEST(LineEntry, EntryEndingInTheLastColumnLeavesNoEmptyRow) {
  TestBattle t;
  // The mark and 78 characters fill exactly 80 columns, so the wrap has already moved to row 2 and
  // Enter must not move down again.
  t.type(std::string(78, 'a') + "\r");
  t.console.readText("");
  t.console.writeLine("next");
  EXPECT_EQ(t.row(1), "? " + std::string(78, 'a'));
  EXPECT_EQ(t.row(2), "next");
}

TEST(LineEntry, EmptyEntryAfterAMarkInTheLastColumnLeavesNoEmptyRow) {
  TestBattle t;
  // The "?" takes column 79 and its blank column 80, so the row is full before anything is typed.
  t.console.writeText(std::string(78, '-'));
  t.type("\r");
  t.console.readText("");
  t.console.writeLine("next");
  EXPECT_EQ(t.row(1), std::string(78, '-') + "?");
  EXPECT_EQ(t.row(2), "next");
}

// An entry typed on row 24 scrolls the screen; the entry's start moves up
// with it, so editing and Enter still find their places.
class ScrollingEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    t.console.writeLine("top");
    // The next entry starts on the bottom row; "top" on row 1 shows whether the screen has
    // scrolled.
    t.console.moveCursor(24, 1);
  }
  TestBattle t;
};

TEST_F(ScrollingEntry, EditsAfterTheScroll) {
  std::string entry(100, 'b');
  t.type(entry);
  for (int i = 0; i < 30; ++i) t.press(kLeft);
  t.type("Z\r");
  entry[70] = 'Z';
  EXPECT_EQ(t.console.readText(""), entry);
  // Scrolled once by the wrap and once by Enter below row 24.
  EXPECT_EQ(t.row(1), "");
  // The entry began on row 24 and moved up once for the wrap and once for Enter.
  EXPECT_EQ(t.row(22), "? " + entry.substr(0, 78));
  EXPECT_EQ(t.row(23), entry.substr(78));
  EXPECT_EQ(t.row(24), "");
  EXPECT_EQ(t.console.screen().row(), 24);
  EXPECT_EQ(t.console.screen().column(), 1);
}

TEST_F(ScrollingEntry, EscReturnsToTheScrolledStart) {
  t.type(std::string(100, 'b'));
  t.press(kEsc);
  t.type("c\r");
  EXPECT_EQ(t.console.readText(""), "c");
  // The wrap scrolled once, moving the start to row 23. Esc clears both rows and returns there,
  // and Enter then goes to row 24 without another scroll.
  EXPECT_EQ(t.row(23), "? c");
  EXPECT_EQ(t.row(24), "");
  EXPECT_EQ(t.console.screen().row(), 24);
}

TEST_F(ScrollingEntry, FillingRow24ScrollsOnceOnly) {
  t.type(std::string(78, 'b') + "\r");
  t.console.readText("");
  EXPECT_EQ(t.row(1), "");  // "top" went with the one scroll
  EXPECT_EQ(t.row(23), "? " + std::string(78, 'b'));
  EXPECT_EQ(t.row(24), "");
  EXPECT_EQ(t.console.screen().row(), 24);
}

TEST_F(ScrollingEntry, InsertPushingIntoTheLastCellScrolls) {
  // Fills up to column 79. Inserting Z before the last "b" pushes that "b" into column 80 of row
  // 24, which scrolls although the caret itself is not in the last cell.
  t.type(std::string(77, 'b'));
  t.press(kLeft);
  t.press(kIns);
  t.type("Z\r");
  std::string entry = std::string(76, 'b') + "Zb";
  EXPECT_EQ(t.console.readText(""), entry);
  EXPECT_EQ(t.row(23), "? " + entry);
  EXPECT_EQ(t.console.screen().row(), 24);
}

TEST(LineEntry, RefusedNameAsksAgainWithOnlyTheMark) {
  TestBattle t;
  // Written as plain text and not handed to readText, so it is not repeated when the entry is
  // refused. With readNumber(prompt), in the next test, it is.
  t.console.writeText("Name side 1               ->");
  t.type("Smith, J\r  Smith  \r");
  // The comma makes the first entry invalid. The second is returned without its outer blanks,
  // though the screen keeps the leading ones as typed.
  EXPECT_EQ(t.console.readText(""), "Smith");
  EXPECT_EQ(t.row(1), "Name side 1               ->? Smith, J");
  EXPECT_EQ(t.row(2), "?Redo from start");
  EXPECT_EQ(t.row(3), "?   Smith");
  EXPECT_EQ(t.row(4), "");
  EXPECT_EQ(t.console.screen().row(), 4);
}

TEST(LineEntry, RefusedSizeAsksAgainWithThePrompt) {
  TestBattle t;
  const std::string prompt = "Enter size of force       ->";
  // Three tries: the comma is refused, 1E40 is too large and gets an extra "Overflow" line, and
  // the blank inside "1 000" is ignored, giving 1000.
  t.type("1,000\r1E40\r1 000\r");
  EXPECT_EQ(t.console.readNumber(prompt), 1000);
  EXPECT_EQ(t.row(1), prompt + "? 1,000");
  EXPECT_EQ(t.row(2), "?Redo from start");
  EXPECT_EQ(t.row(3), prompt + "? 1E40");
  EXPECT_EQ(t.row(4), "Overflow");
  EXPECT_EQ(t.row(5), "?Redo from start");
  EXPECT_EQ(t.row(6), prompt + "? 1 000");
  EXPECT_EQ(t.console.screen().row(), 7);
}

TEST(LineEntry, CtrlCWritesBreakBelowTheEntry) {
  TestBattle t;
  t.type(std::string(90, 'a'));
  for (int i = 0; i < 20; ++i) t.press(kLeft);  // caret back on row 1
  t.press(kCtrlC);
  // Stays unread. If Ctrl-C were passed over, these keys would complete the entry and readText
  // would return instead of throwing.
  t.type("never read\r");
  EXPECT_THROW(t.console.readText(""), BreakRequest);
  EXPECT_EQ(t.row(2), std::string(12, 'a'));
  // The entry covers rows 1 and 2, so the message goes on row 3 even though the caret was back on
  // row 1.
  EXPECT_EQ(t.row(3), "*Break*");
  EXPECT_EQ(t.console.screen().row(), 4);
  EXPECT_EQ(t.console.screen().column(), 1);
}

TEST(LineEntry, CtrlCTypedAheadOfARefusedEntryStillBreaks) {
  TestBattle t;
  // Ctrl-C is already waiting when "12abc" is refused. It must survive the refusal and break the
  // second request, whose mark is therefore on row 3.
  t.type("12abc\r\x03");
  EXPECT_THROW(t.console.readNumber("Size"), BreakRequest);
  EXPECT_EQ(t.row(1), "Size? 12abc");
  EXPECT_EQ(t.row(2), "?Redo from start");
  EXPECT_EQ(t.row(3), "Size?");
  EXPECT_EQ(t.row(4), "*Break*");
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

// On a 40-column screen the entry wraps after column 40 and Tab counts the
// same screen columns.
TEST(LineEntry, FortyColumnScreenWrapsAndTabsAtItsWidth) {
  testing::TestBattle t(40);
  // Column 40 is itself a stop, so the Tab writes eight blanks: one in column 40 and seven on row
  // 2.
  t.type(std::string(37, 'a') + "\t" + "b\r");  // column 40 to column 8 of row 2
  EXPECT_EQ(t.console.readText(""), std::string(37, 'a') + std::string(8, ' ') + "b");
  // The blank in column 40 does not show, as row() leaves out trailing blanks.
  EXPECT_EQ(t.row(1), "? " + std::string(37, 'a'));
  EXPECT_EQ(t.row(2), std::string(7, ' ') + "b");
  EXPECT_EQ(t.console.screen().row(), 3);
}

}  // namespace
}  // namespace tarnwick
