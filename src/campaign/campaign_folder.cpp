/*
 * Decides which names can serve as a campaign's file name and builds the path from the
 * environment, without touching the disk.
 */
#include "campaign/campaign_folder.h"

#include <cstdlib>

namespace tarnwick {

bool isCampaignName(const std::string& name) {
  if (name.empty() || name.size() > 200 || name[0] == '.') return false;
  // Unsigned, so that bytes from 128 up, as in UTF-8 letters, pass instead of counting as below
  // 32.
  for (unsigned char c : name)
    if (c == '/' || c < 32 || c == 127) return false;
  return true;
}

std::optional<std::string> campaignPath(const std::string& name) {
  const char* data = std::getenv("XDG_DATA_HOME");
  std::string folder;
  if (data != nullptr && data[0] == '/') {
    folder = std::string(data) + "/tarnwick";
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    folder = std::string(home) + "/.local/share/tarnwick";
  } else {
    return std::nullopt;
  }
  return folder + '/' + name + ".campaign";
}

}  // namespace tarnwick
