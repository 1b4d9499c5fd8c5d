/*
 * Puts journals into words for the list of unfinished battles, and supplies texts that other
 * screens can share. describeBattle() replays a journal's contents into a summary, and the text
 * functions read only that result. listUnfinishedBattles() walks the folder and prints each battle
 * as a tabbed line or a labelled block.
 */
#include "program/unfinished_battle.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "journal/journal_folder.h"
#include "journal/journal_problem.h"
#include "program/version.h"
#include "journal/shown_text.h"

namespace tarnwick {

UnfinishedBattle describeBattle(JournalSummary journal) {
  // The summary is moved in first, so the contents must be read from b afterwards. Without
  // contents, b.so keeps its initial values.
  UnfinishedBattle b{std::move(journal), {}};
  if (b.journal.contents) b.so = replayBattleSoFar(*b.journal.contents);
  return b;
}

std::string dateAndTime(const std::tm& t) {
  char text[64];
  // On 0 the buffer's contents are unspecified, so it must not be returned.
  if (std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &t) == 0) return "?";
  return text;
}

std::string dateAndTime(time_t when) {
  std::tm t{};
  if (localtime_r(&when, &t) == nullptr) return "?";
  return dateAndTime(t);
}

std::string beganText(const UnfinishedBattle& b) { return b.journal.began ? dateAndTime(*b.journal.began) : "?"; }

std::string sideText(const UnfinishedBattle& b, int side) {
  // Sides count from 1, the arrays from 0: side 2 is read at index 1.
  if (!b.so.named[side - 1]) return "(not named yet)";
  return printable(b.so.sideNames[side - 1]);
}

std::string exchangesText(const UnfinishedBattle& b) {
  return std::to_string(b.so.exchanges) + (b.so.exchanges == 1 ? " exchange" : " exchanges");
}

// True means that a record was wanted, even when its destination is unknown and text is "?". On
// false, text says why there is none, and callers choose their label by the result.
bool recordText(const UnfinishedBattle& b, std::string& text) {
  if (!b.so.recordAnswered) {
    text = "not asked yet";
    return false;
  }
  if (!b.so.recordWanted) {
    text = "none";
    return false;
  }
  if (!b.journal.contents || b.journal.contents->destinations.empty()) {
    text = "?";
  } else {
    // A journal may hold several destinations; the last one is shown.
    const JournalDestination& d = b.journal.contents->destinations.back();
    text = (d.isCommand ? "command " : "") + printable(d.target);
  }
  return true;
}

namespace {

// "damaged at line 5 (...)", "damaged: empty journal", "unreadable: ...".
std::string problemText(const JournalSummary& j) {
  const std::string& p = j.problem;
  switch (j.state) {
    case JournalSummary::State::Damaged: return p.rfind("damaged", 0) == 0 ? p : "damaged: " + p;
    case JournalSummary::State::Unreadable: return "unreadable: " + p;
    default: return p;
  }
}

}  // namespace

std::string listedLine(const UnfinishedBattle& b) {
  using State = JournalSummary::State;
  // Tabs between the fields: printable() leaves none inside one.
  std::string line = printable(b.journal.path) + "\tbegan " + beganText(b) + "\tlast key " +
                     dateAndTime(b.journal.lastWrite);
  if (b.journal.state == State::Unfinished) {
    std::string record;
    bool printed = recordText(b, record);
    // The comparison relies on the exact "none" that recordText() gives; any other text without a
    // record reads like "record not asked yet".
    line += "\t" + sideText(b, 1) + " v. " + sideText(b, 2) + "\t" + exchangesText(b) + "\t" +
            (printed            ? "record to " + record
             : record == "none" ? "no record"
                                : "record " + record);
  } else {
    line += "\t" + problemText(b.journal);
  }
  // These marks are independent and may follow one another, whereas listedBlock() gives a single
  // reason.
  if (b.journal.inUse) line += "\tin use";
  if (b.journal.setAside) line += "\tset aside";
  if (b.journal.state == State::Unfinished && !b.journal.own) line += "\tnot yours alone";
  return line + '\n';
}

// The Offered line names just the first reason that holds: not the user's alone, then in use, then
// set aside.
std::string listedBlock(const UnfinishedBattle& b) {
  std::string block = printable(b.journal.path) + '\n';
  // Labelled as on the offer at start; a long value goes on under itself,
  // broken between words, so that a line fits 40 columns where it can.
  constexpr size_t kIndent = 13, kWidth = 40;
  auto labelled = [&block](std::string label, const std::string& value) {
    // Two blanks and a label padded to 11 make 13 columns, which leaves 27 of the 40 for the
    // value.
    label.resize(kIndent - 2, ' ');
    std::string line = "  " + label;
    size_t at = 0;
    while (at < value.size()) {
      size_t end = value.size();
      if (line.size() + (end - at) > kWidth) {
        // The search may land on the space just past the last column, since that space is dropped:
        // 27 characters still fit before it. A space at the very start is refused, as it would
        // give an empty piece, and with none in reach the whole rest goes on this line.
        size_t space = value.rfind(' ', at + (kWidth - line.size()));
        if (space != std::string::npos && space > at) end = space;
      }
      line += value.substr(at, end - at);
      // Steps over the space the line was broken at, so the next line does not begin with it.
      at = end < value.size() ? end + 1 : end;
      if (at < value.size()) {
        block += line + '\n';
        line = std::string(kIndent, ' ');
      }
    }
    // Writes the last piece, or the bare label when the value is empty.
    block += line + '\n';
  };
  labelled("Began", beganText(b));
  labelled("Last key", dateAndTime(b.journal.lastWrite));
  if (b.journal.state == JournalSummary::State::Unfinished) {
    labelled("Side 1", sideText(b, 1));
    labelled("Side 2", sideText(b, 2));
    labelled("Exchanges", std::to_string(b.so.exchanges));
    std::string record;
    if (recordText(b, record))
      labelled("Record to", record);
    else
      labelled("Record", record);
  } else {
    labelled("Problem", problemText(b.journal));
  }
  // What the offer at start counts: the battles it would offer.
  labelled("Offered", b.journal.state != JournalSummary::State::Unfinished ? "no"
                      : isOfferable(b.journal)                             ? "yes"
                      : !b.journal.own                                     ? "no, not yours alone"
                      : b.journal.inUse                                    ? "no, in use"
                      : b.journal.setAside                                 ? "no, set aside"
                                                                           : "no");
  return block;
}

// Returns the exit status: 0 when the folder was read and all output went out, 1 when there is no
// folder, it cannot be read or writing failed.
int listUnfinishedBattles(const std::optional<std::string>& given, bool tabs) {
  if (!given) {
    std::fprintf(stderr, "%s\n", kNoJournalFolder);
    return 1;
  }
  const std::string& folder = *given;
  // Each battle is out before the next journal is read.
  bool written = true, first = true;
  bool read = forEachUnfinishedJournal(folder, kVersion, [&](JournalSummary& j) {
    // The summary is moved from here, so j must not be read afterwards.
    UnfinishedBattle b = describeBattle(std::move(j));
    // A blank line goes before each block but the first; tabbed lines follow one another directly.
    std::string text = tabs ? listedLine(b) : (first ? "" : "\n") + listedBlock(b);
    first = false;
    // A failed write does not stop the walk; it is remembered for the exit status.
    if (std::fputs(text.c_str(), stdout) < 0) written = false;
  });
  if (!read) {
    std::fprintf(stderr, "%s%s\n", pathLead(folder).c_str(), std::strerror(errno));
    return 1;
  }
  // Output is buffered, so a full disk may show only at the flush; without it a cut-off list could
  // still return 0.
  return written && std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

}  // namespace tarnwick
