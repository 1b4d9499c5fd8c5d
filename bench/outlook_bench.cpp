// The outlook's arithmetic, timed in process: the first frame's exact law
// of the next exchange (one core), and continuations by Monte-Carlo on one
// core, on two threads and on every processor this program may use.
//
//   first frame   exactNextExchange for the exchange in hand: both sides'
//                 laws, median of 50, against 5 ms
//   100k x 20     100,000 continuations of 20 exchanges that never stop
//                 early (neither side can fall), against 150 ms (25 ms on
//                 every processor, where there are 15 or more)
//   1M            1,000,000 continuations of up to 20, against 1.5 s
//                 (150 ms on every processor, where there are 15 or more)
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "battle/battle_state.h"
#include "battle/exchange.h"
#include "outlook/casualty_law.h"
#include "outlook/continuation.h"
#include "system/processors.h"
#include "statistics.h"

namespace {

using namespace tarnwick;
using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

ExchangeWork sides(float strength1, const char* code1, float strength2, const char* code2) {
  BattleState s;
  s.side(1).strength = strength1;
  s.side(1).unitCode = code1;
  s.side(2).strength = strength2;
  s.side(2).unitCode = code2;
  return s;
}

ExchangeAnswers answers(ExchangeKind kind) {
  ExchangeAnswers a;
  a.kind = kind;
  a.distant = {1, Range::Effective, YesNo::Yes};
  a.close = {SideAnswer::Side1, SideAnswer::Both, SideAnswer::Neither, SideAnswer::Side2};
  return withDefaults(a);
}

void row(const std::string& what, const bench::Spread& s, double limit, const char* limitText) {
  char figures[64];
  std::snprintf(figures, sizeof figures, "%.2f [%.2f-%.2f]", s.median, s.p25, s.p75);
  std::printf("%-44s %-24s %-10s %s\n", what.c_str(), figures, limitText, s.median < limit ? "met" : "MISSED");
}

void firstFrame(const char* what, const ExchangeWork& start, ExchangeKind kind) {
  std::vector<double> times;
  for (int i = 0; i < 50; ++i) {
    const Clock::time_point t = Clock::now();
    const CasualtyLaw law = exactNextExchange(start, answers(kind));
    times.push_back(millisecondsSince(t));
    if (!(law.sides[1].total() > 0 && law.sides[2].total() > 0)) std::printf("(no outcomes?)\n");
  }
  row(std::string("first frame: ") + what, bench::spreadOf(times), 5, "< 5 ms");
}

void continuations(const char* what, int runs, int threads, double limit, const char* limitText) {
  ContinuationInputs in;
  // Millions a side: twenty close exchanges never bring one down.
  in.start = sides(3000000, "ICSM", 2500000, "CCNU");
  in.next = in.later = answers(ExchangeKind::Close);
  in.ahead = 20;
  in.runs = runs;
  std::vector<double> times;
  for (int i = 0; i < 5; ++i) {
    const Clock::time_point t = Clock::now();
    Continuation c(in);
    if (threads <= 1) {
      while (!c.step(5000)) {
      }
    } else {
      c.runOn(threads);
      while (!c.waitForBlocks(threads)) {
      }
    }
    times.push_back(millisecondsSince(t));
  }
  row(std::string(what) + (threads <= 1 ? ", 1 core" : ", " + std::to_string(threads) + " threads"),
      bench::spreadOf(times), limit, limitText);
}

}  // namespace

int main() {
  std::printf("%-44s %-24s %-10s %s\n", "outlook (in process)", "ms: median [p25-p75]", "limit", "");
  firstFrame("close, 500 against 400", sides(500, "ICSM", 400, "CCNU"), ExchangeKind::Close);
  firstFrame("close, 5,000 against 4,000", sides(5000, "ICSM", 4000, "CCNU"), ExchangeKind::Close);
  firstFrame("distant, 500 shoot at 400", sides(500, "ICSM", 400, "CCNU"), ExchangeKind::Distant);
  firstFrame("distant, 5,000 shoot at 4,000", sides(5000, "ICSM", 4000, "CCNU"), ExchangeKind::Distant);
  firstFrame("close, 1,000,000 a side", sides(1000000, "ICSM", 1000000, "CCNU"), ExchangeKind::Close);
  firstFrame("distant, 1,000,000 a side", sides(1000000, "ICSM", 1000000, "CCNU"), ExchangeKind::Distant);
  const int all = availableProcessors();
  const bool many = all >= 15;
  continuations("100,000 x 20", 100000, 1, 150, "< 150 ms");
  continuations("100,000 x 20", 100000, 2, 150, "< 150 ms");
  continuations("100,000 x 20", 100000, all, many ? 25 : 150, many ? "< 25 ms" : "< 150 ms");
  continuations("1,000,000 x 20", 1000000, 1, 1500, "< 1.5 s");
  continuations("1,000,000 x 20", 1000000, 2, 1500, "< 1.5 s");
  continuations("1,000,000 x 20", 1000000, all, many ? 150 : 1500, many ? "< 150 ms" : "< 1.5 s");
  return 0;
}
