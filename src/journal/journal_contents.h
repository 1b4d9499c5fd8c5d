// What a journal holds: all a cut-off run needs to replay itself and to know
// how much of the printed record each destination already received.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "system/clock.h"

namespace tarnwick {

// Keys, times and printer records kept for the replay: far more than any
// battle is typed (days of keys without a pause, or a paste of megabytes),
// so that what a journal costs in memory has a bound too. The writer stops
// journalling rather than write a journal past it. The reader and the writer
// take a lower limit where a test needs a full journal that is cheap to make.
inline constexpr size_t kMaxKeptRecords = size_t{1} << 23;

// The run's options, as the replay must set them again.
struct JournalOptions {
  int width = 80;  // 80 or 40
  std::optional<TimeOfDay> fixedTime;
  bool printerIsCommand = false;
  std::string printerTarget;
};

// One destination of the printed record. Offsets count bytes of the record
// stream from the run's first byte, whichever destination took them.
struct JournalDestination {
  bool isCommand = false;
  std::string target;
  uint64_t streamOffset = 0;  // where it took over
  // From the last `opened` while it was current: the file's size then (-1
  // for a device or pipe), its identity, and the stream offset that size
  // stood for, all the stream before it delivered. A journal written before
  // `opened` gave that offset holds only its first `opened`, whose size is
  // where our bytes begin: openedAt is unset and the takeover offset counts.
  std::optional<int64_t> startSize;
  std::optional<uint64_t> dev, ino;
  std::optional<uint64_t> openedAt;
  // The last `delivered` while it was current (an absolute stream offset).
  // A file is its own witness and gets one at each line end only, and when a
  // resume finds it holding more than the journal knew; a device or a
  // command gets one for every write it takes. (Older journals hold one per
  // byte for files too.)
  std::optional<uint64_t> delivered;
};

// The one rule of what a journal proves the destination took: its last
// count, else what had been delivered at its last opening, else where it
// took over. Its next count may go no lower (but for a withdrawal).
inline uint64_t provenDelivered(const JournalDestination& d) {
  const uint64_t counted = d.delivered.value_or(d.streamOffset);
  const uint64_t opened = d.openedAt.value_or(d.streamOffset);
  return counted > opened ? counted : opened;
}

// One journaled fact of the record's delivery, in the order journaled. Each
// says how many keys the program had taken when it was journaled: keys are
// journaled as they arrive, ahead of the program, so only this tells the
// replay which of its builds of the record the fact is about.
struct DeliveryEvent {
  enum class Kind {
    Printer,      // a new destination takes over at `offset`
    Opened,       // opened with `offset` delivered: a file's `size` (-1 else) and identity
    Delivered,    // the destination holds the stream up to `offset`
    Undelivered,  // it never took the stream from `offset` on
    Withdrawn,    // from `offset` on withdrawn on paper: a withdrawal line is owed
    Cut,          // from `offset` on withdrawn: the file is owed a cut back
    Withdrawal    // of the owed withdrawal line, `offset` bytes taken
  };
  Kind kind = Kind::Delivered;
  uint64_t offset = 0;
  int64_t size = -1;
  uint64_t dev = 0, ino = 0;
  uint64_t keysTaken = 0;
};

struct JournalContents {
  std::string path;
  std::string version;
  JournalOptions options;
  std::vector<std::string> keys;                 // as decoded, in order
  std::vector<TimeOfDay> times;                  // each time of day read for seeding, in order
  std::vector<JournalDestination> destinations;  // in order; back() is the current one
  // Every delivery fact, but for a run of counts at one key kept as its last.
  std::vector<DeliveryEvent> deliveries;
  bool finished = false;
  bool tornTail = false;     // the last line was cut off while being written, and is ignored
  uint64_t validLength = 0;  // bytes of complete, valid lines
};

}  // namespace tarnwick
