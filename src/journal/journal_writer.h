// Writing a run's journal: every record is one write(2) of one line, made
// before the program acts on what it records, never held in a buffer and
// never synced (the kernel keeps what was written across a SIGKILL). The
// journal is locked with flock while its writer lives, so two runs never
// share one.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "journal/journal_contents.h"
#include "journal/journal_problem.h"
#include "system/clock.h"
#include "system/file_descriptor.h"

namespace tarnwick {

class JournalWriter {
 public:
  // Creates the folder (0700, parents too) when missing and a new journal in
  // it named "YYYYMMDD-HHMMSS-<pid>-<n>.journal", mode 0600 whatever the
  // umask, locks it, and writes the header, the options and the first
  // printer record (the options' destination, from offset 0). Throws
  // JournalError when the journal cannot be made; std::invalid_argument for
  // a width other than 80 or 40, a time of day that does not exist, or a
  // version that is empty, longer than journal::kMaxVersionLength or holds a
  // line break.
  static std::unique_ptr<JournalWriter> create(const std::optional<std::string>& folder, const std::string& version,
                                               const JournalOptions& options);
  // Journals on into a journal read back for a resume: locks it (JournalError
  // with kind InUse when a running program holds it, or when it changed since
  // it was read), cuts off a torn tail so the next record starts on a line of
  // its own, and writes `resumed`. Changes nothing when it throws before
  // that; a journal that cannot take `resumed` is left as it was, but for a
  // torn tail cut off (JournalError).
  static std::unique_ptr<JournalWriter> reopen(const JournalContents& contents);
  // The same for a journal read under the exclusive lock `held` still holds
  // (takeJournal): nothing can have changed it since, and the writer keeps
  // that lock. JournalError when `contents.path` no longer names that file.
  // It keeps no more records than `recordLimit`, the limit it was read with.
  static std::unique_ptr<JournalWriter> reopen(const JournalContents& contents, FileDescriptor held,
                                               size_t recordLimit = kMaxKeptRecords);

  ~JournalWriter();
  JournalWriter(const JournalWriter&) = delete;
  JournalWriter& operator=(const JournalWriter&) = delete;

  // A key text: one byte, or NUL and a code (std::invalid_argument otherwise).
  void key(const std::string& keyText);
  // Ctrl-Z, Ctrl-Y and Ctrl-O, in the keys' order: the reader gives them
  // back as the commands' key texts (terminal/command_keys.h).
  void undo();
  void redo();
  void outlook();
  void timeOfDay(const TimeOfDay& t);
  // A new destination takes over the record stream from `streamOffset`.
  void destination(bool isCommand, const std::string& target, uint64_t streamOffset);
  // The current destination was opened, with the stream delivered up to
  // `streamOffset`: a file's size then (-1 for a device or pipe) and its
  // identity. With these the file tells at a resume how much more it took.
  void opened(int64_t size, uint64_t dev, uint64_t ino, uint64_t streamOffset);
  // The current destination has taken the record stream up to `streamOffset`
  // (std::invalid_argument below where it took over, or below the last one).
  void delivered(uint64_t streamOffset);
  // The current destination did not take the stream from `streamOffset` on
  // after all (a command that stopped reading with bytes still in its pipe).
  void undelivered(uint64_t streamOffset);
  // Answers were taken back: the record stream ends at `streamOffset` again
  // and what the current destination held beyond it is withdrawn, journaled
  // before it is done: named on a line of its own (withdrawn; each byte of
  // that line taken is then journaled by withdrawal), or cut from a file
  // (cut). Below where the current destination took over, it takes over
  // again from there. std::invalid_argument beyond what was delivered.
  void withdrawn(uint64_t streamOffset);
  void cut(uint64_t streamOffset);
  void withdrawal(uint64_t bytesTaken);
  // How many keys the program has taken so far (the replayed ones
  // included): every delivery record says it, as keys are journaled ahead
  // of the program.
  void keysTaken(uint64_t count) { keysTaken_ = count; }
  // The last record: later calls write nothing.
  void finished();

  const std::string& path() const { return path_; }

  // A failed or short write (disk full...) must not end or stall the battle:
  // the writer stops journalling and keeps the one-line reason here.
  bool failed() const { return failed_; }
  const std::string& failure() const { return failure_; }

 private:
  JournalWriter(std::string path, FileDescriptor fd) : path_(std::move(path)), fd_(std::move(fd)) {}
  // Writes one record, as one write(2) but for the rest of a short write;
  // false once journalling has stopped. A `kept` record is one the reader
  // keeps for the replay (a key, a time, a printer record): no more of them
  // are written than it accepts.
  bool record(const std::string& body, bool kept = false);
  void takenBack(const char* type, uint64_t streamOffset);
  std::string taken() const;

  std::string path_;
  FileDescriptor fd_;  // a new journal's lock goes when it is closed
  bool failed_ = false;
  bool finished_ = false;
  std::string failure_;
  // The lowest offset the next `delivered` may give: the current
  // destination's takeover, or its last delivered offset.
  uint64_t delivered_ = 0;
  uint64_t takeover_ = 0;  // where the current destination took over
  uint64_t keysTaken_ = 0;
  size_t kept_ = 0;  // records the reader keeps, so far
  size_t recordLimit_ = kMaxKeptRecords;
  FileDescriptor lock_;  // a resume's lock, when taken apart from fd_
};

}  // namespace tarnwick
