#include "battle/battle_record.h"

#include <array>

#include "battle/battle.h"

namespace tarnwick {

namespace {

// Eight fields: strength, percent, casualties, remaining for side 1, then side 2.
constexpr const char* kRecordFormat = " |S##### |P###.# |C##### |R#####   |S##### |P###.# |C##### |R#####";

}  // namespace

std::string recordLineName(std::string_view line) {
  if (line.substr(0, 1) == "[") {
    size_t close = line.find(']');
    return std::string(line.substr(0, close == std::string_view::npos ? line.size() : close + 1));
  }
  if (line.substr(0, 4) == "Side") return std::string(line);
  if (line.find("Side 1:") != std::string_view::npos || line.find("Side 2:") != std::string_view::npos)
    return "the heading";
  return "";
}

void printRecordHeading(Battle& b) {
  Printer& p = b.printer;
  // Separate items, so a long side 1 name pushes "Side 2:" onto a line of
  // its own through the tab rule.
  p.tabTo(11);
  p.writeText("Side 1:");
  p.writeText(b.state.record(1).sideName);
  p.tabTo(45);
  p.writeText("Side 2:");
  p.writeText(b.state.record(2).sideName);
  p.endLine();
}

void printExchangeRecord(Battle& b) {
  const BattleState& st = b.state;
  Printer& p = b.printer;
  // One printer line in three pieces; the column counter carries between
  // them, so a tag wider than "[##]" moves the rest onto a new line.
  const std::array<float, 1> count{st.exchangeCount};
  p.writeFormatted("[##]", count, false);
  if (st.closeExchange) {
    p.tabTo(6);
    p.writeText("Close");
  }
  if (st.distantExchange) {
    p.tabTo(6);
    p.writeText("Open ");
  }
  const SideRecord& one = st.record(1);
  const SideRecord& two = st.record(2);
  const std::array<float, 8> values{
      one.logStrength, one.logPercent, one.logCasualties, one.logRemaining,
      two.logStrength, two.logPercent, two.logCasualties, two.logRemaining,
  };
  p.writeFormatted(kRecordFormat, values, true);
}

void printDefeatLine(Battle& b, int side) {
  Printer& p = b.printer;
  p.writeText("Side");
  p.writeNumber(static_cast<float>(side));
  p.writeText("is defeated.");
  p.endLine();
}

}  // namespace tarnwick
