#include "program/journal_set_up.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>
#include <variant>

#include "journal/journal_error.h"
#include "journal/journal_folder.h"
#include "journal/journal_problem.h"
#include "journal/journal_reader.h"
#include "program/version.h"
#include "replay/record_delivery.h"

namespace tarnwick {

namespace {

// The journal to resume; nullopt after saying on stderr why there is none.
std::optional<JournalContents> journalToResume(const Options& options) {
  std::variant<JournalContents, JournalProblem> found =
      options.resumeFile ? readJournal(*options.resumeFile, kVersion)
                         : findJournalToResume(journalFolder(options.journalDir), kVersion);
  if (auto* problem = std::get_if<JournalProblem>(&found)) {
    std::fprintf(stderr, "%s\n", problem->line.c_str());
    return std::nullopt;
  }
  // A journal names the record command to run and the keys to act on: one
  // that someone else could have written is not taken.
  JournalContents& contents = std::get<JournalContents>(found);
  struct stat st;
  if (::stat(contents.path.c_str(), &st) != 0 || st.st_uid != geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    std::fprintf(stderr, "tarnwick: %s: not resumed: a journal must be yours and writable by you alone\n",
                 printable(contents.path).c_str());
    return std::nullopt;
  }
  return std::move(contents);
}

bool resumeJournal(const Options& options, JournalSetUp& j) {
  j.resumed = journalToResume(options);
  if (!j.resumed) return false;
  j.delivered = deliveredSoFar(*j.resumed);
  try {
    j.writer = JournalWriter::reopen(*j.resumed);
  } catch (const JournalError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return false;
  }
  j.width = j.resumed->options.width;
  j.fixedTime = j.resumed->options.fixedTime;
  if (options.printerGiven) {
    // A new destination takes the record from where the last one stopped.
    j.writer->destination(j.destination.isCommand, j.destination.target, j.delivered);
  } else {
    const JournalDestination& last = j.resumed->destinations.back();
    j.destination = {last.isCommand, last.target};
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
    // An empty folder (neither XDG_STATE_HOME nor HOME usable) is refused there too.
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
  std::string folder = j.resumed ? std::filesystem::path(j.resumed->path).parent_path().string()
                                 : journalFolder(options.journalDir);
  if (!folder.empty()) pruneFinishedJournals(folder, kVersion);
}

void reportJournal(const JournalSetUp& j) {
  if (!j.trouble.empty()) std::fprintf(stderr, "%s\n", j.trouble.c_str());
  // The writer's own line says what became of the journal.
  if (j.writer && j.writer->failed()) std::fprintf(stderr, "%s\n", j.writer->failure().c_str());
}

}  // namespace tarnwick
