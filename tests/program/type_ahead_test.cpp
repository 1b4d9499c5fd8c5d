// Type-ahead on the in-memory terminal: two battles of 150 exchanges in all,
// more than 10,000 keys, given to the program once all at once (every key
// waiting before the title is shown) and once a step at a time (each step's
// keys only when the program waits with the screen that step leads to).
// Both runs must end on the same screen, caret and printed record: what a key
// does may not depend on how far the program has fallen behind. The keys are
// those of tests/e2e/test_typeahead.sh, which sends them all at once to the
// real program through a terminal and checks the record's figures.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "battle/battle.h"
#include "battle/battle_driver.h"
#include "support/fake_terminal.h"
#include "terminal/keys.h"

namespace tarnwick {
namespace {

constexpr const char* kExchangeQuestion = "Is the attack D)istant or C)lose?";
constexpr const char* kResults = "Strike any key for results...";
constexpr const char* kEndQuestion = "Strike [E] to end, any other to continue.";
constexpr const char* kOrderQuestion = "Is the unit C)lose or O)pen order?";
constexpr const char* kShieldQuestion = "Is the unit shielded? (Y/N)";
constexpr const char* kArmourQuestion = "Is the unit U)namored, in M)ail armor or P)late armor.";
constexpr int kBattle1Size = 40;   // ends in a defeat at exchange 40
constexpr int kBattle2Size = 120;  // still going after exchange 110
constexpr int kBattle2Exchanges = 110;

std::string special(unsigned char code) { return keys::special(code); }

// The keys, in steps: each step's keys and the last screen row that is not
// blank once the program has taken them.
struct KeyScript {
  struct Step {
    std::vector<std::string> keys;
    std::string leadsTo;
  };
  std::vector<Step> steps;
  std::vector<std::string> current;
  size_t keyCount = 0;
  size_t padAt = 0;

  void key(std::string k) {
    current.push_back(std::move(k));
    ++keyCount;
  }
  void text(std::string_view s) {
    for (char c : s) key(std::string(1, c));
  }
  void repeat(const std::string& k, int n) {
    for (int i = 0; i < n; ++i) key(k);
  }
  void endStep(std::string leadsTo) {
    steps.push_back({std::move(current), std::move(leadsTo)});
    current.clear();
  }
  // Keys that no single-key question of these battles accepts: letters and
  // digits of no answer, keys without a character (a character of several
  // bytes decodes as one of them), controls (Ctrl-C among them).
  void pad(int n) {
    static const std::vector<std::string> ignored = {"x",
                                                     "q",
                                                     "7",
                                                     "z",
                                                     "0",
                                                     "k",
                                                     "!",
                                                     special(keys::kUp),
                                                     special(keys::kF1),
                                                     special(keys::kPageDown),
                                                     special(keys::kOther),
                                                     special(keys::kOther),
                                                     "\x01",
                                                     "\x03",
                                                     "\t",
                                                     "\b",
                                                     special(keys::kOther),
                                                     "-",
                                                     " ",
                                                     "?"};
    for (int i = 0; i < n; ++i) key(ignored[padAt++ % ignored.size()]);
  }

  void setUp(const std::string& size) {
    key("z");
    endStep("Do you want a printed record?");
    pad(12);
    text("y");
    endStep("Name side 1               ->?");
    // A long false start rubbed out, then "Northmen" edited to "North-men!".
    for (int i = 0; i < 5; ++i) text("Typed in haste and rubbed out again ");
    repeat("\b", 180);
    // A wrong name erased with Esc, the right one typed after it.
    text("Norsemen");
    key(std::string(1, keys::kEscape));
    text("Northmen");
    repeat(special(keys::kLeft), 3);
    key(special(keys::kInsert));
    text("-");
    key(special(keys::kEnd));
    text("!");
    key("\r");
    endStep("Enter size of force       ->?");
    text("77");
    repeat("\b", 2);
    text("1");
    key("\r");
    endStep("Enter type [C)avalry, I)nfantry, W)agons]");
    pad(10), text("i"), endStep(kOrderQuestion);
    pad(10), text("c"), endStep(kShieldQuestion);
    pad(10), text("y"), endStep(kArmourQuestion);
    pad(10), text("p"), endStep("Name side 2               ->?");
    // "Soutxhmen" with the x taken out again.
    text("Soutxhmen");
    repeat(special(keys::kLeft), 5);
    key(special(keys::kDelete));
    key("\r");
    endStep("Enter size of force       ->?");
    text(size);
    key("\r");
    endStep("Enter type [C)avalry, I)nfantry, W)agons]");
    pad(10), text("W"), endStep(kOrderQuestion);
    pad(10), text("C"), endStep(kShieldQuestion);
    pad(10), text("Y"), endStep(kArmourQuestion);
    pad(10), text("U"), endStep(kExchangeQuestion);
  }

  // Exchange n: every third one close, the others distant, side 1 attacking.
  enum class Last { No, Defeat, End };
  void exchange(int n, Last last) {
    bool odd = n % 2 != 0;
    if (n % 3 == 0) {
      pad(12), text("c"), endStep("Long spear ->");
      pad(12), text("1"), endStep("Charge ->");
      pad(12), text("1"), endStep("With general ->");
      pad(12), text(odd ? "1" : "n"), endStep("Attacking rear ->");
      pad(12), text(odd ? "N" : "1"), endStep(kResults);
    } else {
      pad(14), text(odd ? "d" : "D"), endStep("Attacker is [1 or 2]");
      pad(14), text("1"), endStep("Is attack U)p to effective range, or B)etween effective and maximum?");
      pad(14), text(odd ? "u" : "U"), endStep("Are attackers using favored weapon? (Y/N)");
      pad(14), text(odd ? "y" : "Y"), endStep(kResults);
    }
    // Any key gives the results; a key without a character too.
    if (n % 4 == 0)
      key(special(keys::kUp));
    else
      text("x");
    switch (last) {
      case Last::Defeat:
        endStep("Strike any key to continue...");
        text("q");
        endStep(std::string(12, ' ') + "Strike any key to begin");
        break;
      case Last::End: endStep(kEndQuestion); break;
      case Last::No:
        endStep(kEndQuestion);
        if (n % 5 == 0)
          key(special(keys::kF1));
        else
          text(" ");
        endStep(kExchangeQuestion);
        break;
    }
  }

  static KeyScript twoBattles() {
    KeyScript s;
    s.setUp(std::to_string(kBattle1Size));
    for (int n = 1; n <= kBattle1Size; ++n) s.exchange(n, n == kBattle1Size ? Last::Defeat : Last::No);
    s.setUp("1 20");  // the blank is ignored: 120
    for (int n = 1; n <= kBattle2Exchanges; ++n) s.exchange(n, n == kBattle2Exchanges ? Last::End : Last::No);
    return s;
  }
};

// The rows of the screen, trailing blanks removed.
std::vector<std::string> rowsOf(const Console& console) {
  std::vector<std::string> rows;
  for (int r = 1; r <= Screen::kRows; ++r) rows.push_back(console.screen().rowText(r));
  return rows;
}

// The last row of the screen that is not blank, as a terminal shows it.
std::string lastLine(const Console& console) {
  std::vector<std::string> rows = rowsOf(console);
  for (auto r = rows.rbegin(); r != rows.rend(); ++r)
    if (!r->empty()) return *r;
  return "";
}

// At once: every key is waiting before the program starts. Paced: a step's
// keys are handed out only when the program waits with none left and the
// screen shows what the step before leads to (the title, for the first).
class ScriptBackend : public testing::FakeBackend {
 public:
  ScriptBackend(testing::FakeClock* clock, const KeyScript& script, bool paced)
      : FakeBackend(clock), script_(script), paced_(paced) {
    if (paced_) return;
    for (const KeyScript::Step& step : script_.steps)
      for (const std::string& k : step.keys) keys.push_back(k);
  }
  const Console* console = nullptr;
  // Paced: whether the title came, and how many steps led to their screens
  // before the run ended.
  bool titleShown = false;
  size_t stepsLed = 0;
  std::string screenInstead;  // the last row shown where a step's screen did not come

  std::string waitKey() override {
    if (paced_ && keys.empty() && !stopped_) {
      bool led = next_ == 0 ? shows("Tarnwick") : lastLine(*console) == script_.steps[next_ - 1].leadsTo;
      if (!led) {
        stopped_ = true;
        screenInstead = lastLine(*console);
      } else {
        titleShown = true;
        stepsLed = next_;
        if (next_ < script_.steps.size()) {
          for (const std::string& k : script_.steps[next_].keys) keys.push_back(k);
          ++next_;
        } else {
          stopped_ = true;
        }
      }
    }
    return FakeBackend::waitKey();
  }

 private:
  bool shows(const std::string& text) const {
    for (const std::string& row : rowsOf(*console))
      if (row.find(text) != std::string::npos) return true;
    return false;
  }
  const KeyScript& script_;
  bool paced_;
  bool stopped_ = false;
  size_t next_ = 0;
};

// The program's whole run on in-memory devices, its record in a buffer.
struct ScriptRun {
  ScriptRun(const KeyScript& script, bool paced)
      : backend(&clock, script, paced), console(backend, clock, 80),
        printer(device), battle{state, console, printer, random, clock, nullptr} {
    backend.console = &console;
  }
  // Runs the driver until the keys run out, which they do at the last end
  // question, and keeps the screen it leaves.
  void run() {
    EXPECT_THROW(startBattle(battle), testing::KeysExhausted);
    rows = rowsOf(console);
  }

  BattleState state;
  testing::FakeClock clock;
  ScriptBackend backend;
  Console console;
  testing::BufferPrinterDevice device;
  Printer printer;
  RandomGenerator random;
  Battle battle;
  std::vector<std::string> rows;
};

std::string summaryRow(const std::string& left, const std::string& right) {
  std::string row = left;
  row.resize(39, ' ');
  return row + right;
}

TEST(TypeAhead, KeysAllAtOnceDoWhatTheSameKeysDoOneStepAtATime) {
  const KeyScript script = KeyScript::twoBattles();
  ASSERT_GE(script.keyCount, 10000u);

  ScriptRun bulk(script, false);
  bulk.run();
  EXPECT_TRUE(bulk.backend.keys.empty()) << bulk.backend.keys.size() << " keys were left untaken";

  ScriptRun paced(script, true);
  paced.run();
  size_t led = paced.backend.stepsLed;
  EXPECT_TRUE(paced.backend.titleShown) << "the title did not come, the screen showed '" << paced.backend.screenInstead
                                        << "'";
  EXPECT_EQ(led, script.steps.size()) << "step " << led << " did not lead to '"
                                      << (led < script.steps.size() ? script.steps[led].leadsTo : "") << "' but to '"
                                      << paced.backend.screenInstead << "'";

  EXPECT_EQ(bulk.rows, paced.rows) << "the final screens differ";
  EXPECT_EQ(bulk.backend.lastCaret, paced.backend.lastCaret);
  EXPECT_EQ(bulk.backend.caretRow, paced.backend.caretRow);
  EXPECT_EQ(bulk.backend.caretColumn, paced.backend.caretColumn);
  EXPECT_EQ(bulk.device.bytes, paced.device.bytes) << "the records differ";

  // The figures the battles are built to give, at the last summary.
  for (const ScriptRun* r : {&bulk, &paced}) {
    ASSERT_EQ(r->rows.size(), static_cast<size_t>(Screen::kRows));
    EXPECT_EQ(r->rows[0].find("Summary of Melee 110"), 0u) << r->rows[0];
    EXPECT_EQ(r->rows[6],
              summaryRow("Strength: 1", "Strength: " + std::to_string(kBattle2Size - kBattle2Exchanges + 1)));
    EXPECT_EQ(r->rows[9], summaryRow("Remaining: 1", "Remaining: " + std::to_string(kBattle2Size - kBattle2Exchanges)));
    EXPECT_EQ(r->rows[14], kEndQuestion);
  }
  // The names as edited, in the record's headings.
  EXPECT_NE(bulk.device.bytes.find("Side 1:North-men!"), std::string::npos);
  EXPECT_NE(bulk.device.bytes.find("Side 2:Southmen"), std::string::npos);
}

}  // namespace
}  // namespace tarnwick
