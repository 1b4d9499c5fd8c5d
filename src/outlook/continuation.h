// Where the battle is heading: many continuations of it, by Monte-Carlo,
// with the answers held fixed. The runs draw from a stream of their own,
// seeded from the inputs, and run r always gets the same draws however the
// work is split into steps or threads. The runs are counted in fixed blocks,
// and the blocks' counts and sums combined in the blocks' order: the same
// inputs give the same figures, bit for bit, on any number of threads.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "battle/exchange.h"
#include "battle/exchange_answers.h"

namespace tarnwick {

// When a side falls and its run stops: at exactly 0 (the program's defeat,
// side 1 first when both are), or below a share of its strength now.
enum class StopRule : uint8_t { Defeat, Below75, Below50, Below25 };

struct ContinuationInputs {
  ExchangeWork start;     // the state the next exchange begins from
  ExchangeAnswers next;   // the next exchange
  ExchangeAnswers later;  // every exchange after it
  int ahead = 20;         // exchanges at most, 1 to 99
  StopRule stop = StopRule::Defeat;
  int runs = 100000;  // 10,000, 100,000 or 1,000,000
};

// An estimate with its standard error and a 95% interval (low..high).
struct Estimate {
  double value = 0;
  double error = 0;
  double low = 0, high = 0;
};

// A percentile of the exchange at which a side falls, counting runs in which
// it does not fall within `ahead` as falling after it (ahead + 1, shown as
// "beyond"), with a 95% interval from the order statistics.
struct ExchangePercentile {
  int at = 0;
  int low = 0;
  int high = 0;
};

struct SideFigures {
  Estimate fallChance;                       // falls within `ahead`
  std::array<ExchangePercentile, 3> fallAt;  // 5th, 50th, 95th
  Estimate remaining;                        // strength at the stop (or after `ahead`)
};

struct ContinuationFigures {
  int runsDone = 0;
  int runsWanted = 0;
  std::array<SideFigures, 3> sides;
  Estimate faultChance;  // a run ended by an Overflow or a division by zero
};

class Continuation {
 public:
  // Runs counted together, whatever the threads: a few milliseconds' work.
  static constexpr int kBlockRuns = 1024;

  explicit Continuation(const ContinuationInputs& inputs);
  // Stops the threads, if any, and waits for them: none outlives it.
  ~Continuation();
  Continuation(const Continuation&) = delete;
  Continuation& operator=(const Continuation&) = delete;

  // Does up to maxRuns more runs on this thread; true once all are done.
  bool step(int maxRuns);
  // Does the rest on `threads` threads of its own, from the first block not
  // yet begun; returns at once.
  void runOn(int threads);
  // With the threads running: waits until at least `blocks` more blocks are
  // done, or all are; true once all are done.
  bool waitForBlocks(int blocks);
  bool done() const;
  // Of the blocks done one after another from the first.
  ContinuationFigures figures() const;
  const ContinuationInputs& inputs() const { return inputs_; }

 private:
  // The counts of one block of runs. Per side: falls at exchange i
  // (1..ahead); slot ahead + 1 for "not within"; sums of the remaining
  // strength and its square.
  struct Block {
    int runs = 0;
    int64_t faults = 0;
    std::array<std::vector<int64_t>, 3> fallsAt;
    std::array<double, 3> remainingSum{};
    std::array<double, 3> remainingSquares{};
  };

  // Runs first .. first + count - 1 side by side, each exchange stage by
  // stage across them: independent runs interleaved keep the processor busy
  // while each waits on its own chain of divisions.
  void runBatch(int64_t first, int count, Block& into) const;
  void runBlock(std::size_t b);
  void work(const std::stop_token& stop);
  std::size_t blocksDone() const;

  ContinuationInputs inputs_;
  uint64_t seed_;
  std::vector<Block> blocks_;
  // Each block is written by one thread, then marked done; read only once
  // marked.
  std::unique_ptr<std::atomic<bool>[]> blockDone_;
  std::atomic<std::size_t> nextBlock_{0};
  std::atomic<int> doneCount_{0};
  int runsDone_ = 0;  // by step(), on this thread
  std::mutex mutex_;
  std::condition_variable blockFinished_;
  std::vector<std::jthread> threads_;
};

}  // namespace tarnwick
