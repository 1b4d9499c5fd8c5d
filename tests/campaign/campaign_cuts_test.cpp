// The campaign across cuts: an evening of battles (recalled forces, edited
// sizes, answers taken back and given back, defeats) is cut at every
// journal line and every line written to the campaign, and resumed. Each
// battle it ended must stand in the campaign exactly once, with the figures
// of a run given only the answers that stand; and a resume after the
// campaign changed recalls what the journal says it recalled.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <variant>

#include "campaign/campaign_book.h"
#include "campaign/campaign_format.h"
#include "journal/journal_format.h"
#include "journal/journal_problem.h"
#include "journal/journal_reader.h"
#include "support/campaign_run.h"

namespace tarnwick {
namespace {

using testing::BurstBackend;
using testing::Keys;
using testing::playCampaign;
using testing::RefereeBackend;
using testing::SteppingClock;

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<Keys> inBursts(const Keys& keys, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<Keys> bursts;
  for (size_t i = 0; i < keys.size();) {
    const size_t n = std::uniform_int_distribution<size_t>(1, 8)(rng);
    bursts.emplace_back(keys.begin() + static_cast<std::ptrdiff_t>(i),
                        keys.begin() + static_cast<std::ptrdiff_t>(std::min(keys.size(), i + n)));
    i += n;
  }
  return bursts;
}

// The battles the campaign holds beyond the first `skip`.
std::vector<CampaignEntry> battlesAfter(const std::string& path, size_t skip) {
  CampaignBook book = readCampaign(fileBytes(path), path);
  EXPECT_TRUE(book.problems.empty()) << book.problems.front();
  if (book.battles.size() < skip) return {};
  return std::vector<CampaignEntry>(book.battles.begin() + static_cast<std::ptrdiff_t>(skip), book.battles.end());
}

std::string describe(const std::vector<CampaignEntry>& battles) {
  std::string out;
  for (const CampaignEntry& e : battles) {
    CampaignEntry shown = e;
    shown.id = "ID";
    for (const std::string& line : campaign::entryLines(shown)) out += line;
  }
  return out;
}

// A battle's figures hold together: each exchange begins where the last
// left each side, and the sides end where the last exchange left them.
void expectConsistent(const CampaignEntry& e) {
  ASSERT_FALSE(e.exchanges.empty());
  for (int s = 0; s < 2; ++s) {
    EXPECT_EQ(e.exchanges.front().strength[s], e.sides[s].start);
    for (size_t i = 1; i < e.exchanges.size(); ++i)
      EXPECT_EQ(e.exchanges[i].strength[s], e.exchanges[i - 1].remaining[s]);
    EXPECT_EQ(e.exchanges.back().remaining[s], e.sides[s].left);
  }
  if (e.fell != 0) {
    EXPECT_EQ(e.sides[e.fell - 1].left, 0);
  }
}

// Where the program stood after each journal line and each campaign line:
// a battle's lines are written between its `entry` and `entered` records, a
// withdrawal's line between `withdraw` and `withdrew`.
struct Point {
  size_t journalBytes;
  size_t campaignBytes;
};

std::vector<Point> pointsOf(const std::string& journal, size_t campaignStart) {
  std::vector<Point> points;
  size_t c = campaignStart;
  for (size_t end = journal.find('\n'); end != std::string::npos; end = journal.find('\n', end + 1)) {
    const size_t lineStart = journal.rfind('\n', end - 1) == std::string::npos ? 0 : journal.rfind('\n', end - 1) + 1;
    points.push_back({end + 1, c});
    std::optional<std::string_view> body = journal::decodeLine(
        std::string_view(journal).substr(lineStart, end - lineStart));
    if (!body || body->rfind("campaign ", 0) != 0) continue;
    std::optional<std::string> fact = journal::unhex(body->substr(9));
    if (!fact) continue;
    if (fact->rfind("entry ", 0) == 0) {
      const std::string lines = fact->substr(fact->find(' ', 6) + 1);
      for (size_t from = 0; from < lines.size();) {
        const size_t next = lines.find('\n', from) + 1;
        c += next - from;
        points.push_back({end + 1, c});
        from = next;
      }
    } else if (fact->rfind("withdraw ", 0) == 0) {
      c += campaign::withdrawalLine(fact->substr(9)).size();
      points.push_back({end + 1, c});
    }
  }
  return points;
}

size_t recallFacts(const std::vector<std::string>& facts) {
  size_t n = 0;
  for (const std::string& f : facts) n += ForceRecall::isFact(f) ? 1 : 0;
  return n;
}

class CampaignCuts : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tarnwick-campaign-cuts-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string folder_;
};

TEST_F(CampaignCuts, EachBattleEndedStandsOnceWhereverTheRunIsCut) {
  const JournalOptions options{80, std::nullopt, false, "the record"};
  const std::string path = folder_ + "/evening.campaign";
  size_t cuts = 0, withdrawnAtTheEnd = 0, changedResumes = 0;
  int recalls = 0, undos = 0, edits = 0;
  for (unsigned seed = 1; seed <= 3; ++seed) {
    SCOPED_TRACE("evening " + std::to_string(seed));
    std::filesystem::remove(path);
    // A first evening, uncut, leaves forces to recall.
    {
      SteppingClock clock(23);
      RefereeBackend referee(clock, seed * 101, 3);
      playCampaign(referee, clock, nullptr, nullptr, path);
    }
    const std::string before = fileBytes(path);
    const size_t known = readCampaign(before, path).battles.size();
    ASSERT_GT(known, 0u);

    // The second evening's keys, as the referee gives them.
    Keys keys;
    {
      SteppingClock clock(23);
      RefereeBackend referee(clock, seed, 3);
      playCampaign(referee, clock, nullptr, nullptr, path);
      keys = referee.keys;
      recalls += referee.recalls;
      undos += referee.undos;
      edits += referee.edits;
    }
    // Given only the answers that stand, with nothing taken back.
    writeFile(path, before);
    std::string journal;
    Keys standing;
    {
      std::unique_ptr<JournalWriter> writer = JournalWriter::create(folder_, "test", options);
      const std::string journalPath = writer->path();
      SteppingClock clock(23);
      BurstBackend bursts(clock, inBursts(keys, seed));
      standing = playCampaign(bursts, clock, writer.get(), nullptr, path).standing;
      writer.reset();
      journal = fileBytes(journalPath);
      std::filesystem::remove(journalPath);
    }
    const std::string uncut = fileBytes(path);
    writeFile(path, before);
    {
      SteppingClock clock(23);
      BurstBackend once(clock, {standing});
      playCampaign(once, clock, nullptr, nullptr, path);
    }
    const std::vector<CampaignEntry> expected = battlesAfter(path, known);
    ASSERT_FALSE(expected.empty());
    for (const CampaignEntry& e : expected) expectConsistent(e);
    writeFile(path, uncut);
    ASSERT_EQ(describe(battlesAfter(path, known)), describe(expected)) << "the uncut run";

    for (const Point& p : pointsOf(journal, before.size())) {
      for (bool changed : {false, true}) {
        const std::string cutPath = folder_ + "/cut.journal";
        writeFile(cutPath, journal.substr(0, p.journalBytes));
        ::chmod(cutPath.c_str(), 0600);
        auto read = readJournal(cutPath, "test");
        if (std::holds_alternative<JournalProblem>(read)) {
          std::filesystem::remove(cutPath);
          break;
        }
        JournalContents contents = std::get<JournalContents>(read);
        std::string held = uncut.substr(0, p.campaignBytes);
        if (changed) {
          // Only where every recall of the evening is journaled: a later
          // Up reads the campaign as it is then, rightly.
          size_t ups = 0;
          for (const std::string& k : keys) ups += k == keys::special(keys::kUp) || k == keys::special(keys::kDown);
          if (recallFacts(contents.campaign) < ups || contents.keys.size() < keys.size()) {
            std::filesystem::remove(cutPath);
            break;
          }
          // Another program ends a battle meanwhile: its forces are now the latest fought.
          CampaignEntry other;
          other.id = "other-1";
          other.fought = "2027-01-04 09:00";
          other.seed = "09:00:00.00";
          other.sides = {CampaignSide{"Intruders", "CCSM", 50, 49}, CampaignSide{"Raiders", "ICSM", 50, 48}};
          CampaignExchange x;
          x.strength = {50, 50};
          x.percent = {4, 2};
          x.casualties = {1, 2};
          x.remaining = {49, 48};
          other.exchanges = {x};
          for (const std::string& line : campaign::entryLines(other)) held += line;
          ++changedResumes;
        }
        writeFile(path, held);
        ++cuts;
        SCOPED_TRACE("cut at journal byte " + std::to_string(p.journalBytes) + ", campaign byte " +
                     std::to_string(p.campaignBytes) + (changed ? ", campaign changed" : ""));
        {
          std::unique_ptr<JournalWriter> writer = JournalWriter::reopen(contents);
          SteppingClock clock(23, contents.times.size());
          BurstBackend rest(clock,
                            {Keys(keys.begin() + static_cast<std::ptrdiff_t>(contents.keys.size()), keys.end())});
          playCampaign(rest, clock, writer.get(), &contents, path);
        }
        std::filesystem::remove(cutPath);
        const std::string final = fileBytes(path);
        ASSERT_EQ(final.substr(0, held.size()), held) << "nothing in the file is ever rewritten";
        if (final.find("\nwithdrawn ") != std::string::npos) ++withdrawnAtTheEnd;
        std::vector<CampaignEntry> got = battlesAfter(path, known);
        if (changed) {
          auto other = std::find_if(got.begin(), got.end(),
                                    [](const CampaignEntry& e) { return e.sides[0].name == "Intruders"; });
          ASSERT_NE(other, got.end());
          got.erase(other);
        }
        ASSERT_EQ(describe(got), describe(expected));
      }
    }
  }
  EXPECT_GT(cuts, 200u);
  EXPECT_GT(changedResumes, 0u);
  EXPECT_GT(withdrawnAtTheEnd, 0u) << "no battle's ending was taken back";
  EXPECT_GT(recalls, 3);
  EXPECT_GT(undos, 3);
  EXPECT_GT(edits, 0);
}

}  // namespace
}  // namespace tarnwick
