// The outlook's screens, drawn into a screen model of their own: the next
// exchange exactly, where the battle is heading, and the luck so far. At 80
// columns the blocks stand side by side; at 40 they stack. Every line fits
// its width, and the last row holds every key.
#pragma once

#include <string>
#include <vector>

#include "outlook/casualty_law.h"
#include "outlook/continuation.h"
#include "outlook/luck.h"
#include "outlook/outlook_settings.h"

namespace tarnwick {

class Screen;

struct OutlookFrame {
  const OutlookSettings* settings = nullptr;
  const CasualtyLaw* law = nullptr;              // the next exchange
  const ContinuationFigures* heading = nullptr;  // so far; null before any run
  const BattleLuck* luck = nullptr;              // when the luck pane is shown
  const char* asking = nullptr;                  // a question asked again, or null
};

void drawOutlook(Screen& screen, const OutlookFrame& frame);

// Pieces of the frame, for the tests.
std::vector<std::string> nextExchangeBlock(const OutlookSettings& v, const CasualtyLaw& law);
std::vector<std::string> headingBlock(const OutlookSettings& v, const ContinuationFigures* f);
std::string chartTitle(const OutlookSettings& v);
// One bar a value, or neighbouring values sharing one where more than `room`.
std::vector<std::string> chartBars(const OutlookSettings& v, const CasualtyLaw& law, int room);
// In `rows` rows of `width` columns.
std::vector<std::string> luckBlock(const BattleLuck& luck, int rows, int width);
// What each key does, for the ? screen.
std::vector<std::string> keysHelp();
std::string keysLine(int width);

// "12.3%": a probability as a percentage with one decimal.
std::string percentText(double probability);

}  // namespace tarnwick
