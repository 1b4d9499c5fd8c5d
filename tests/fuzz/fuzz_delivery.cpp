// Cuts and resumes: a battle with a record, its keys in bursts typed ahead
// of the program, Ctrl-Z and Ctrl-Y among them, played once uncut and
// journaled; then set up again as cut off at one of its journal lines or
// record writes, a note perhaps appended to its record file, and resumed
// (to the same destination or a new one) with the keys the journal lacks.
// A record file must then hold the record of the answers that stand, and
// nothing else is ever removed; paper, its withdrawal lines applied, must
// read the same, whether or not the byte written at the cut and not yet
// journaled went out.
//
// The input: a byte of flags (bit 0: a file, else paper; bit 1: a new
// destination at the resume; bit 2: a note between the runs), two bytes
// that choose the cut, then keys, each byte one of a battle's answers,
// Ctrl-Z or Ctrl-Y (its own byte, or any other that picks one); 0xFF
// ends a burst.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "journal/journal_reader.h"
#include "journal/journal_writer.h"
#include "support/delivery_cuts.h"
#include "terminal/keys.h"

namespace {

using namespace tarnwick;
using testing::Keys;

const Keys kSetUp = {" ", "y", "A",  "\r", "1", "0", "0",  "\r", "c", "c", "y",
                     "m", "B", "\r", "1",  "2", "0", "\r", "i",  "c", "y", "m"};
const Keys kAnswers = {"d",
                       "1",
                       "2",
                       "u",
                       "b",
                       "y",
                       "n",
                       " ",
                       "x",
                       "c",
                       "i",
                       "m",
                       "o",
                       "s",
                       "w",
                       "p",
                       "\r",
                       "5",
                       std::string(1, keys::kCtrlZ),
                       std::string(1, keys::kCtrlY),
                       "e"};
const std::string kNote = "NOTE\r\n";

const std::string& folder() {
  static const std::string path = [] {
    char pattern[] = "/tmp/tarnwick-fuzz-delivery-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    return std::string(pattern);
  }();
  return path;
}

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

[[noreturn]] void failed(const char* what, const std::string& got, const std::string& expected) {
  std::fprintf(stderr, "%s\n--- got:\n%s\n--- expected:\n%s\n", what, got.c_str(), expected.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > 600) return 0;
  const bool file = data[0] & 1, newDestination = data[0] & 2, note = (data[0] & 4) && file;
  const size_t chosen = static_cast<size_t>(data[1]) << 8 | data[2];
  std::vector<Keys> bursts = {kSetUp};
  Keys keys = kSetUp;
  bursts.emplace_back();
  for (size_t i = 3; i < size; ++i) {
    if (data[i] == 0xFF) {
      bursts.emplace_back();
      continue;
    }
    // An answer's own byte is that answer; any other byte picks one.
    std::string k(1, static_cast<char>(data[i]));
    if (std::find(kAnswers.begin(), kAnswers.end(), k) == kAnswers.end()) k = kAnswers[data[i] % kAnswers.size()];
    bursts.back().push_back(k);
    keys.push_back(k);
  }

  const JournalOptions options{80, std::nullopt, false, "the record"};
  std::string path;
  std::unique_ptr<testing::TracedDevice> device;
  {
    std::unique_ptr<JournalWriter> writer = JournalWriter::create(folder(), "fuzz", options);
    path = writer->path();
    device = std::make_unique<testing::TracedDevice>(file, "", path);
    testing::play(*device, writer.get(), nullptr, bursts, 0);
  }
  const testing::TracedDevice& traced = *device;
  const std::string journal = fileBytes(path);
  std::filesystem::remove(path);

  // The point of the cut: after a journal line, or after a record write.
  size_t journalBytes = 0;
  std::string held;
  {
    std::vector<std::pair<size_t, std::string>> points;
    size_t write = 0;
    for (size_t end = journal.find('\n'); end != std::string::npos; end = journal.find('\n', end + 1)) {
      for (; write < traced.writes.size() && traced.writes[write].journalSize < end + 1; ++write)
        points.emplace_back(traced.writes[write].journalSize, traced.writes[write].after);
      points.emplace_back(end + 1, write > 0 ? traced.writes[write - 1].after : "");
    }
    if (points.empty()) return 0;
    journalBytes = points[chosen % points.size()].first;
    held = points[chosen % points.size()].second;
  }
  const std::string cutPath = folder() + "/cut.journal";
  { std::ofstream(cutPath, std::ios::binary | std::ios::trunc) << journal.substr(0, journalBytes); }
  ::chmod(cutPath.c_str(), 0600);
  auto read = readJournal(cutPath, "fuzz");
  if (!std::holds_alternative<JournalContents>(read)) {
    std::filesystem::remove(cutPath);
    return 0;  // cut before its first records, or after it finished
  }
  JournalContents contents = std::get<JournalContents>(read);
  const size_t out = held.size();
  testing::TracedDevice old(file, note ? held + kNote : held);
  testing::TracedDevice fresh(file, "");
  testing::Outcome resumed;
  {
    std::unique_ptr<JournalWriter> writer = JournalWriter::reopen(contents);
    std::vector<Keys> rest = {Keys(keys.begin() + static_cast<std::ptrdiff_t>(contents.keys.size()), keys.end())};
    resumed = testing::play(newDestination ? fresh : old, writer.get(), &contents, rest, contents.times.size(),
                            newDestination ? &old : nullptr);
  }
  std::filesystem::remove(cutPath);

  const std::string expected = testing::recordOf(resumed.standing);
  std::string paper = old.bytes + fresh.bytes;
  if (note) {
    if (old.bytes.compare(out, kNote.size(), kNote) != 0) failed("the note was removed", old.bytes, held + kNote);
    paper.erase(out, kNote.size());
  }
  if (file && !newDestination && !note) {
    if (paper != expected) failed("the record file is not the record of the answers that stand", paper, expected);
    return 0;
  }
  std::optional<std::string> applied = testing::applyWithdrawals(paper);
  if (applied != expected) failed("the paper, its withdrawals applied, is not the standing record", paper, expected);
  return 0;
}
