#include "program/resume_offer.h"

#include <utility>
#include <vector>

#include "journal/journal_folder.h"
#include "journal/journal_lock.h"
#include "journal/set_aside.h"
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

// What both screens show of the battle.
void drawBattle(Console& con, const UnfinishedBattle& b, bool withRecord) {
  // A row filled to its last column would wrap to an empty one.
  const size_t room = static_cast<size_t>(con.screen().width() - kLabelWidth - 1);
  labelled(con, "Began", beganText(b));
  labelled(con, "Last key", dateAndTime(b.journal.lastWrite));
  labelled(con, "Side 1", keepStart(sideText(b, 1), room));
  labelled(con, "Side 2", keepStart(sideText(b, 2), room));
  labelled(con, "Exchanges", std::to_string(b.so.exchanges));
  if (!withRecord) return;
  std::string record;
  if (recordText(b, record)) {
    labelled(con, "Record to", keepEnd(record, room));
  } else {
    labelled(con, "Record", record);
  }
}

// Every row fits 40 columns.
void drawInUse(Console& con, const ResumeOffer& offer) {
  con.clearScreen();
  con.writeLine("A battle goes on in another terminal.");
  con.endLine();
  drawBattle(con, offer.battle, false);
  con.endLine();
  con.writeLine("To go back to it, reattach the screen");
  con.writeLine("or tmux session it runs in:");
  con.writeLine("screen -r, or tmux attach.");
  con.endLine();
  con.writeLine("N  begin a new battle anyway");
  con.writeLine("Q  leave");
  con.endLine();
  con.writeLine("New battle? (N/Q)");
}

void drawOffer(Console& con, const ResumeOffer& offer) {
  con.clearScreen();
  con.writeLine("A battle was cut off before it ended.");
  con.endLine();
  drawBattle(con, offer.battle, true);
  if (offer.others > 0) {
    con.endLine();
    // As many as --list shows offered besides this one.
    con.writeLine(std::to_string(offer.others) + " more to offer: tarnwick --list");
  }
  con.endLine();
  con.writeLine("Y  resume it where it stopped");
  con.writeLine("N  set it aside, begin a new battle");
  con.endLine();
  con.writeLine("Resume it? (Y/N)");
}

}  // namespace

std::optional<ResumeOffer> findResumeOffer(const std::optional<std::string>& folder) {
  std::vector<JournalEntry> entries;
  if (!folder || !listJournals(*folder, entries)) return std::nullopt;
  std::optional<ResumeOffer> offer;
  for (const JournalEntry& e : entries) {
    // The others are only counted: known without reading them through.
    if (offer) {
      if (looksOfferable(e, kVersion)) ++offer->others;
      continue;
    }
    JournalSummary j;
    FileDescriptor lock;
    if (!summarizeJournal(e, kVersion, j, &lock)) continue;
    if (j.state != JournalSummary::State::Unfinished || !j.own || j.setAside) continue;
    if (j.inUse) {
      // The battle of a running program: an older one offered in its place
      // would send its record to the same printer.
      offer.emplace();
      offer->battle = describeBattle(std::move(j));
      offer->inUse = true;
      return offer;
    }
    if (!lock.valid()) continue;
    offer.emplace();
    offer->battle = describeBattle(std::move(j));
    offer->lock = std::move(lock);
  }
  return offer;
}

OfferReply askResumeOffer(TerminalBackend& terminal, Clock& clock, int width, const ResumeOffer& offer) {
  Console con(terminal, clock, width);
  if (offer.inUse) {
    drawInUse(con, offer);
  } else {
    drawOffer(con, offer);
  }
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
    if (offer.inUse && (key == "n" || key == "N")) {
      reply.answer = OfferAnswer::NewBattle;
    } else if (offer.inUse && (key == "q" || key == "Q")) {
      reply.answer = OfferAnswer::Leave;
    } else if (offer.inUse) {
      if (key != std::string(1, keys::kCtrlC)) continue;
      reply.answer = OfferAnswer::Quit;
    } else if (key == "y" || key == "Y") {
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

void setAsideOffered(const ResumeOffer& offer) {
  const JournalSummary& j = offer.battle.journal;
  if (offer.lock.valid() && namesFile(j.path, offer.lock.get())) setAside(j.path, j.size);
}

}  // namespace tarnwick
