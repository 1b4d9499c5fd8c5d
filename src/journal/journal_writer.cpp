#include "journal/journal_writer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <optional>
#include <string>
#include <variant>

#include "journal/journal_folder.h"
#include "journal/journal_format.h"
#include "journal/journal_lock.h"
#include "journal/journal_reader.h"
#include "system/file_descriptor.h"
#include "journal/shown_text.h"

namespace tarnwick {

namespace {

// Attempts at a fresh name before giving up; each takes the next number.
constexpr int kNameAttempts = 1000;

std::atomic<unsigned long> journalsMade{0};

const char* printerKind(bool isCommand) { return isCommand ? "command" : "file"; }

std::string printerRecord(bool isCommand, const std::string& target, uint64_t streamOffset) {
  return std::string("printer ") + printerKind(isCommand) + ' ' + journal::hex(target) + ' ' +
         std::to_string(streamOffset);
}

std::string optionsRecord(const JournalOptions& o) {
  return "options " + std::to_string(o.width) + ' ' + (o.fixedTime ? journal::timeText(*o.fixedTime) : "-") + ' ' +
         printerKind(o.printerIsCommand) + ' ' + journal::hex(o.printerTarget);
}

// Writes all of `line`: one write(2) but for the rest of a short write (a
// signal, or the disk filling up). 0, or the errno of the failure (EIO for
// a write that took nothing and gave no reason).
int writeAll(int fd, const std::string& line) {
  size_t done = 0;
  while (done < line.size()) {
    ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return n < 0 ? errno : EIO;
    }
  }
  return 0;
}

void checkTime(const TimeOfDay& t) {
  if (!journal::isValidTime(t)) throw std::invalid_argument("journal: not a time of day");
}

}  // namespace

std::unique_ptr<JournalWriter> JournalWriter::create(const std::optional<std::string>& folder,
                                                     const std::string& version, const JournalOptions& options) {
  if (options.width != 80 && options.width != 40) throw std::invalid_argument("journal: width must be 80 or 40");
  if (options.fixedTime) checkTime(*options.fixedTime);
  if (version.empty() || version.size() > journal::kMaxVersionLength || version.find('\n') != std::string::npos) {
    throw std::invalid_argument("journal: unfit program version");
  }
  createJournalFolder(folder);

  std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  const std::string base = folder->back() == '/' ? *folder : *folder + '/';
  std::string path;
  FileDescriptor fd;
  for (int attempt = 0; !fd.valid(); ++attempt) {
    path = base + journalFileName(local, static_cast<long>(::getpid()), ++journalsMade);
    fd = FileDescriptor(
        ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0600));
    if (!fd.valid() && (errno != EEXIST || attempt + 1 == kNameAttempts)) {
      throw JournalError(pathLead(path) + "cannot create the journal: " + std::strerror(errno));
    }
  }
  const int journalFd = fd.get();
  std::unique_ptr<JournalWriter> writer(new JournalWriter(path, std::move(fd)));
  auto fail = [&](const std::string& line) {
    ::unlink(path.c_str());
    throw JournalError(line);
  };
  // The journal holds the names typed; the umask may have left it open to others.
  if (::fchmod(journalFd, 0600) != 0) fail(pathLead(path) + "cannot create the journal: " + std::strerror(errno));
  // Blocking is safe on a file this new: only readers testing the lock may
  // hold it, and they let go at once.
  while (::flock(journalFd, LOCK_EX) != 0) {
    if (errno != EINTR) fail(pathLead(path) + "cannot lock the journal: " + std::strerror(errno));
  }
  if (!writer->record(std::string(journal::kMagic) + ' ' + version) || !writer->record(optionsRecord(options)) ||
      !writer->record(printerRecord(options.printerIsCommand, options.printerTarget, 0), true)) {
    fail(writer->failure_);
  }
  return writer;
}

std::unique_ptr<JournalWriter> JournalWriter::reopen(const JournalContents& contents) {
  using Kind = JournalProblem::Kind;
  const std::string& path = contents.path;
  FileDescriptor held;
  JournalReading now = takeJournal(path, contents.version, held);
  if (auto* p = std::get_if<JournalProblem>(&now.result)) throw JournalError(p->line, p->kind);
  // Read again under the lock: another run may have resumed it and let go
  // between the reading and now, and its records must not be cut off.
  const JournalContents& current = std::get<JournalContents>(now.result);
  if (current.validLength != contents.validLength) {
    throw JournalError(pathLead(path) + "was resumed by another tarnwick since it was read", Kind::InUse);
  }
  return reopen(current, std::move(held));
}

std::unique_ptr<JournalWriter> JournalWriter::reopen(const JournalContents& current, FileDescriptor held,
                                                     size_t recordLimit) {
  using Kind = JournalProblem::Kind;
  const std::string& path = current.path;
  FileDescriptor fd(::open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.valid()) {
    int error = errno;
    throw JournalError(pathLead(path) + "cannot reopen the journal: " + std::strerror(error),
                       error == ENOENT ? Kind::Missing : Kind::Unreadable);
  }
  // The path must still name the journal read: what stands there now may be another file.
  struct stat st, heldSt;
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || ::fstat(held.get(), &heldSt) != 0 ||
      st.st_dev != heldSt.st_dev || st.st_ino != heldSt.st_ino || !namesFile(path, held.get())) {
    throw JournalError(pathLead(path) + "not resumed: the journal read is no longer there", Kind::Missing);
  }
  if (current.finished) throw JournalError(pathLead(path) + "already finished", Kind::Finished);

  if (current.tornTail && ::ftruncate(fd.get(), static_cast<off_t>(current.validLength)) != 0) {
    throw JournalError(pathLead(path) + "cannot cut off the journal's torn last line: " + std::strerror(errno));
  }
  // Not the writer's own record: a journal that cannot take its first line
  // (at the file-size limit, on a full disk) is kept as it is, to be resumed
  // once it can be written, instead of being removed as a failing one is.
  if (int error = writeAll(fd.get(), journal::encodeLine("resumed")); error != 0) {
    throw JournalError(pathLead(path) + "cannot resume: the journal cannot be written: " + std::strerror(error),
                       Kind::Unreadable);
  }
  std::unique_ptr<JournalWriter> writer(new JournalWriter(path, std::move(fd)));
  writer->lock_ = std::move(held);
  const JournalDestination& d = current.destinations.back();
  writer->delivered_ = provenDelivered(d);
  writer->takeover_ = d.streamOffset;
  writer->kept_ = current.keys.size() + current.times.size() + current.destinations.size();
  writer->recordLimit_ = recordLimit;
  return writer;
}

JournalWriter::~JournalWriter() = default;

bool JournalWriter::record(const std::string& body, bool kept) {
  if (failed_ || finished_) return false;
  const std::string line = journal::encodeLine(body);
  // A line or a journal the reader would refuse is a failure too (a printer
  // path beyond any the system makes, a paste of many megabytes).
  std::optional<std::string> why;
  if (line.size() > journal::kMaxLineLength + 1) {
    why = "a record too long for a journal line";
  } else if (kept && kept_ >= recordLimit_) {
    why = "it holds as many keys as a journal may (" + std::to_string(recordLimit_) + ")";
  } else if (int error = writeAll(fd_.get(), line); error != 0) {
    why = std::strerror(error);
  }
  if (!why) {
    if (kept) ++kept_;
    return true;
  }
  failed_ = true;
  failure_ = pathLead(path_) + "cannot write the journal: " + *why + "; journalling stopped";
  // A journal that stops short would resume the battle at an earlier
  // point and print part of the record again: it goes.
  // Only while the path names this journal: another file may stand there now.
  if (namesFile(path_, fd_.get()) && ::ftruncate(fd_.get(), 0) == 0 && ::unlink(path_.c_str()) == 0) {
    failure_ += " and the journal was removed, as it could no longer resume the battle";
  } else {
    failure_ += "; do not resume it";
  }
  return false;
}

void JournalWriter::key(const std::string& keyText) {
  if (!journal::isKeyText(keyText)) throw std::invalid_argument("journal: not a key text");
  record("key " + journal::hex(keyText), true);
}

void JournalWriter::undo() { record("undo", true); }

void JournalWriter::redo() { record("redo", true); }

void JournalWriter::outlook() { record("view", true); }

void JournalWriter::timeOfDay(const TimeOfDay& t) {
  checkTime(t);
  record("time " + journal::timeText(t), true);
}

void JournalWriter::destination(bool isCommand, const std::string& target, uint64_t streamOffset) {
  record(printerRecord(isCommand, target, streamOffset), true);
  delivered_ = streamOffset;
  takeover_ = streamOffset;
}

void JournalWriter::opened(int64_t size, uint64_t dev, uint64_t ino, uint64_t streamOffset) {
  if (size < -1) throw std::invalid_argument("journal: size below -1");
  if (streamOffset < delivered_) throw std::invalid_argument("journal: opened below what was delivered");
  record("opened " + std::to_string(size) + ' ' + std::to_string(dev) + ' ' + std::to_string(ino) + ' ' +
         std::to_string(streamOffset) + taken());
  delivered_ = streamOffset;
}

void JournalWriter::delivered(uint64_t streamOffset) {
  // The reader takes a journal that goes backwards for a damaged one.
  if (streamOffset < delivered_) throw std::invalid_argument("journal: delivered offset goes backwards");
  record("delivered " + std::to_string(streamOffset) + taken());
  delivered_ = streamOffset;
}

void JournalWriter::undelivered(uint64_t streamOffset) {
  if (streamOffset < takeover_ || streamOffset > delivered_)
    throw std::invalid_argument("journal: undelivered offset outside what was delivered");
  record("undelivered " + std::to_string(streamOffset) + taken());
  delivered_ = streamOffset;
}

void JournalWriter::withdrawn(uint64_t streamOffset) { takenBack("withdrawn ", streamOffset); }

void JournalWriter::cut(uint64_t streamOffset) { takenBack("cut ", streamOffset); }

void JournalWriter::takenBack(const char* type, uint64_t streamOffset) {
  if (streamOffset > delivered_) throw std::invalid_argument("journal: withdrawn beyond what was delivered");
  record(type + std::to_string(streamOffset) + taken());
  delivered_ = streamOffset;
  if (streamOffset < takeover_) takeover_ = streamOffset;
}

void JournalWriter::withdrawal(uint64_t bytesTaken) { record("withdrawal " + std::to_string(bytesTaken) + taken()); }

void JournalWriter::campaign(const std::string& fact) { record("campaign " + journal::hex(fact)); }

std::string JournalWriter::taken() const { return ' ' + std::to_string(keysTaken_); }

void JournalWriter::finished() {
  record("finished");
  finished_ = true;
}

}  // namespace tarnwick
