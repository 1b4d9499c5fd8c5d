// A folder of our own under /tmp (mkdtemp), removed with all it holds when
// the benchmark ends, however it ends short of being killed.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace tarnwick::bench {

class ScratchFolder {
 public:
  // `stem` names it: /tmp/<stem>.XXXXXX.
  explicit ScratchFolder(const std::string& stem) {
    std::string name = "/tmp/" + stem + ".XXXXXX";
    if (!mkdtemp(name.data())) throw std::runtime_error("mkdtemp " + name + " failed");
    path_ = name;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace tarnwick::bench
