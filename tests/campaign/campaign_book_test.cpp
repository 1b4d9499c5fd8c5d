// The forces read alone (the recall's reading) against the forces of the
// whole reading, over files edited by hand in every way that changes which
// battles stand or what a force is.
#include <gtest/gtest.h>

#include "campaign/campaign_book.h"
#include "campaign/campaign_format.h"

namespace tarnwick {
namespace {

// Builds small campaign files as text and checks that readCampaignForces gives the same problems,
// version and forces, in the same order, as campaignForces does over the book from readCampaign.
// battleLines makes the five lines of a battle with one exchange, the test's cases join, cut and
// damage them, and expectSameForces reads each result both ways. The last character of an id
// becomes the last digit of the date, so an id has to end in 1 to 9: a-2 is fought on 2027-01-02.
std::string battleLines(const std::string& id, const std::string& one, const std::string& two, int fell = 0,
                        const std::string& left = "90") {
  return "battle " + id + " 2027-01-0" + id.back() + " 20:15 20:01:02.03 1\n" + "side " + id + " 1 CCSM 100 " + left +
         ' ' + one + "\nside " + id + " 2 IONU 120 " + left + ' ' + two + "\nexchange " + id +
         " 1 close 100 9.5 10 90 120 5 30 90\nend " + id + ' ' + std::to_string(fell) + '\n';
}

void expectSameForces(const std::string& text) {
  const CampaignBook book = readCampaign(text, "war.campaign", false);
  const std::vector<CampaignForce> whole = campaignForces(book);
  const CampaignRoster roster = readCampaignForces(text, "war.campaign");
  EXPECT_EQ(roster.problems, book.problems);
  EXPECT_EQ(roster.version, book.version);
  EXPECT_EQ(roster.newer, book.newer);
  // The loop below reaches both lists by one index, so the sizes must agree first; the order of
  // the forces is compared along with their figures.
  ASSERT_EQ(roster.forces.size(), whole.size());
  for (size_t i = 0; i < whole.size(); ++i) {
    SCOPED_TRACE("force " + std::to_string(i) + " " + whole[i].name);
    const CampaignForce &a = roster.forces[i], &b = whole[i];
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.code, b.code);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.firstStart, b.firstStart);
    EXPECT_EQ(a.battles, b.battles);
    EXPECT_EQ(a.lastFought, b.lastFought);
    EXPECT_EQ(a.lastAgainst, b.lastAgainst);
    EXPECT_EQ(a.fallen, b.fallen);
  }
}

TEST(CampaignRoster, TheForcesReadAloneAreThoseOfTheWholeReading) {
  const std::string head = campaign::headerLine();
  // %4E is the escape for N, so the third battle is fought by the same North as the first two and
  // not by a force of its own.
  const std::string a1 = battleLines("a-1", "North", "South"), a2 = battleLines("a-2", "North", "West", 2),
                    a3 = battleLines("a-3", "%4Eorth", "South", 0, "0");
  struct Case {
    const char* what;
    std::string text;
  };
  // The case at index 2 is read again after the loop, so its place matters. There a-1 loses its
  // second side line and a-3 its battle line, while a-2 stays whole.
  const Case cases[] = {
      {"three battles, a name escaped that is another's", head + a1 + a2 + a3},
      {"one withdrawn", head + a1 + a2 + "withdrawn a-1\n"},
      {"two short of a line, named in the order of their ends", head + a1.substr(0, a1.find("side a-1 2")) +
                                                                    a1.substr(a1.find("exchange a-1")) + a2 +
                                                                    a3.substr(a3.find("side"))},
      {"lines of two programs between each other's", head + a1.substr(0, 40) + a2 + a1.substr(40)},
      {"broken lines and a line cut off", head + "my note\nside a-9 3 CCSM 1 1 X\n" + a1 + "end a-1 0\nbattle a-2"},
      {"an unnamed side and a name with blanks", head + battleLines("b-1", "", " the  Host ")},
      {"a newer format", "tarnwick-campaign 9\n" + a1},
      {"a newer header later on", head + a1 + "tarnwick-campaign 9\n" + a2},
      {"a bad escape", head + battleLines("c-1", "100%", "South")},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expectSameForces(c.text);
  }
  // The order of the problems is the file's, whatever the battles' ids.
  const CampaignBook book = readCampaign(cases[2].text, "war.campaign", false);
  // One problem for each damaged battle; the size must hold before either is indexed.
  ASSERT_EQ(book.problems.size(), 2u);
  EXPECT_NE(book.problems[0].find("battle a-1 is missing"), std::string::npos) << book.problems[0];
  EXPECT_NE(book.problems[1].find("battle a-3 is missing"), std::string::npos) << book.problems[1];
}

}  // namespace
}  // namespace tarnwick
