#pragma once

namespace tarnwick {
struct Battle;

void printRecordHeading(Battle& b);
void printExchangeRecord(Battle& b);
void printDefeatLine(Battle& b, int side);
}  // namespace tarnwick
