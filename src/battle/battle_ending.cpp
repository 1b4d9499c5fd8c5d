/*
 * Turns a battle's state and its remembered exchanges into one campaign entry and hands it to the
 * battle's campaign, if there is one.
 */
#include "battle/battle_ending.h"

#include "battle/battle.h"
#include "battle/exchange_history.h"
#include "campaign/campaign_keeper.h"

namespace tarnwick {

// Call this before the history is cleared, or the entry gets no exchange rows.
CampaignEntry campaignEntryOf(const Battle& b, int fell) {
  CampaignEntry e;
  const std::vector<FoughtExchange> fought = b.history ? b.history->foughtSoFar() : std::vector<FoughtExchange>{};
  for (int s = 1; s <= 2; ++s) {
    const SideWork& side = b.state.side(s);
    CampaignSide& out = e.sides[s - 1];
    out.name = b.state.record(s).sideName;
    out.code = side.unitCode.text();
    // The strength before the first remembered exchange: a side that began with 500 and has 120
    // left gives 500 and 120, but with no history 120 for both.
    out.start = fought.empty() ? side.strength : fought.front().before.side(s).strength;
    out.left = side.strength;
  }
  for (const FoughtExchange& x : fought) {
    CampaignExchange row;
    row.distant = x.answers.kind == ExchangeKind::Distant;
    for (int s = 1; s <= 2; ++s) {
      row.strength[s - 1] = x.before.side(s).strength;
      row.percent[s - 1] = x.outcome.percent(s);
      row.casualties[s - 1] = x.outcome.casualties(s);
      row.remaining[s - 1] = x.outcome.remaining(s);
    }
    e.exchanges.push_back(row);
  }
  e.fell = fell;
  return e;
}

void battleEnded(Battle& b, int fell) {
  // Without a campaign the entry is not even built.
  if (b.campaign != nullptr) b.campaign->ended(campaignEntryOf(b, fell));
}

}  // namespace tarnwick
