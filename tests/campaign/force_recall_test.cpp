// The figures a recalled force brings to the screen: its note and the size
// put into the entry are plain decimals, as the referee types them, and the
// size reads back as the very strength the force was left with.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include "campaign/campaign_format.h"
#include "campaign/force_recall.h"
#include "numbers/item_reader.h"

namespace tarnwick {
namespace {

TEST(RecalledFigures, PlainDecimalsThatReadBackAsTheStrength) {
  struct Case {
    float left, first;
    const char* note;  // its start
  };
  const Case cases[] = {
      {66, 100, "66 of 100 left; cavalry"},
      {100000, 100000, "100000 of 100000 left; cavalry"},
      {12.5f, 1e6f, "12.5 of 1000000 left; cavalry"},
      {0, 3e7f, "0 of 30000000 left; cavalry"},
      {0.1f, 2.5e-7f, "0.1 of 0.00000025 left; cavalry"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    CampaignForce f;
    f.name = "Northmen";
    f.code = "CCSM";
    f.left = c.left;
    f.firstStart = c.first;
    f.lastFought = "2027-01-03 20:15";
    EXPECT_EQ(ForceRecall::noteOf(f).rfind(c.note, 0), 0u) << ForceRecall::noteOf(f);
  }
  for (float v : {100000.0f, 1e6f, 12.5f, 0.1f, 99994.0f, 2.5e-7f, 123456789.0f, 1.5e30f}) {
    SCOPED_TRACE(v);
    const std::string text = campaign::plainText(v);
    EXPECT_EQ(text.find_first_of("eE"), std::string::npos) << text;
    const NumberItem item = readNumberItem(text);
    ASSERT_EQ(item.status, NumberItem::Ok) << text;
    EXPECT_EQ(item.value, v) << text;
  }
}

// A name put into the file by hand may hold any byte; recalled, it would go
// into the entry, the record and the journal's facts (a line each) as no
// typed name can. Such a force is not offered, and is named; a foe's name
// in the note shows such bytes as '?'.
TEST(RecalledNames, OnlyWhatAnEntryTakesIsOffered) {
  char pattern[] = "/tmp/tarnwick-recall-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string path = std::string(pattern) + "/war.campaign";
  auto battle = [](const std::string& id, const std::string& one, const std::string& two) {
    CampaignEntry e;
    e.id = id;
    e.fought = "2027-01-03 20:15";
    e.seed = "20:01:02.03";
    e.sides = {CampaignSide{one, "CCSM", 100, 90}, CampaignSide{two, "IONU", 120, 100}};
    CampaignExchange x;
    x.strength = {100, 120};
    x.remaining = {90, 100};
    e.exchanges.push_back(x);
    return e;
  };
  {
    std::ofstream out(path, std::ios::binary);
    out << campaign::headerLine();
    for (const CampaignEntry& e : {battle("a-1", "Old Guard", "x\ny"), battle("a-2", "A\x1b[2J", "Fen Bows")})
      for (const std::string& line : campaign::entryLines(e)) out << line;
  }
  ForceRecall recall(CampaignFile(path), nullptr, {}, 200);
  recall.begin();
  std::set<std::string> offered;
  for (std::size_t i = 0;; ++i) {
    const std::optional<Recalled> r = recall.at(i);
    if (!r) break;
    offered.insert(r->text);
    for (const std::string& text : {r->text, r->note})
      for (char c : text) EXPECT_TRUE(c >= 32 && c <= 126) << "in [" << text << "]";
  }
  EXPECT_EQ(offered, (std::set<std::string>{"Old Guard", "Fen Bows"}));
  ASSERT_EQ(recall.problems().size(), 2u);
  for (const std::string& problem : recall.problems()) EXPECT_NE(problem.find("not offered at Up"), std::string::npos);
  ::unlink(path.c_str());
  ::rmdir(pattern);
}

}  // namespace
}  // namespace tarnwick
