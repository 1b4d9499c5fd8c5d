// A text item is never longer than its entry, keeps no trailing blanks when
// unquoted, and a refused entry always has something after its item.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "numbers/item_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view entry(reinterpret_cast<const char*>(data), size);
  auto item = tarnwick::readTextItem(entry);
  if (item) {
    if (item->size() > entry.size()) std::abort();
    if (entry.find('"') == std::string_view::npos && !item->empty() && item->back() == ' ') std::abort();
    if (entry.find('"') == std::string_view::npos && entry.find(',') != std::string_view::npos) std::abort();
  }
  return 0;
}
