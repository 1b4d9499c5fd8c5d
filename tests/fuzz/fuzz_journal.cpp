// The journal's parser fed arbitrary bytes, from memory and as a file: the
// two readings must agree (the file is read as a stream of bounded lines,
// the bytes in place, and ASan sees any read past them), and a journal the
// parser accepts must replay without a crash, whatever its keys, times and
// delivered counts, exactly as a resume replays it. Each input is tried as
// it is, and again with every line's check sum made to hold, so that the
// records behind the check are reached too.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "journal/journal_format.h"
#include "journal/journal_reader.h"
#include "replay/journaled_clock.h"
#include "replay/journaled_printer.h"
#include "replay/journaled_terminal.h"
#include "replay/undoable_terminal.h"
#include "program/undoable_battle.h"
#include "support/fake_terminal.h"
#include "support/journal_bytes.h"
#include "system/fault.h"

namespace {

using namespace tarnwick;
using testing::headerVersion;
using testing::sealed;

bool sameReading(const JournalReading& a, const JournalReading& b) {
  if (a.headIncomplete != b.headIncomplete || a.result.index() != b.result.index()) return false;
  if (const auto* p = std::get_if<JournalProblem>(&a.result)) {
    const auto& q = std::get<JournalProblem>(b.result);
    // A problem is one short line.
    if (p->line.find('\n') != std::string::npos || p->line.size() > 512) return false;
    return p->kind == q.kind && p->line == q.line && a.endsFinished == b.endsFinished;
  }
  const auto& c = std::get<JournalContents>(a.result);
  const auto& d = std::get<JournalContents>(b.result);
  return c.keys == d.keys && c.times.size() == d.times.size() && c.destinations.size() == d.destinations.size() &&
         c.finished == d.finished && c.tornTail == d.tornTail && c.validLength == d.validLength;
}

// The same bytes as a file, read through a descriptor.
JournalReading readAsFile(std::string_view data, const std::string& version) {
  int fd = ::memfd_create("journal", MFD_CLOEXEC);
  if (fd < 0) std::abort();
  for (size_t done = 0; done < data.size();) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n <= 0) std::abort();
    done += static_cast<size_t>(n);
  }
  JournalReading reading = parseJournalFile(fd, "fuzz.journal", version);
  ::close(fd);
  return reading;
}

// As a resume replays it: unseen, on in-memory devices, then live until the
// keys are used up.
void replay(JournalContents& contents) {
  testing::FakeClock fixed;
  if (contents.options.fixedTime) fixed.time = *contents.options.fixedTime;
  testing::FakeBackend backend(&fixed);
  testing::BufferPrinterDevice device;
  const JournalDestination& last = contents.destinations.back();
  uint64_t delivered = last.delivered.value_or(last.streamOffset);
  bool holding = !contents.keys.empty();
  JournaledPrinterDevice record(device, nullptr, delivered, holding);
  JournaledClock clock(fixed, nullptr, std::move(contents.times));
  JournaledTerminal terminal(backend, nullptr, std::move(contents.keys), &record);
  // Through the undo layer, as the program runs: a journal's undo, redo and
  // withdrawn records are replayed too.
  UndoableTerminal undoable(terminal, &record);
  UndoableBattle battle(undoable, clock, record, contents.options.width);
  try {
    battle.play();
  } catch (const testing::KeysExhausted&) {
  } catch (const Fault&) {  // absurd sizes overflow, as they should
  } catch (const BreakRequest&) {
  }
}

void check(std::string_view data) {
  std::string version = headerVersion(data);
  for (const std::string& v : {version.empty() ? std::string("fuzz") : version, std::string("other")}) {
    JournalReading inMemory = parseJournal(data, "fuzz.journal", v);
    if (!sameReading(inMemory, readAsFile(data, v))) std::abort();
    if (auto* contents = std::get_if<JournalContents>(&inMemory.result)) {
      if (contents->validLength > data.size() || contents->destinations.empty()) std::abort();
      if (!contents->finished && contents->keys.size() <= 20000) replay(*contents);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  check(std::string_view(reinterpret_cast<const char*>(bytes), size));
  // In a buffer of its own size, so that a read past its end is caught.
  const std::string s = sealed(std::string_view(reinterpret_cast<const char*>(bytes), size));
  std::unique_ptr<char[]> exact(new char[s.size()]);
  std::memcpy(exact.get(), s.data(), s.size());
  check(std::string_view(exact.get(), s.size()));
  return 0;
}
