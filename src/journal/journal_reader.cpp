#include "journal/journal_reader.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "journal/journal_format.h"
#include "journal/journal_line_reader.h"
#include "journal/journal_lock.h"
#include "system/file_descriptor.h"
#include "terminal/command_keys.h"
#include "terminal/keys.h"
#include "journal/shown_text.h"

namespace tarnwick {

namespace {

using journal::fields;
using journal::parseUnsigned;

JournalProblem problem(JournalProblem::Kind kind, const std::string& path, const std::string& what) {
  return JournalProblem{kind, pathLead(path) + what};
}

std::optional<bool> printerKind(std::string_view field) {
  if (field == "file") return false;
  if (field == "command") return true;
  return std::nullopt;
}

std::optional<int64_t> parseStartSize(std::string_view field) {
  if (field == "-1") return -1;
  std::optional<uint64_t> size = parseUnsigned(field);
  if (!size || *size > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
  return static_cast<int64_t>(*size);
}

// `printer <file|command> <hex target> <offset>`
std::optional<JournalDestination> parsePrinter(const std::vector<std::string_view>& f) {
  if (f.size() != 4) return std::nullopt;
  std::optional<bool> isCommand = printerKind(f[1]);
  std::optional<std::string> target = journal::unhex(f[2]);
  std::optional<uint64_t> offset = parseUnsigned(f[3]);
  if (!isCommand || !target || !offset) return std::nullopt;
  JournalDestination d;
  d.isCommand = *isCommand;
  d.target = std::move(*target);
  d.streamOffset = *offset;
  return d;
}

// `options <width> <time|-> <file|command> <hex target>`
std::optional<JournalOptions> parseOptions(const std::vector<std::string_view>& f) {
  if (f.size() != 5 || (f[1] != "80" && f[1] != "40")) return std::nullopt;
  JournalOptions o;
  o.width = f[1] == "80" ? 80 : 40;
  if (f[2] != "-") {
    o.fixedTime = journal::parseTime(f[2]);
    if (!o.fixedTime) return std::nullopt;
  }
  std::optional<bool> isCommand = printerKind(f[3]);
  std::optional<std::string> target = journal::unhex(f[4]);
  if (!isCommand || !target) return std::nullopt;
  o.printerIsCommand = *isCommand;
  o.printerTarget = std::move(*target);
  return o;
}

// The lowest stream offset the destination's next `delivered` or `opened`
// may give. Only a withdrawal lowers it (below where it took over, too, when
// answers are taken back that far).
uint64_t lowestNext(const JournalDestination& d) { return provenDelivered(d); }

// Keys journaled so far: taken by then, for a record of an earlier version
// that does not say.
uint64_t keysJournaled(const JournalContents& c) { return c.keys.size(); }

// `<type> <offset> [<keys taken>]`: the offset, and the keys taken (never
// more than were journaled before it).
bool parseOffsetAndKeys(const std::vector<std::string_view>& f, const JournalContents& c, uint64_t& offset,
                        uint64_t& keys) {
  if (f.size() != 2 && f.size() != 3) return false;
  std::optional<uint64_t> o = parseUnsigned(f[1]);
  std::optional<uint64_t> k = f.size() == 3 ? parseUnsigned(f[2]) : std::optional<uint64_t>(keysJournaled(c));
  if (!o || !k || *k > keysJournaled(c)) return false;
  offset = *o;
  keys = *k;
  return true;
}

// Keeps a delivery fact for the replay; a run of counts (`delivered`, or
// `withdrawal`) at one key is one fact, its last, so that a command's count
// at every byte costs no memory.
void note(JournalContents& c, DeliveryEvent e) {
  using Kind = DeliveryEvent::Kind;
  if (!c.deliveries.empty() && (e.kind == Kind::Delivered || e.kind == Kind::Withdrawal) &&
      c.deliveries.back().kind == e.kind && c.deliveries.back().keysTaken == e.keysTaken) {
    c.deliveries.back() = e;
    return;
  }
  c.deliveries.push_back(e);
}

// Applies one record after the header; returns what is wrong with it, if anything.
std::optional<std::string> apply(std::string_view body, size_t lineNumber, JournalContents& c) {
  using Kind = DeliveryEvent::Kind;
  std::vector<std::string_view> f = fields(body);
  std::string_view type = f[0];
  if (lineNumber == 2) {
    if (type != "options") return "the options should come here";
    std::optional<JournalOptions> options = parseOptions(f);
    if (!options) return "malformed options record";
    c.options = std::move(*options);
    return std::nullopt;
  }
  if (lineNumber == 3 && type != "printer") return "the first printer record should come here";

  if (type == "key") {
    std::optional<std::string> key;
    if (f.size() == 2) key = journal::unhex(f[1]);
    if (!key || !journal::isKeyText(*key)) return "malformed key record";
    c.keys.push_back(std::move(*key));
  } else if (type == "undo" || type == "redo" || type == "view") {
    if (f.size() != 1) return "malformed " + std::string(type) + " record";
    const unsigned char code = type == "undo" ? keys::kUndo : type == "redo" ? keys::kRedo : keys::kOutlook;
    c.keys.push_back(keys::special(code));
  } else if (type == "withdrawn" || type == "cut") {
    uint64_t at = 0, keys = 0;
    if (!parseOffsetAndKeys(f, c, at, keys)) return "malformed " + std::string(type) + " record";
    std::optional<uint64_t> offset = at;
    JournalDestination& d = c.destinations.back();
    if (*offset > provenDelivered(d)) return std::string(type) + " record beyond what was delivered";
    note(c, DeliveryEvent{type == "cut" ? Kind::Cut : Kind::Withdrawn, at, -1, 0, 0, keys});
    d.delivered = offset;
    // A file cut back below its last opening: its size then stood for more
    // of the stream than stands now.
    if (d.openedAt && *d.openedAt > *offset) {
      uint64_t back = *d.openedAt - *offset;
      if (d.startSize && *d.startSize >= 0 && static_cast<uint64_t>(*d.startSize) >= back) *d.startSize -= back;
      d.openedAt = offset;
    }
  } else if (type == "withdrawal") {
    uint64_t taken = 0, keys = 0;
    if (!parseOffsetAndKeys(f, c, taken, keys)) return "malformed withdrawal record";
    note(c, DeliveryEvent{Kind::Withdrawal, taken, -1, 0, 0, keys});
  } else if (type == "time") {
    std::optional<TimeOfDay> t;
    if (f.size() == 2) t = journal::parseTime(f[1]);
    if (!t) return "malformed time record";
    c.times.push_back(*t);
  } else if (type == "printer") {
    std::optional<JournalDestination> d = parsePrinter(f);
    if (!d) return "malformed printer record";
    if (c.destinations.empty() && d->streamOffset != 0) return "the first printer record must start at 0";
    note(c, DeliveryEvent{Kind::Printer, d->streamOffset, -1, 0, 0, keysJournaled(c)});
    c.destinations.push_back(std::move(*d));
  } else if (type == "opened") {
    if (f.size() < 4 || f.size() > 6) return "malformed opened record";
    std::optional<int64_t> size = parseStartSize(f[1]);
    std::optional<uint64_t> dev = parseUnsigned(f[2]);
    std::optional<uint64_t> ino = parseUnsigned(f[3]);
    std::optional<uint64_t> at = f.size() >= 5 ? parseUnsigned(f[4]) : std::nullopt;
    std::optional<uint64_t> keys = f.size() == 6 ? parseUnsigned(f[5]) : std::optional<uint64_t>(keysJournaled(c));
    if (!size || !dev || !ino || (f.size() >= 5 && !at) || !keys || *keys > keysJournaled(c))
      return "malformed opened record";
    JournalDestination& d = c.destinations.back();
    if (at) {
      // Each opening ties the file's size to the stream offset it stands for.
      if (*at < lowestNext(d)) return "opened record goes backwards";
      note(c, DeliveryEvent{Kind::Opened, *at, *size, *dev, *ino, *keys});
      d.startSize = size;
      d.dev = dev;
      d.ino = ino;
      d.openedAt = at;
      // Older journals: a destination opened again after a resume keeps where our bytes began.
    } else if (!d.startSize) {
      note(c, DeliveryEvent{Kind::Opened, d.streamOffset, *size, *dev, *ino, *keys});
      d.startSize = size;
      d.dev = dev;
      d.ino = ino;
    }
  } else if (type == "delivered") {
    uint64_t at = 0, keys = 0;
    if (!parseOffsetAndKeys(f, c, at, keys)) return "malformed delivered record";
    std::optional<uint64_t> offset = at;
    JournalDestination& d = c.destinations.back();
    if (*offset < lowestNext(d)) {
      return "delivered record goes backwards";
    }
    note(c, DeliveryEvent{Kind::Delivered, at, -1, 0, 0, keys});
    d.delivered = offset;
  } else if (type == "undelivered") {
    // The destination gave back what it had not taken (a command that
    // stopped reading): the stream from here on is still to be delivered.
    uint64_t at = 0, keys = 0;
    if (!parseOffsetAndKeys(f, c, at, keys)) return "malformed undelivered record";
    std::optional<uint64_t> offset = at;
    JournalDestination& d = c.destinations.back();
    if (*offset < d.streamOffset || *offset > provenDelivered(d)) return "undelivered record beyond what was delivered";
    note(c, DeliveryEvent{Kind::Undelivered, at, -1, 0, 0, keys});
    d.delivered = offset;
  } else if (type == "resumed" || type == "finished") {
    if (f.size() != 1) return "malformed " + std::string(type) + " record";
    if (type == "finished") c.finished = true;
  } else if (type == "campaign") {
    std::optional<std::string> fact;
    if (f.size() == 2) fact = journal::unhex(f[1]);
    if (!fact) return "malformed campaign record";
    c.campaign.push_back(std::move(*fact));
  } else if (type == "options") {
    return "options record out of place";
  } else {
    return "unknown record";
  }
  return std::nullopt;
}

// A journal's records, checked line by line as they are read.
JournalReading parseLines(JournalLineReader& lines, const std::string& path, const std::string& version,
                          size_t recordLimit, size_t stopAtKeys = SIZE_MAX) {
  using Status = JournalLineReader::Status;
  JournalReading reading;
  JournalContents c;
  c.path = path;
  auto damaged = [&](const std::string& what) {
    reading.result = problem(JournalProblem::Kind::Damaged, path, what);
    return reading;
  };
  auto damagedAt = [&](size_t lineNumber, const std::string& what) {
    return damaged("damaged at line " + std::to_string(lineNumber) + " (" + what + ")");
  };

  const std::string magic = std::string(journal::kMagic) + ' ';
  size_t lineNumber = 0;
  for (;;) {
    std::string_view line;
    // The header, held to its own short bound, is checked before any other line.
    Status status = lines.next(line, lineNumber == 0 ? journal::kMaxHeaderLength : journal::kMaxLineLength);
    if (status == Status::End) break;
    if (status == Status::ReadError) {
      reading.result = problem(JournalProblem::Kind::Unreadable, path, std::strerror(lines.error()));
      return reading;
    }
    if (status == Status::TornTail) {
      c.tornTail = true;
      break;
    }
    ++lineNumber;
    if (status == Status::TooLong) {
      if (lineNumber == 1) return damaged("not a tarnwick journal");
      return damagedAt(lineNumber, "longer than any record");
    }
    std::optional<std::string_view> body = journal::decodeLine(line);
    if (lineNumber == 1) {
      if (line.substr(0, magic.size()) != magic) return damaged("not a tarnwick journal");
      if (!body) return damagedAt(1, "check sum does not match");
      // The blank after the magic word may be the check's own.
      if (body->size() <= magic.size()) return damagedAt(1, "no version");
      c.version = std::string(body->substr(magic.size()));
      if (c.version != version) {
        reading.result = problem(
            JournalProblem::Kind::OtherVersion, path,
            "written by tarnwick " + excerpt(c.version) + ", this is tarnwick " + printable(version));
        return reading;
      }
    } else {
      if (!body) return damagedAt(lineNumber, "check sum does not match");
      if (c.finished) return damagedAt(lineNumber, "record after the finished record");
      if (std::optional<std::string> wrong = apply(*body, lineNumber, c)) return damagedAt(lineNumber, *wrong);
      // A run of one kind of delivery fact at one key is kept as one: the
      // rest (an opening a run, a withdrawal an undo) come no more often
      // than the keys that bring them.
      if (c.keys.size() + c.times.size() + c.destinations.size() > recordLimit ||
          c.deliveries.size() > 4 * recordLimit || c.campaign.size() > recordLimit) {
        return damagedAt(lineNumber, "more records than a battle's journal holds");
      }
    }
    c.validLength = lines.consumed();
    if (c.keys.size() >= stopAtKeys) break;
  }
  if (lineNumber < 3) {
    reading.headIncomplete = true;
    return damaged(lineNumber == 0 && !c.tornTail ? "empty journal" : "cut off before its first records");
  }
  reading.result = std::move(c);
  return reading;
}

}  // namespace

JournalReading parseJournal(std::string_view data, const std::string& path, const std::string& version,
                            size_t recordLimit) {
  JournalLineReader lines(data);
  JournalReading reading = parseLines(lines, path, version, recordLimit);
  if (auto* p = std::get_if<JournalProblem>(&reading.result); p && p->kind == JournalProblem::Kind::OtherVersion) {
    reading.endsFinished = endsFinished(data);
  }
  return reading;
}

JournalReading parseJournalFile(int fd, const std::string& path, const std::string& version, size_t recordLimit) {
  JournalLineReader lines(fd);
  JournalReading reading = parseLines(lines, path, version, recordLimit);
  struct stat st;
  if (auto* p = std::get_if<JournalProblem>(&reading.result);
      p && p->kind == JournalProblem::Kind::OtherVersion && ::fstat(fd, &st) == 0) {
    reading.endsFinished = endsFinished(fd, static_cast<uint64_t>(st.st_size));
  }
  return reading;
}

namespace {

// Opens the journal at `path` to read, and finds it a regular file.
std::optional<JournalProblem> openJournal(const std::string& path, FileDescriptor& fd, struct stat& st) {
  using Kind = JournalProblem::Kind;
  // O_NONBLOCK: a FIFO in the journal's place must not hang the open.
  fd = FileDescriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.valid()) {
    int error = errno;
    return error == ENOENT ? problem(Kind::Missing, path, "no such journal")
                           : problem(Kind::Unreadable, path, std::strerror(error));
  }
  if (::fstat(fd.get(), &st) != 0) return problem(Kind::Unreadable, path, std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return problem(Kind::Unreadable, path, "not a regular file");
  return std::nullopt;
}

}  // namespace

JournalReading inspectJournal(const std::string& path, const std::string& version) {
  using Kind = JournalProblem::Kind;
  JournalReading reading;
  FileDescriptor fd;
  struct stat st;
  if (std::optional<JournalProblem> p = openJournal(path, fd, st)) {
    reading.result = std::move(*p);
    return reading;
  }
  // A shared lock clashes only with a writer's exclusive one, so two
  // readers never see each other as a running program.
  if (::flock(fd.get(), LOCK_SH | LOCK_NB) != 0) {
    int error = errno;
    reading.result = error == EWOULDBLOCK ? problem(Kind::InUse, path, "is in use by a running tarnwick")
                                          : problem(Kind::Unreadable, path,
                                                    std::string("cannot test its lock: ") + std::strerror(error));
    // A program that has finished its battle may hold the journal a moment longer.
    reading.endsFinished = error == EWOULDBLOCK && endsFinished(fd.get(), static_cast<uint64_t>(st.st_size));
    return reading;
  }
  ::flock(fd.get(), LOCK_UN);

  reading = parseJournalFile(fd.get(), path, version);
  if (auto* c = std::get_if<JournalContents>(&reading.result); c && c->finished) {
    reading.result = problem(Kind::Finished, path, "already finished");
  }
  return reading;
}

JournalReading parseJournalStart(int fd, const std::string& path, const std::string& version, size_t keys) {
  JournalLineReader lines(fd);
  return parseLines(lines, path, version, kMaxKeptRecords, keys);
}

JournalReading takeJournal(const std::string& path, const std::string& version, FileDescriptor& held,
                           size_t recordLimit) {
  using Kind = JournalProblem::Kind;
  held.reset();
  JournalReading reading;
  FileDescriptor fd;
  struct stat st;
  if (std::optional<JournalProblem> p = openJournal(path, fd, st)) {
    reading.result = std::move(*p);
    return reading;
  }
  if (!lockJournal(fd.get())) {
    int error = errno;
    reading.result = error == EWOULDBLOCK ? problem(Kind::InUse, path, "is in use by a running tarnwick")
                                          : problem(Kind::Unreadable, path,
                                                    std::string("cannot lock the journal: ") + std::strerror(error));
    reading.endsFinished = error == EWOULDBLOCK && endsFinished(fd.get(), static_cast<uint64_t>(st.st_size));
    return reading;
  }
  // Removed (by tidying that took the lock before us) since it was opened.
  if (!namesFile(path, fd.get())) {
    reading.result = problem(Kind::Missing, path, "no such journal");
    return reading;
  }
  reading = parseJournalFile(fd.get(), path, version, recordLimit);
  if (auto* c = std::get_if<JournalContents>(&reading.result); c && c->finished) {
    reading.result = problem(Kind::Finished, path, "already finished");
  } else if (c) {
    held = std::move(fd);
  }
  return reading;
}

std::variant<JournalContents, JournalProblem> readJournal(const std::string& path, const std::string& version) {
  return inspectJournal(path, version).result;
}

namespace {

const std::string& finishedLine() {
  static const std::string line = journal::encodeLine("finished");
  return line;
}

// The `count` bytes from `offset`; nullopt when they cannot all be read.
std::optional<std::string> bytesAt(int fd, uint64_t offset, size_t count) {
  std::string got(count, '\0');
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::pread(fd, got.data() + done, count - done, static_cast<off_t>(offset + done));
    if (n <= 0) return std::nullopt;
    done += static_cast<size_t>(n);
  }
  return got;
}

}  // namespace

bool startsWithHeader(int fd, const std::string& version) {
  const std::string header = journal::encodeLine(std::string(journal::kMagic) + ' ' + version);
  return bytesAt(fd, 0, header.size()) == header;
}

bool endsFinished(std::string_view bytes) {
  const std::string& line = finishedLine();
  if (bytes.size() < line.size() || bytes.substr(bytes.size() - line.size()) != line) return false;
  return bytes.size() == line.size() || bytes[bytes.size() - line.size() - 1] == '\n';
}

bool endsFinished(int fd, uint64_t size) {
  // The finished line and the end of the line before it.
  size_t count = static_cast<size_t>(std::min<uint64_t>(size, finishedLine().size() + 1));
  if (count == 0) return false;
  std::optional<std::string> last = bytesAt(fd, size - count, count);
  return last && endsFinished(*last);
}

}  // namespace tarnwick
