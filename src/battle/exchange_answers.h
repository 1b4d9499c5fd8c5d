// Everything the referee answers in one exchange, each answer possibly not
// given yet: what the live exchange collects, and what the outlook varies.
#pragma once

#include <cstdint>

namespace tarnwick {

enum class ExchangeKind : uint8_t { Distant, Close };

// A close exchange's modifier answer: "1", "2", "B" (both) or "N" (neither).
// The infantry "Charge ->" takes any key; one that is not 1, 2 or B counts
// as Neither.
enum class SideAnswer : uint8_t { Unanswered, Side1, Side2, Both, Neither };

// "U)p to effective range" or "B)etween effective and maximum".
enum class Range : uint8_t { Unanswered, Effective, Beyond };

enum class YesNo : uint8_t { Unanswered, Yes, No };

struct DistantAnswers {
  int attacker = 0;  // 1 or 2; 0 while not answered
  Range range = Range::Unanswered;
  YesNo favouredWeapon = YesNo::Unanswered;
  bool operator==(const DistantAnswers&) const = default;
};

// One slot a question, whatever the matchup calls it: "Long Spear ->",
// "Long spear ->" or "Pike or long Spear ->"; "Charge bonus ->" or
// "Charge ->"; "General with unit ->" or "With general ->"; "Attacking
// rear ->". A question the matchup does not ask keeps its slot unused.
struct CloseAnswers {
  SideAnswer longSpear = SideAnswer::Unanswered;
  SideAnswer charge = SideAnswer::Unanswered;
  SideAnswer general = SideAnswer::Unanswered;
  SideAnswer rear = SideAnswer::Unanswered;
  bool operator==(const CloseAnswers&) const = default;
};

struct ExchangeAnswers {
  ExchangeKind kind = ExchangeKind::Close;
  DistantAnswers distant;
  CloseAnswers close;
  bool operator==(const ExchangeAnswers&) const = default;
};

// Every answer not yet given taken as the least eventful one: attacker 1,
// "U", "N" to the favoured weapon, "N" to every modifier.
ExchangeAnswers withDefaults(ExchangeAnswers answers);

// The questions of an exchange, in the order they are asked.
enum class Question : uint8_t { Attacker, Range, FavouredWeapon, LongSpear, Charge, General, Rear };

}  // namespace tarnwick
