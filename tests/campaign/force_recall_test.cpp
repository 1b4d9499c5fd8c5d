// The figures a recalled force brings to the screen: its note and the size
// put into the entry are plain decimals, as the referee types them, and the
// size reads back as the very strength the force was left with.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tarnwick
