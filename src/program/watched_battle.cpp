/*
 * Runs a referee's battle again from a journal feed, which supplies the keys, the clock readings
 * and the recalled facts. The constructor wires these up, play() turns each way the battle stops
 * into an End, and watchedProgram() hands the watch a factory and a describer.
 */
#include "program/watched_battle.h"

#include "battle/battle_record.h"
#include "journal/shown_text.h"
#include "program/battle_so_far.h"
#include "program/version.h"
#include "terminal/console.h"

namespace tarnwick {

// record_ starts out holding, so it remembers the bytes printed but passes none on.
WatchedBattle::WatchedBattle(JournalFeed& feed, int width)
    : record_(nowhere_, nullptr, std::vector<DeliveryEvent>{}, true, recordLineName), clock_(feed, nullptr),
      terminal_(nowhere_, nullptr, {}, &record_), undoable_(terminal_, &record_),
      recall_(CampaignFile(""), nullptr, {}, width), battle_(undoable_, clock_, record_, width),
      outlook_(battle_.console(), arithmetic_) {
  terminal_.follow(&feed);
  recall_.followFacts([&feed](std::size_t n) { return feed.recallFact(n); });
  // No campaign is kept: the referee's program writes it.
  battle_.setCampaign(nullptr, &recall_);
  // Set only now because outlook_ is built on the battle's console, and so after battle_.
  battle_.setOutlook(&outlook_);
}

FollowedBattle::End WatchedBattle::play() {
  try {
    battle_.play();
  } catch (const WatchEnded& ended) {
    // A watch that ended without being left falls through to Over.
    if (ended.left) return End::Left;
  } catch (const BreakRequest&) {
    // The entry wrote "*Break*", as on the referee's screen.
  } catch (const Fault& f) {
    Console& console = battle_.console();
    console.endLine();
    console.writeText(f.line());
    console.endLine();
  }
  return End::Over;
}

// Empty until both sides have a name.
std::string WatchedBattle::sides() {
  const std::string& one = battle_.state().record(1).sideName;
  const std::string& two = battle_.state().record(2).sideName;
  return one.empty() || two.empty() ? "" : one + " v " + two;
}

WatchedProgram watchedProgram() {
  WatchedProgram p;
  p.version = kVersion;
  p.battle = [](JournalFeed& feed, int width) -> std::unique_ptr<FollowedBattle> {
    return std::make_unique<WatchedBattle>(feed, width);
  };
  // Replays the contents without building a WatchedBattle, giving for example "Scouts v ?, 1
  // exchange" while the second side is unnamed.
  p.describe = [](const JournalContents& contents) {
    BattleSoFar so = replayBattleSoFar(contents);
    std::string text = (so.named[0] ? printable(so.sideNames[0]) : "?") + " v " +
                       (so.named[1] ? printable(so.sideNames[1]) : "?");
    return text + ", " + std::to_string(so.exchanges) + (so.exchanges == 1 ? " exchange" : " exchanges");
  };
  return p;
}

}  // namespace tarnwick
