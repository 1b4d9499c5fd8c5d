#include "program/journal_set_up.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>
#include <variant>

#include "journal/journal_problem.h"
#include "journal/journal_folder.h"
#include "journal/journal_lock.h"
#include "journal/journal_reader.h"
#include "journal/old_journals.h"
#include "replay/record_delivery.h"
#include "journal/set_aside.h"
#include "program/version.h"
#include "journal/shown_text.h"

namespace tarnwick {

namespace {

// The journal to resume, its lock held in `lock`; nullopt with `refusal`
// saying why there is none.
std::optional<JournalContents> journalToResume(const Options& options, JournalSetUp& j, FileDescriptor& lock) {
  std::variant<JournalContents, JournalProblem> found = JournalProblem{};
  if (j.offered) {
    // The journal offered, not whatever file stands at its path by now.
    found = std::move(*j.offered);
    j.offered.reset();
    lock = std::move(j.offeredLock);
    const std::string& path = std::get<JournalContents>(found).path;
    if (!lock.valid() || !namesFile(path, lock.get())) {
      j.refusal = pathLead(path) + "not resumed: the journal offered is no longer there";
      return std::nullopt;
    }
  } else if (options.resumeFile) {
    found = takeJournal(*options.resumeFile, kVersion, lock).result;
  } else {
    found = findJournalToResume(journalFolder(options.journalDir), kVersion, &lock);
  }
  if (auto* problem = std::get_if<JournalProblem>(&found)) {
    j.refusal = problem->line;
    return std::nullopt;
  }
  JournalContents& contents = std::get<JournalContents>(found);
  struct stat st;
  if (::fstat(lock.get(), &st) != 0 || !isUsersOwnJournal(st)) {
    j.refusal = pathLead(contents.path) + "not resumed: a journal must be yours and writable by you alone";
    return std::nullopt;
  }
  return std::move(contents);
}

bool resumeJournal(const Options& options, JournalSetUp& j) {
  FileDescriptor lock;
  j.resumed = journalToResume(options, j, lock);
  if (!j.resumed) return false;
  j.delivered = deliveredSoFar(*j.resumed);
  try {
    j.writer = JournalWriter::reopen(*j.resumed, std::move(lock));
  } catch (const JournalError& e) {
    j.refusal = e.what();
    return false;
  }
  // Taken up again: no longer set aside, so offered again if cut off again.
  clearSetAside(j.resumed->path);
  j.width = j.resumed->options.width;
  j.fixedTime = j.resumed->options.fixedTime;
  if (options.printerGiven) {
    // A new destination takes the record from where the last one stopped:
    // the replay knows where (see JournaledPrinterDevice::takeOverFrom).
    const JournalDestination& last = j.resumed->destinations.back();
    j.leaving = Destination{last.isCommand, last.target};
    j.takeover = j.delivered;
  } else {
    const JournalDestination& last = j.resumed->destinations.back();
    j.destination = {last.isCommand, last.target};
    j.takeover = last.streamOffset;
  }
  return true;
}

}  // namespace

Destination destinationOf(const Options& options) {
  if (options.printerCommand) return {true, *options.printerCommand};
  std::error_code error;
  std::filesystem::path path = std::filesystem::absolute(options.printerPath, error);
  return {false, error ? options.printerPath : path.string()};
}

bool setUpJournal(const Options& options, int width, JournalSetUp& j) {
  j.width = width;
  j.fixedTime = options.fixedTime;
  j.destination = destinationOf(options);
  if (options.resume) return resumeJournal(options, j);
  if (options.noJournal) return true;
  JournalOptions recorded{width, options.fixedTime, j.destination.isCommand, j.destination.target};
  try {
    // No folder (neither XDG_STATE_HOME nor HOME usable) is refused there too.
    j.writer = JournalWriter::create(journalFolder(options.journalDir), kVersion, recorded);
  } catch (const JournalError& e) {  // anything else is a programming error, for main
    j.trouble = std::string(e.what()) + " (no journal was kept)";
  }
  return true;
}

void finishJournal(JournalSetUp& j) {
  if (j.writer) j.writer->finished();
}

void tidyJournals(const Options& options, const JournalSetUp& j) {
  if (!j.writer) return;
  std::optional<std::string> folder = j.resumed ? std::filesystem::path(j.resumed->path).parent_path().string()
                                                : journalFolder(options.journalDir);
  if (!folder) return;
  pruneFinishedJournals(*folder, kVersion);
  removeOldUnfinishedJournals(*folder, kVersion, std::time(nullptr));
}

void reportJournal(const JournalSetUp& j) {
  if (j.trouble) std::fprintf(stderr, "%s\n", j.trouble->c_str());
  // The writer's own line says what became of the journal.
  if (j.writer && j.writer->failed()) std::fprintf(stderr, "%s\n", j.writer->failure().c_str());
}

}  // namespace tarnwick
