// The outlook changes nothing: view sessions put into random key streams at
// the exchange loop's questions leave the state (floats to the bit), the
// generator, the screen, the caret and the record as they would have been
// without them; undo, redo and resume see through them; a replayed session
// computes nothing; Ctrl-O is refused outside the exchange loop.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "battle/question.h"
#include "journal/journal_reader.h"
#include "journal/journal_writer.h"
#include "outlook/outlook_session.h"
#include "program/undoable_battle.h"
#include "replay/journaled_clock.h"
#include "replay/journaled_printer.h"
#include "replay/journaled_terminal.h"
#include "replay/undoable_terminal.h"
#include "support/fake_terminal.h"
#include "support/program_run.h"
#include "support/random_battle.h"
#include "terminal/command_keys.h"
#include "terminal/keys.h"

namespace tarnwick {
namespace {

using testing::dump;
using testing::join;
using testing::Keys;
using testing::randomKeys;
using testing::slice;
using Outcome = testing::ProgramOutcome;

const std::string kOpen(1, '\x0f');
const std::string kUndo(1, keys::kCtrlZ);
const std::string kRedo(1, keys::kCtrlY);
const std::string kEsc(1, keys::kEscape);

// Figures that cost nothing, with a count of what was asked for, and runs
// that take `steps` steps.
class CountingArithmetic : public OutlookArithmetic {
 public:
  class Runs : public OutlookRuns {
   public:
    Runs(CountingArithmetic& owner, int steps) : owner_(owner), left_(steps) {}
    bool step(int) override {
      ++owner_.steps;
      if (left_ > 0) --left_;
      return done();
    }
    bool done() const override { return left_ == 0; }
    ContinuationFigures figures() const override {
      ContinuationFigures f;
      f.runsWanted = 10;
      f.runsDone = done() ? 10 : 5;
      return f;
    }

   private:
    CountingArithmetic& owner_;
    int left_;
  };

  CasualtyLaw nextExchange(const BattleState& start, const ExchangeAnswers& answers) override {
    ++laws;
    lastStart = dump(start);
    lastAnswers = answers;
    CasualtyLaw law;
    law.kind = answers.kind;
    for (int s = 1; s <= 2; ++s) {
      for (int v = 0; v < values; ++v)
        law.sides[s].points.push_back({static_cast<float>(v), 100.0f - static_cast<float>(v), 1.0 / values});
      law.sides[s].mean = (values - 1) / 2.0;
    }
    return law;
  }
  std::unique_ptr<OutlookRuns> heading(const ContinuationInputs& inputs) override {
    ++headings;
    lastInputs = inputs;
    return std::make_unique<Runs>(*this, stepsPerRun);
  }
  BattleLuck luck(const std::vector<FoughtExchange>& fought) override {
    ++lucks;
    BattleLuck l;
    l.exchanges.resize(fought.size());
    return l;
  }

  int laws = 0, headings = 0, lucks = 0, steps = 0;
  int values = 5;
  int stepsPerRun = 2;
  std::string lastStart;
  ExchangeAnswers lastAnswers;
  ContinuationInputs lastInputs;
};

// Records where Ctrl-O was pressed, and what place the question said it was.
class ProbeOutlook : public Outlook {
 public:
  void open(const Battle&, QuestionPlace where) override { places.push_back(where); }
  std::vector<QuestionPlace> places;
};

// The whole program as main puts it together, the outlook included (with
// figures that cost nothing), on in-memory devices.
struct ProgramRun : testing::ProgramRun {
  explicit ProgramRun(const Keys& keys, size_t readingsBefore = 0) : testing::ProgramRun(keys, true, readingsBefore) {}

  // `probe` in place of the outlook, to see where it is opened.
  Outcome play(JournalWriter* writer = nullptr, const JournalContents* resumed = nullptr, Outlook* probe = nullptr) {
    std::optional<OutlookSession> view;
    const Outcome o = testing::ProgramRun::play(writer, resumed, [&](Console& console) -> Outlook* {
      if (probe != nullptr) return probe;
      view.emplace(console, arithmetic);
      return &*view;
    });
    rejects = o.rejects;
    return o;
  }

  CountingArithmetic arithmetic;
  size_t rejects = 0;
};

Outcome play(const Keys& keys) { return ProgramRun(keys).play(); }

// Where Ctrl-O pressed after the first `at` keys opens the view.
bool opensAt(const Keys& keys, size_t at) {
  ProbeOutlook probe;
  ProgramRun(join({slice(keys, 0, at), {kOpen}})).play(nullptr, nullptr, &probe);
  return !probe.places.empty();
}

// A view session: Ctrl-O, keys that vary every setting (answers asked again
// included), and a key that closes it.
Keys session(std::mt19937& rng) {
  const Keys settings = {"d", "C", "t", "+", "-", "+", "s", "R", "h", "L", "l", "x", "q", "\r"};
  // No Esc among them: once every answer is in, it would close the view.
  const Keys answers = {"1", "2", "u", "b", "y", "n", "N", "B", "z"};
  Keys out = {kOpen};
  bool asking = false;
  const int n = std::uniform_int_distribution<int>(0, 12)(rng);
  for (int i = 0; i < n; ++i) {
    int p = std::uniform_int_distribution<int>(0, 9)(rng);
    if (p < 2 && !asking) {
      out.push_back(p == 0 ? "a" : "M");
      asking = true;
    } else if (asking) {
      out.push_back(answers[std::uniform_int_distribution<size_t>(0, answers.size() - 1)(rng)]);
    } else {
      const std::string& k = settings[std::uniform_int_distribution<size_t>(0, settings.size() - 2)(rng)];
      out.push_back(k);
    }
  }
  // Ctrl-O closes it whatever is in hand; Esc and Enter only when no answer is being asked again.
  out.push_back(asking ? kOpen : Keys{kEsc, "\r", kOpen}[std::uniform_int_distribution<size_t>(0, 2)(rng)]);
  return out;
}

// The points of a stream at which the view opens, a few of them.
std::vector<size_t> viewPoints(const Keys& keys, std::mt19937& rng, int wanted) {
  std::vector<size_t> points;
  for (int tries = 0; tries < 40 && static_cast<int>(points.size()) < wanted; ++tries) {
    size_t at = std::uniform_int_distribution<size_t>(0, keys.size())(rng);
    if (opensAt(keys, at)) points.push_back(at);
  }
  std::sort(points.begin(), points.end());
  return points;
}

Keys withSessions(const Keys& keys, const std::vector<size_t>& points, std::mt19937& rng) {
  Keys out;
  size_t from = 0;
  for (size_t at : points) {
    out = join({out, slice(keys, from, at), session(rng)});
    from = at;
  }
  return join({out, slice(keys, from, keys.size())});
}

TEST(OutlookIsolation, ViewSessionsInRandomStreamsChangeNothing) {
  size_t sessions = 0, computed = 0;
  for (unsigned seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE("stream " + std::to_string(seed));
    Keys keys = randomKeys(seed, 300);
    std::mt19937 rng(seed * 7919);
    std::vector<size_t> points = viewPoints(keys, rng, 4);
    sessions += points.size();
    Outcome without = play(keys);
    ProgramRun run(withSessions(keys, points, rng));
    EXPECT_EQ(run.play(), without);
    computed += static_cast<size_t>(run.arithmetic.laws);
  }
  EXPECT_GT(sessions, 60u) << "the streams must reach the exchange loop";
  EXPECT_GE(computed, sessions) << "each live session shows the next exchange";
}

// Ctrl-Z and Ctrl-Y in the view act as at the question beneath, and the view
// keys are no answers to take back, nor do they end what could be given back.
TEST(OutlookIsolation, UndoAndRedoSeeThroughTheView) {
  size_t checked = 0;
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE("stream " + std::to_string(seed));
    Keys keys = randomKeys(seed, 300);
    std::mt19937 rng(seed * 104729);
    for (size_t at : viewPoints(keys, rng, 3)) {
      SCOPED_TRACE("at key " + std::to_string(at));
      Keys before = slice(keys, 0, at), after = slice(keys, at, keys.size());
      Keys open = {kOpen, "d", "+", "s"};
      EXPECT_EQ(play(join({before, open, {kUndo}, after})), play(join({before, {kUndo}, after})));
      EXPECT_EQ(play(join({before, session(rng), {kUndo}, after})), play(join({before, {kUndo}, after})));
      // Where the answer taken back was asked in the exchange loop too.
      Keys undone = join({before, {kUndo}});
      if (!opensAt(undone, undone.size())) continue;
      EXPECT_EQ(play(join({undone, open, {kRedo}, after})), play(join({before, after})));
      EXPECT_EQ(play(join({undone, session(rng), {kRedo}, after})), play(join({before, after})));
      ++checked;
    }
  }
  EXPECT_GT(checked, 15u);
}

class OutlookJournal : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tarnwick-outlook-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  const JournalOptions options_{80, std::nullopt, false, "the record"};
  std::string folder_;
};

// Cut off anywhere, a view open included, a journal with view sessions
// resumes to the same battle, and its sessions are followed, not computed.
TEST_F(OutlookJournal, AJournalWithViewSessionsResumesToTheSameBattleComputingNothing) {
  size_t checked = 0, openAtCut = 0, sessionsJournaled = 0;
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE("stream " + std::to_string(seed));
    Keys keys = randomKeys(seed, 300);
    std::mt19937 rng(seed * 31);
    Keys full = withSessions(keys, viewPoints(keys, rng, 3), rng);
    Outcome whole = play(full);
    size_t cutAt = std::uniform_int_distribution<size_t>(1, full.size())(rng);
    // Every other cut falls inside a session.
    if (seed % 2 == 0) {
      for (size_t i = cutAt; i < full.size(); ++i)
        if (full[i] == kOpen) {
          cutAt = i + 1;
          break;
        }
    }
    std::string path;
    Outcome cut;
    ProgramRun first(slice(full, 0, cutAt));
    {
      std::unique_ptr<JournalWriter> writer = JournalWriter::create(folder_, "test", options_);
      path = writer->path();
      cut = first.play(writer.get());
    }
    if (cut.ended) continue;
    JournalContents journal = std::get<JournalContents>(readJournal(path, "test"));
    sessionsJournaled += static_cast<size_t>(
        std::count(journal.keys.begin(), journal.keys.end(), keys::special(keys::kOutlook)));
    const JournalContents again = journal;
    ProgramRun next(slice(full, cutAt, full.size()), journal.times.size());
    next.device.bytes = cut.record;
    std::unique_ptr<JournalWriter> writer = JournalWriter::reopen(journal);
    EXPECT_EQ(next.play(writer.get(), &journal), whole);
    // Only what was live after the cut was computed: never more than the
    // first run computed for all the sessions it saw.
    ProgramRun replayOnly({}, journal.times.size());
    replayOnly.device.bytes = cut.record;
    replayOnly.play(nullptr, &again);
    const bool viewOpen = replayOnly.arithmetic.laws > 0;
    openAtCut += viewOpen;
    EXPECT_LE(replayOnly.arithmetic.laws, 1) << "a replayed session computes nothing; only one left open is shown";
    ++checked;
  }
  EXPECT_GT(checked, 10u);
  EXPECT_GT(openAtCut, 2u) << "some cuts fell with the view open";
  EXPECT_GT(sessionsJournaled, 20u) << "Ctrl-O journaled as the view's command";
}

// A journal written before Ctrl-O meant anything holds it as a key: it
// replays as that key, an answer to "any key", and opens nothing.
TEST_F(OutlookJournal, ACtrlOJournaledAsAKeyStaysAKey) {
  const Keys setUp = {" ", "n", "A",  "\r", "1", "0", "0",  "\r", "c", "c", "y",
                      "m", "B", "\r", "1",  "2", "0", "\r", "i",  "c", "y", "m"};
  std::unique_ptr<JournalWriter> writer = JournalWriter::create(folder_, "test", options_);
  for (const std::string& k : join({setUp, {"d", "2", "u", "y", kOpen}})) writer->key(k);
  std::string path = writer->path();
  writer.reset();
  JournalContents journal = std::get<JournalContents>(readJournal(path, "test"));
  ProbeOutlook probe;
  ProgramRun next({});
  Outcome o = next.play(nullptr, &journal, &probe);
  EXPECT_TRUE(probe.places.empty());
  EXPECT_NE(o.screen.find("Strike [E] to end, any other to continue."), std::string::npos) << o.screen;
}

// The view opens at every question of the exchange loop and is refused with
// the reject sound before it: at the title, the record question, the set-up
// and in a line entry, where Ctrl-O is no key at all.
TEST(OutlookOpening, OpensAtTheExchangeLoopsQuestionsAndIsRefusedBefore) {
  const Keys setUp = {" ", "n", "A",  "\r", "1", "0", "0",  "\r", "i", "c", "y",
                      "m", "B", "\r", "1",  "2", "0", "\r", "i",  "c", "y", "m"};
  struct Case {
    Keys before;
    std::vector<QuestionPlace> opened;
  };
  using P = QuestionPlace;
  const std::vector<Case> cases = {
      {{}, {}},                                          // title
      {{" "}, {}},                                       // record question
      {{" ", "n"}, {}},                                  // the name's line entry
      {{" ", "n", "A", "\r", "1"}, {}},                  // the size's line entry
      {{" ", "n", "A", "\r", "1", "0", "0", "\r"}, {}},  // set-up question
      {setUp, {P::ExchangeKind}},
      {join({setUp, {"d"}}), {P::InExchange}},            // attacker
      {join({setUp, {"d", "1", "u"}}), {P::InExchange}},  // favoured weapon
      {join({setUp, {"d", "1", "u", "y"}}), {P::Results}},
      {join({setUp, {"d", "1", "u", "y", " "}}), {P::Continue}},
      {join({setUp, {"c", "n"}}), {P::InExchange}},  // the infantry "Charge ->"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("after " + std::to_string(c.before.size()) + " keys");
    ProbeOutlook probe;
    ProgramRun with(join({c.before, {kOpen}}));
    Outcome opened = with.play(nullptr, nullptr, &probe);
    ProgramRun without(c.before);
    Outcome plain = without.play(nullptr, nullptr, &probe);
    EXPECT_EQ(probe.places, c.opened);
    // Never a key: neither an answer to "any key" nor a character typed.
    EXPECT_EQ(opened, plain);
    EXPECT_EQ(with.rejects, without.rejects + (c.opened.empty() ? 1 : 0)) << "the reject sound only where refused";
  }
}

TEST(OutlookOpening, OpensAtTheDefeatsAnyKey) {
  const Keys setUp = {" ", "n", "A", "\r", "1", "0",  "0", "\r", "i", "c",
                      "y", "m", "B", "\r", "1", "\r", "i", "o",  "n", "u"};
  Keys keys = setUp;
  ProbeOutlook probe;
  // Side B, one man strong, falls in the first exchange or a few more.
  for (int i = 0; i < 8; ++i) keys = join({keys, {"c", "n", "n", "n", "n", " ", kOpen, " "}});
  ProgramRun(keys).play(nullptr, nullptr, &probe);
  EXPECT_NE(std::find(probe.places.begin(), probe.places.end(), QuestionPlace::Defeat), probe.places.end());
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

const Keys kSetUp = {" ", "n", "A",  "\r", "1", "0", "0",  "\r", "i", "c", "y",
                     "m", "B", "\r", "1",  "2", "0", "\r", "i",  "c", "y", "m"};

ExchangeAnswers closeAllN() {
  ExchangeAnswers a;
  a.close = {SideAnswer::Neither, SideAnswer::Neither, SideAnswer::Neither, SideAnswer::Neither};
  return withDefaults(a);
}

// What the view takes for the next exchange, opened at each kind of question.
TEST(OutlookNextExchange, IsTakenFromTheQuestionTheViewIsOpenedAt) {
  ExchangeAnswers distant2;
  distant2.kind = ExchangeKind::Distant;
  distant2.distant = {2, Range::Beyond, YesNo::Yes};
  ExchangeAnswers spear1 = closeAllN();
  spear1.close.longSpear = SideAnswer::Side1;
  spear1.close.charge = SideAnswer::Both;
  struct Case {
    const char* where;
    Keys keys;
    ExchangeAnswers answers;
  };
  const std::vector<Case> cases = {
      {"before the first exchange", kSetUp, closeAllN()},
      {"inside the first, nothing answered", join({kSetUp, {"d"}}), withDefaults({ExchangeKind::Distant, {}, {}})},
      {"inside, attacker answered", join({kSetUp, {"d", "2"}}),
       withDefaults({ExchangeKind::Distant, {2, Range::Unanswered, YesNo::Unanswered}, {}})},
      {"at the results", join({kSetUp, {"d", "2", "b", "y"}}), distant2},
      {"at the end question", join({kSetUp, {"d", "2", "b", "y", " "}}), distant2},
      {"at the next exchange question", join({kSetUp, {"d", "2", "b", "y", " ", "x"}}), distant2},
      {"inside a close one, the charge answered", join({kSetUp, {"d", "2", "b", "y", " ", "x", "c", "1", "b"}}),
       spear1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    ProgramRun run(join({c.keys, {kOpen}}));
    run.play();
    ASSERT_EQ(run.arithmetic.laws, 1);
    // Every answer not given yet taken as the least eventful one.
    const ExchangeAnswers want = withDefaults(c.answers);
    EXPECT_EQ(run.arithmetic.lastAnswers, want);
    EXPECT_EQ(run.arithmetic.lastInputs.next, want);
    EXPECT_EQ(run.arithmetic.lastInputs.later, want) << "those after are of the same kind at first";
  }
  // Inside an exchange and at its results, from the state as it began.
  ProgramRun atResults(join({kSetUp, {"d", "2", "b", "y", kOpen}}));
  atResults.play();
  ProgramRun atQuestion(join({kSetUp, {kOpen}}));
  atQuestion.play();
  EXPECT_EQ(atResults.arithmetic.lastInputs.start.side(1).attackPercent,
            atQuestion.arithmetic.lastInputs.start.side(1).attackPercent);
  EXPECT_EQ(atResults.arithmetic.lastInputs.start.side(2).strength, 120.0f);
}

TEST(OutlookKeys, EachSettingKeyVariesWhatIsComputed) {
  struct Case {
    Keys keys;
    std::function<void(const ContinuationInputs&, const ExchangeAnswers&)> check;
  };
  const std::vector<Case> cases = {
      {{"d"},
       [](const ContinuationInputs& in, const ExchangeAnswers& law) {
         EXPECT_EQ(law.kind, ExchangeKind::Distant);
         EXPECT_EQ(in.next.kind, ExchangeKind::Distant);
         EXPECT_EQ(in.later.kind, ExchangeKind::Close) << "D sets the next exchange only";
       }},
      {{"d", "C"},
       [](const ContinuationInputs& in, const ExchangeAnswers&) { EXPECT_EQ(in.next.kind, ExchangeKind::Close); }},
      {{"t"},
       [](const ContinuationInputs& in, const ExchangeAnswers&) {
         EXPECT_EQ(in.later.kind, ExchangeKind::Distant);
         EXPECT_EQ(in.next.kind, ExchangeKind::Close);
       }},
      {{"+", "+", "+"}, [](const ContinuationInputs& in, const ExchangeAnswers&) { EXPECT_EQ(in.ahead, 23); }},
      {Keys(30, "-"), [](const ContinuationInputs& in, const ExchangeAnswers&) { EXPECT_EQ(in.ahead, 1); }},
      {Keys(90, "+"), [](const ContinuationInputs& in, const ExchangeAnswers&) { EXPECT_EQ(in.ahead, 99); }},
      {{">", ">", "<"}, [](const ContinuationInputs& in, const ExchangeAnswers&) { EXPECT_EQ(in.ahead, 30); }},
      {Keys(9, ">"), [](const ContinuationInputs& in, const ExchangeAnswers&) { EXPECT_EQ(in.ahead, 99); }},
      {{"<", "<"}, [](const ContinuationInputs& in, const ExchangeAnswers&) { EXPECT_EQ(in.ahead, 1); }},
      {{"?", "+", "?", "?"},
       [](const ContinuationInputs& in, const ExchangeAnswers&) {
         EXPECT_EQ(in.ahead, 21) << "a key acts from the keys' meanings too";
       }},
      {{"s"}, [](const ContinuationInputs& in, const ExchangeAnswers&) { EXPECT_EQ(in.stop, StopRule::Below75); }},
      {{"s", "S", "s"},
       [](const ContinuationInputs& in, const ExchangeAnswers&) { EXPECT_EQ(in.stop, StopRule::Below25); }},
      {{"s", "S", "s", "s"},
       [](const ContinuationInputs& in, const ExchangeAnswers&) { EXPECT_EQ(in.stop, StopRule::Defeat); }},
      {{"r"}, [](const ContinuationInputs& in, const ExchangeAnswers&) { EXPECT_EQ(in.runs, 1000000); }},
      {{"r", "R"}, [](const ContinuationInputs& in, const ExchangeAnswers&) { EXPECT_EQ(in.runs, 10000); }},
      {{"d", "a", "2", "x", "b", "n"},
       [](const ContinuationInputs& in, const ExchangeAnswers& law) {
         const DistantAnswers want{2, Range::Beyond, YesNo::No};
         EXPECT_EQ(in.next.distant, want);
         EXPECT_EQ(law.distant, want);
       }},
      {{"d", "a", "2", "b", kEsc},
       [](const ContinuationInputs& in, const ExchangeAnswers&) {
         EXPECT_EQ(in.next.distant, withDefaults({ExchangeKind::Distant, {}, {}}).distant) << "Esc keeps the answers";
       }},
      {{"m", "1", "B", "2", "1"},
       [](const ContinuationInputs& in, const ExchangeAnswers&) {
         const CloseAnswers want{SideAnswer::Side1, SideAnswer::Both, SideAnswer::Side2, SideAnswer::Side1};
         EXPECT_EQ(in.next.close, want);
         EXPECT_EQ(in.later.close, want) << "the answers are held for those after";
       }},
      {{"m", "x", "1", "\r", "2", "b", "N"},
       [](const ContinuationInputs& in, const ExchangeAnswers&) {
         // The infantry charge takes any key, Enter a "neither"; rear takes no B.
         const CloseAnswers want{SideAnswer::Side1, SideAnswer::Neither, SideAnswer::Side2, SideAnswer::Neither};
         EXPECT_EQ(in.next.close, want);
       }},
      {{"h", "l", "q", "z", "7", keys::special(keys::kUp)},
       [](const ContinuationInputs& in, const ExchangeAnswers&) {
         EXPECT_EQ(in.ahead, 20) << "the chart, the luck pane and unused keys change nothing computed";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("keys " + std::to_string(c.keys.size()) + " from " + c.keys[0]);
    ProgramRun run(join({kSetUp, {kOpen}, c.keys}));
    Outcome o = run.play();
    c.check(run.arithmetic.lastInputs, run.arithmetic.lastAnswers);
    EXPECT_NE(o.screen.find("Is the attack D)istant or C)lose?"), std::string::npos)
        << "the battle's own screen is kept";
  }
}

// What the referee set is kept for the battle from one opening to the next,
// and a resume, which replays the journal's keys, keeps the same.
TEST_F(OutlookJournal, TheSettingsAreKeptForTheBattleAndThroughAResume) {
  const Keys first = join({kSetUp, {kOpen, "+", ">", "s", "r", kEsc}});
  auto expectKept = [](const ContinuationInputs& in) {
    EXPECT_EQ(in.ahead, 31);
    EXPECT_EQ(in.stop, StopRule::Below75);
    EXPECT_EQ(in.runs, 1000000);
  };
  ProgramRun live(join({first, {kOpen}}));
  live.play();
  EXPECT_EQ(live.arithmetic.headings, 6) << "at the opening, at each of the four keys, at the second opening";
  expectKept(live.arithmetic.lastInputs);

  ProgramRun cut(first);
  std::string path;
  Outcome before;
  {
    std::unique_ptr<JournalWriter> writer = JournalWriter::create(folder_, "test", options_);
    path = writer->path();
    before = cut.play(writer.get());
  }
  ASSERT_FALSE(before.ended);
  JournalContents journal = std::get<JournalContents>(readJournal(path, "test"));
  ProgramRun resumed({kOpen}, journal.times.size());
  resumed.device.bytes = before.record;
  std::unique_ptr<JournalWriter> writer = JournalWriter::reopen(journal);
  resumed.play(writer.get(), &journal);
  EXPECT_EQ(resumed.arithmetic.headings, 1) << "only the live opening computes";
  expectKept(resumed.arithmetic.lastInputs);
}

TEST(OutlookKeys, EscEnterAndCtrlOCloseAndTheBattleGoesOn) {
  for (const std::string& closer : {kEsc, std::string("\r"), kOpen}) {
    Keys after = {"d", "1", "u", "y", " "};
    ProgramRun run(join({kSetUp, {kOpen, "+", "l", closer}, after}));
    EXPECT_EQ(run.play(), play(join({kSetUp, after})));
    EXPECT_EQ(run.arithmetic.lucks, 1) << "the luck pane was shown";
  }
}

// Runs go a step at a time, and a key already waiting is taken before the
// next step: a key pressed while they compute is answered at once.
TEST(OutlookSteps, AKeyWaitingIsTakenBeforeAnotherStep) {
  ProgramRun busy(join({kSetUp, {kOpen, "+", "+", kEsc}}));
  busy.arithmetic.stepsPerRun = 1000;
  busy.play();
  EXPECT_EQ(busy.arithmetic.headings, 3) << "each new setting starts the runs again";
  EXPECT_EQ(busy.arithmetic.steps, 0);

  ProgramRun idle(join({kSetUp, {kOpen}}));
  idle.arithmetic.stepsPerRun = 1000;
  idle.play();
  EXPECT_EQ(idle.arithmetic.steps, 1000) << "with no key, the runs go on to the end";
  EXPECT_EQ(idle.arithmetic.headings, 1);
}

std::size_t threadsNow() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// The runs computing on threads of their own when the view is closed, or
// when the program ends (the terminal closed): none of them is left.
TEST(OutlookSteps, NoThreadOfTheRunsOutlivesTheView) {
  for (const bool closed : {true, false}) {
    SCOPED_TRACE(closed ? "closed" : "ended");
    const std::size_t before = threadsNow();
    ComputedArithmetic arithmetic(4);
    testing::ProgramRun run(join({kSetUp, {kOpen, "r"}, closed ? Keys{kEsc, "d", "1", "u", "y", " "} : Keys{}}));
    std::size_t during = 0;
    int quiet = 0;
    // A million runs (R twice): a few quiet polls see them going.
    run.backend.quietPoll = [&] {
      if (run.backend.keys.size() > (closed ? 6u : 0u)) return false;
      during = std::max(during, threadsNow());
      if (++quiet < 4) return true;
      if (!closed) throw testing::KeysExhausted{};
      return false;
    };
    std::optional<OutlookSession> view;
    run.play(nullptr, nullptr, [&](Console& console) -> Outlook* {
      view.emplace(console, arithmetic);
      return &*view;
    });
    EXPECT_EQ(quiet, 4);
    EXPECT_EQ(during, before + 4) << "the runs were computing";
    EXPECT_EQ(threadsNow(), before);
  }
}

}  // namespace
}  // namespace tarnwick
