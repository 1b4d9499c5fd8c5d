// A campaign's file on disk. It is the user's: only appended to, a line at
// a time (one write(2) each, with O_APPEND, so that two programs ending
// battles at once both land whole), never rewritten or cut. A file that
// cannot take a line says why, and nothing is written to a file of a newer
// format, of another user, or that is no campaign.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "campaign/campaign_book.h"

namespace tarnwick {

class CampaignFile {
 public:
  explicit CampaignFile(std::string path) : path_(std::move(path)) {}

  const std::string& path() const { return path_; }

  // The whole file (a missing one holds nothing). `trouble` says why it
  // cannot be read ("PATH: cannot be read: ...").
  std::string text(std::string& trouble) const;
  // The file read (see readCampaign); a file that cannot be read is a
  // problem of the book.
  CampaignBook read(bool exchanges = true) const;
  // Its forces alone (see readCampaignForces), read the same way.
  CampaignRoster readForces() const;
  // The lines of the file about battle `id`, in order, each with its "\n".
  std::vector<std::string> linesOf(const std::string& id, std::string& trouble) const;

  // Appends the lines in order, each in one write, making the folder and
  // the file (with its first line) when missing. Empty when every line went
  // in, otherwise one line saying why (what went in before stays).
  std::optional<std::string> append(const std::vector<std::string>& lines) const;

 private:
  std::string path_;
};

}  // namespace tarnwick
