// What `--forces`, `--battles` and `--export` print of a campaign: the
// tables fit 80 columns; the exports give every exchange of every battle a
// row, the battle's columns repeated, with each figure as its summary
// showed it.
#pragma once

#include <string>

#include "campaign/campaign_book.h"

namespace tarnwick {

// Each force: name, code, strength now and at its first battle, battles
// fought, last fought and against whom; the fallen ones too with `all`.
std::string forcesTable(const CampaignBook& book, bool all);
// Each battle a line: when, the sides, exchanges, strengths before and
// after, who fell.
std::string battlesTable(const CampaignBook& book);

enum class ExportFormat { Csv, JsonLines, Markdown };
std::string exportCampaign(const CampaignBook& book, ExportFormat format);

}  // namespace tarnwick
