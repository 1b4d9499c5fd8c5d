#include "program/resume_offer.h"

#include <utility>
#include <vector>

#include "program/version.h"
#include "terminal/console.h"
#include "terminal/keys.h"
#include "terminal/terminal_backend.h"

namespace tarnwick {

namespace {

constexpr int kLabelWidth = 11;  // "Exchanges  "

// At most `room` characters: a name keeps its start, a path its end.
std::string keepStart(const std::string& text, size_t room) {
  return text.size() <= room ? text : text.substr(0, room - 3) + "...";
}
std::string keepEnd(const std::string& text, size_t room) {
  return text.size() <= room ? text : "..." + text.substr(text.size() - (room - 3));
}

void labelled(Console& con, const char* label, const std::string& value) {
  std::string line = label;
  line.resize(kLabelWidth, ' ');
  con.writeLine(line + value);
}

void drawOffer(Console& con, const ResumeOffer& offer) {
  const UnfinishedBattle& b = offer.battle;
  // A row filled to its last column would wrap to an empty one.
  const size_t room = static_cast<size_t>(con.screen().width() - kLabelWidth - 1);
  con.clearScreen();
  con.writeLine("A battle was cut off before it ended.");
  con.endLine();
  labelled(con, "Began", beganText(b));
  labelled(con, "Last key", dateAndTime(b.journal.lastWrite));
  labelled(con, "Side 1", keepStart(sideText(b, 1), room));
  labelled(con, "Side 2", keepStart(sideText(b, 2), room));
  labelled(con, "Exchanges", std::to_string(b.so.exchanges));
  labelled(con, "Record to", keepEnd(destinationText(b), room));
  if (offer.others > 0) {
    con.endLine();
    con.writeLine(std::to_string(offer.others) + " more unfinished: tarnwick --list");
  }
  con.endLine();
  con.writeLine("Y  resume it where it stopped");
  con.writeLine("N  set it aside, begin a new battle");
  con.endLine();
  con.writeLine("Resume it? (Y/N)");
}

}  // namespace

std::optional<ResumeOffer> findResumeOffer(const std::string& folder) {
  std::vector<JournalSummary> journals;
  if (!summarizeUnfinishedJournals(folder, kVersion, journals)) return std::nullopt;
  std::optional<ResumeOffer> offer;
  for (JournalSummary& j : journals) {
    if (!isOfferable(j)) continue;
    if (offer) {
      ++offer->others;
    } else {
      offer = ResumeOffer{describeBattle(std::move(j)), 0};
    }
  }
  return offer;
}

OfferReply askResumeOffer(TerminalBackend& terminal, Clock& clock, int width, const ResumeOffer& offer) {
  Console con(terminal, clock, width);
  drawOffer(con, offer);
  con.show();
  // The keys already there were typed before the question could be seen
  // (a key meant for the title, say): they are dropped, one by one as the
  // terminal gives them, and no later key with them. The terminal's own
  // answers to its requests are no keys, and it keeps them apart.
  while (!con.pollKey().empty()) {
  }
  OfferReply reply;
  for (;;) {
    std::string key = con.waitForKey();
    if (key == "y" || key == "Y") {
      reply.answer = OfferAnswer::Resume;
    } else if (key == "n" || key == "N") {
      reply.answer = OfferAnswer::SetAside;
    } else if (key == std::string(1, keys::kCtrlC)) {
      reply.answer = OfferAnswer::Quit;
    } else {
      continue;
    }
    break;
  }
  // Keys that came in with the answer are already decoded: they are kept
  // for the battle, which journals them before any later one.
  for (std::string key; !(key = con.pollKey()).empty();) reply.keysAfter.push_back(std::move(key));
  return reply;
}

}  // namespace tarnwick
