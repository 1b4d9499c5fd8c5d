/*
 * Plays the battle on many times from one starting state and turns the tallies into chances,
 * percentiles and mean strengths with their intervals. Runs are grouped into blocks, each filled
 * by one thread, either the caller's through step() or a worker's after runOn(), and simulated in
 * small batches by runBatch(). A run's random stream depends on the seed and its own index, so the
 * split into steps, batches or threads leaves its outcome unchanged. figures() may be asked for at
 * any time and combines the blocks from the first up to the first unfinished one.
 */
#include "outlook/continuation.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "battle/summary.h"

namespace tarnwick {

namespace {

constexpr int kBatch = 16;

// Advances the caller's state by a fixed odd step and returns a mixed copy of it, so successive
// calls on one variable give a stream.
uint64_t splitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// FNV-1a over the inputs, field by field (never over padding).
struct Hash {
  uint64_t h = 0xCBF29CE484222325ull;
  void byte(uint8_t b) { h = (h ^ b) * 0x100000001B3ull; }
  // Low byte first by shifts, so the hash does not depend on the machine's byte order.
  void word(uint64_t v) {
    for (int i = 0; i < 8; ++i) byte(static_cast<uint8_t>(v >> (8 * i)));
  }
  void real(float f) { word(std::bit_cast<uint32_t>(f)); }
  void answers(const ExchangeAnswers& a) {
    byte(static_cast<uint8_t>(a.kind));
    word(static_cast<uint64_t>(a.distant.attacker));
    byte(static_cast<uint8_t>(a.distant.range));
    byte(static_cast<uint8_t>(a.distant.favouredWeapon));
    for (SideAnswer s : {a.close.longSpear, a.close.charge, a.close.general, a.close.rear})
      byte(static_cast<uint8_t>(s));
  }
};

// The same inputs give the same seed, and so the same figures. The constructor passes the inputs
// as given, before limits and defaults: ahead = 0 and ahead = 1 both play one exchange but from
// different seeds.
uint64_t seedOf(const ContinuationInputs& in) {
  Hash h;
  for (int s = 1; s <= 2; ++s) {
    const SideWork& side = in.start.side(s);
    h.real(side.strength);
    h.real(side.casualties);
    h.real(side.baseSize);
    for (char c : side.unitCode.letters) h.byte(static_cast<uint8_t>(c));
  }
  h.real(in.start.subMeleeCount);
  h.answers(in.next);
  h.answers(in.later);
  h.word(static_cast<uint64_t>(in.ahead));
  h.byte(static_cast<uint8_t>(in.stop));
  h.word(static_cast<uint64_t>(in.runs));
  return h.h;
}

double shareKept(StopRule stop) {
  switch (stop) {
    case StopRule::Below75: return 0.75;
    case StopRule::Below50: return 0.50;
    case StopRule::Below25: return 0.25;
    case StopRule::Defeat: break;
  }
  return 0;
}

constexpr double kZ95 = 1.959963984540054;

// The interval is Wilson's: it stays inside 0..1 and says something when
// no run, or every run, fell.
Estimate proportion(int64_t count, int64_t n) {
  // Without runs there is nothing to divide by. For 0 of 100 the interval below is 0 to about
  // 0.037, where the plain standard error would be 0.
  if (n == 0) return {};
  const double p = static_cast<double>(count) / static_cast<double>(n), dn = static_cast<double>(n);
  const double z2 = kZ95 * kZ95;
  const double centre = (p + z2 / (2 * dn)) / (1 + z2 / dn);
  const double half = kZ95 / (1 + z2 / dn) * std::sqrt(p * (1 - p) / dn + z2 / (4 * dn * dn));
  return {p, std::sqrt(p * (1 - p) / dn), std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

// The least value whose cumulative count reaches rank (1-based).
int valueAtRank(const std::vector<int64_t>& counts, double rank) {
  int64_t cumulative = 0;
  for (std::size_t i = 1; i < counts.size(); ++i) {
    cumulative += counts[i];
    if (static_cast<double>(cumulative) >= rank) return static_cast<int>(i);
  }
  return static_cast<int>(counts.size()) - 1;
}

}  // namespace

Continuation::Continuation(const ContinuationInputs& inputs) : inputs_(inputs), seed_(seedOf(inputs)) {
  if (inputs_.ahead < 1) inputs_.ahead = 1;
  if (inputs_.ahead > 99) inputs_.ahead = 99;
  if (inputs_.runs < 1) inputs_.runs = 1;
  inputs_.next = withDefaults(inputs_.next);
  inputs_.later = withDefaults(inputs_.later);
  // Rounded up, so the last block may be short; runBlock() and step() cut it off at inputs_.runs.
  blocks_.resize(static_cast<std::size_t>((inputs_.runs + kBlockRuns - 1) / kBlockRuns));
  // Slots 1..ahead count falls at that exchange, slot ahead + 1 the runs in which the side did not
  // fall; hence ahead + 2 slots.
  for (Block& block : blocks_)
    for (int s = 1; s <= 2; ++s) block.fallsAt[s].assign(static_cast<std::size_t>(inputs_.ahead) + 2, 0);
  blockDone_ = std::make_unique<std::atomic<bool>[]>(blocks_.size());
}

Continuation::~Continuation() {
  // All are asked to stop before any is joined, so they wind down together. A worker looks at the
  // request between blocks, so this waits for the blocks in hand.
  for (std::jthread& t : threads_) t.request_stop();
  threads_.clear();  // each joins
}

bool Continuation::done() const { return doneCount_.load() == static_cast<int>(blocks_.size()); }

// Does nothing once workers exist, since they own the remaining blocks. A batch never crosses a
// block's end: 20 runs asked for at the start of a block with room for them go as 16 and then 4.
bool Continuation::step(int maxRuns) {
  while (maxRuns > 0 && runsDone_ < inputs_.runs && threads_.empty()) {
    const std::size_t b = static_cast<std::size_t>(runsDone_ / kBlockRuns);
    Block& block = blocks_[b];
    const int blockEnd = std::min(inputs_.runs, static_cast<int>(b + 1) * kBlockRuns);
    const int count = std::min({maxRuns, blockEnd - runsDone_, kBatch});
    runBatch(runsDone_, count, block);
    block.runs += count;
    runsDone_ += count;
    maxRuns -= count;
    if (runsDone_ == blockEnd) {
      blockDone_[b].store(true, std::memory_order_release);
      ++doneCount_;
      // Workers started later take their first block from here, past those already finished.
      nextBlock_.store(b + 1);
    }
  }
  return done();
}

void Continuation::runOn(int threads) {
  if (!threads_.empty() || done()) return;
  // A block begun here is finished here: a block is one thread's.
  if (runsDone_ % kBlockRuns != 0) step(kBlockRuns - runsDone_ % kBlockRuns);
  for (int i = 0; i < std::max(1, threads); ++i)
    threads_.emplace_back([this](const std::stop_token& stop) { work(stop); });
}

void Continuation::work(const std::stop_token& stop) {
  while (!stop.stop_requested()) {
    // Hands each block number to one worker; numbers past the end just send the worker home.
    const std::size_t b = nextBlock_.fetch_add(1);
    if (b >= blocks_.size()) return;
    runBlock(b);
    {
      // The count changes under the mutex so that waitForBlocks() cannot test it, miss the
      // notification and then sleep on.
      const std::lock_guard<std::mutex> lock(mutex_);
      blockDone_[b].store(true, std::memory_order_release);
      ++doneCount_;
    }
    blockFinished_.notify_all();
  }
}

bool Continuation::waitForBlocks(int blocks) {
  if (threads_.empty()) return step(blocks * kBlockRuns);
  std::unique_lock<std::mutex> lock(mutex_);
  // Capped at the number of blocks, as a target beyond it would never be reached.
  const int target = std::min(doneCount_.load() + std::max(1, blocks), static_cast<int>(blocks_.size()));
  blockFinished_.wait(lock, [&] { return doneCount_.load() >= target; });
  return done();
}

void Continuation::runBlock(std::size_t b) {
  Block& block = blocks_[b];
  const int first = static_cast<int>(b) * kBlockRuns;
  const int end = std::min(inputs_.runs, first + kBlockRuns);
  for (int at = first; at < end; at += kBatch) {
    const int count = std::min(kBatch, end - at);
    runBatch(at, count, block);
    block.runs += count;
  }
}

void Continuation::runBatch(int64_t first, int count, Block& into) const {
  struct Run {
    uint64_t stream;
    ExchangeWork w;
    bool fault = false;
    std::array<bool, 3> fell{};
    int at = 0;
  };
  std::array<Run, kBatch> runs;
  // The runs still going, in order; a run that stops leaves the list.
  std::array<Run*, kBatch> going;
  for (int j = 0; j < count; ++j) {
    Run& r = runs[j];
    // Seeded by the run's index in the whole simulation, not its place in the batch.
    r.stream = seed_ ^ (static_cast<uint64_t>(first + j) * 0xD1B54A32D192ED03ull);
    splitMix(r.stream);
    r.w = inputs_.start;
    r.at = inputs_.ahead + 1;
    going[j] = &r;
  }
  int goingCount = count;
  auto leaveStopped = [&](auto&& stopped) {
    // Moves pointers only: the runs stay in place in `runs`, so the tally at the end still goes in
    // index order and its floating sums do not depend on the batching.
    goingCount = static_cast<int>(std::remove_if(going.begin(), going.begin() + goingCount, stopped) - going.begin());
  };
  // Stage by stage across the batch: one run's stage waits on its own
  // divisions, and the next run's, independent of it, fills the wait. A
  // run whose arithmetic faults leaves the batch at that stage.
  auto acrossGoing = [&](auto&& stage) {
    bool faulted = false;
    for (int k = 0; k < goingCount; ++k) {
      Run& r = *going[k];
      try {
        stage(r);
      } catch (const Fault&) {
        r.fault = faulted = true;
      }
    }
    // Removed after the loop, since removing inside it would shift the entries still to be
    // visited.
    if (faulted) leaveStopped([](const Run* r) { return r->fault; });
  };

  const double kept = shareKept(inputs_.stop);
  const std::array<double, 3> floorOf{0, kept * inputs_.start.side(1).strength, kept * inputs_.start.side(2).strength};
  for (int i = 1; i <= inputs_.ahead && goingCount > 0; ++i) {
    const ExchangeAnswers& answers = i == 1 ? inputs_.next : inputs_.later;
    for (ExchangeStage stage : stagesUpToTheDraws(answers.kind)) acrossGoing([&](Run& r) { stage(r.w, answers); });
    const int taken = drawsTaken(answers.kind);
    acrossGoing([&](Run& r) {
      Draws draws;
      // Uniform on the generator's grid, like its own draws: 24 bits / 2^24,
      // two draws from each 64 bits of the stream.
      for (int d = 0; d < taken; d += 2) {
        const uint64_t bits = splitMix(r.stream);
        // 24 bits fit a float exactly, so the value is never rounded up to 1. The first draw takes
        // the top 24 bits, the second the next 24.
        draws.r[d] = static_cast<float>(bits >> 40) * (1.0f / 16777216.0f);
        if (d + 1 < taken) draws.r[d + 1] = static_cast<float>((bits >> 16) & 0xFFFFFF) * (1.0f / 16777216.0f);
      }
      takeTheDraws(r.w, answers, draws);
    });
    bool fell = false;
    acrossGoing([&](Run& r) {
      settleCasualties(r.w);
      const ExchangeWork& w = r.w;
      if (inputs_.stop == StopRule::Defeat) {
        // As the program's defeat: side 1 first, and only one side.
        if (w.side(1).strength == 0)
          r.fell[1] = true;
        else if (w.side(2).strength == 0)
          r.fell[2] = true;
      } else {
        // Strictly below: from 1000 men under Below75 a side with 750 goes on and one with 749 has
        // fallen. Both sides can fall in the same exchange.
        for (int s = 1; s <= 2; ++s) r.fell[s] = w.side(s).strength < floorOf[s];
      }
      if (r.fell[1] || r.fell[2]) {
        r.at = i;
        fell = true;
      }
    });
    if (fell) leaveStopped([](const Run* r) { return r->fell[1] || r->fell[2]; });
  }
  for (int j = 0; j < count; ++j) {
    const Run& r = runs[j];
    if (r.fault) {
      ++into.faults;
      continue;
    }
    for (int s = 1; s <= 2; ++s) {
      // The run ends for both sides when one falls. With ahead = 5 and side 1 falling at exchange
      // 3, side 1 counts in slot 3 and side 2 in slot 6.
      ++into.fallsAt[s][static_cast<std::size_t>(r.fell[s] ? r.at : inputs_.ahead + 1)];
      const double left = r.w.side(s).strength;
      into.remainingSum[s] += left;
      into.remainingSquares[s] += left * left;
    }
  }
}

ContinuationFigures Continuation::figures() const {
  // The blocks done from the first on, combined in their order; a block
  // begun by step() counts as far as it has gone.
  Block all;
  for (int s = 1; s <= 2; ++s) all.fallsAt[s].assign(static_cast<std::size_t>(inputs_.ahead) + 2, 0);
  for (std::size_t b = 0; b < blocks_.size(); ++b) {
    const bool whole = blockDone_[b].load(std::memory_order_acquire);
    // While workers exist an unfinished block may be being written, so its tallies are not read.
    // Stopping at the first gap keeps the figures those of an unbroken series of runs from the
    // first.
    if (!whole && !(threads_.empty() && blocks_[b].runs > 0)) break;
    const Block& block = blocks_[b];
    all.runs += block.runs;
    all.faults += block.faults;
    for (int s = 1; s <= 2; ++s) {
      for (std::size_t i = 0; i < all.fallsAt[s].size(); ++i) all.fallsAt[s][i] += block.fallsAt[s][i];
      all.remainingSum[s] += block.remainingSum[s];
      all.remainingSquares[s] += block.remainingSquares[s];
    }
    if (!whole) break;
  }
  ContinuationFigures f;
  f.runsDone = all.runs;
  f.runsWanted = inputs_.runs;
  f.faultChance = proportion(all.faults, all.runs);
  const int64_t settled = all.runs - all.faults;
  for (int s = 1; s <= 2; ++s) {
    SideFigures& side = f.sides[s];
    const std::vector<int64_t>& counts = all.fallsAt[s];
    const int64_t beyond = counts[static_cast<std::size_t>(inputs_.ahead + 1)];
    // Out of all runs, faults included: with 1000 runs, 10 faults and 590 not fallen, the chance
    // is 400 / 1000. The percentiles and mean below are over the 990 settled runs.
    side.fallChance = proportion(settled - beyond, all.runs);
    if (settled > 0) {
      const double n = static_cast<double>(settled);
      for (std::size_t i = 0; i < 3; ++i) {
        const double q = i == 0 ? 0.05 : i == 1 ? 0.50 : 0.95;
        // The rank's own spread, from the binomial law, gives the interval without assuming a
        // shape for the counts. For n = 1000 and q = 0.5 it is about 31, so low and high are the
        // values at ranks 469 and 531.
        const double spread = 1.96 * std::sqrt(n * q * (1 - q));
        side.fallAt[i].at = valueAtRank(counts, std::max(1.0, std::ceil(n * q)));
        side.fallAt[i].low = valueAtRank(counts, std::max(1.0, std::floor(n * q - spread)));
        side.fallAt[i].high = valueAtRank(counts, std::min(n, std::ceil(n * q + spread)));
      }
      const double mean = all.remainingSum[s] / n;
      // Rounding can leave the difference slightly negative when the strengths are nearly equal,
      // and the square root would then be NaN.
      const double variance = std::max(0.0, all.remainingSquares[s] / n - mean * mean);
      const double error = std::sqrt(variance / n);
      side.remaining = {mean, error, mean - kZ95 * error, mean + kZ95 * error};
    }
  }
  return f;
}

}  // namespace tarnwick
