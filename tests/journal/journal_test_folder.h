// A temporary journal folder for each test, and a listing of it to show
// that a read or a refusal left everything in it as it was.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <variant>

#include "journal/journal_contents.h"
#include "journal/journal_problem.h"

namespace tarnwick {

// Of this file alone (internal linkage): the program's own kVersion has the
// same name, and one definition in its place would be taken for it.
constexpr const char* kVersion = "1.0.0";

// What a change to a file or the folder would show in: its size, mode,
// modification time and inode.
struct FileState {
  off_t size;
  mode_t mode;
  long long mtimeSeconds;
  long mtimeNanoseconds;
  ino_t ino;
  bool operator==(const FileState&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const FileState& s) {
  return os << "{size " << s.size << ", mode " << std::oct << s.mode << std::dec << ", mtime " << s.mtimeSeconds << "."
            << s.mtimeNanoseconds << ", ino " << s.ino << "}";
}

// Every entry of the folder, and the folder itself as ".".
inline std::map<std::string, FileState> listing(const std::filesystem::path& dir) {
  std::map<std::string, FileState> out;
  auto add = [&](const std::string& name, const std::filesystem::path& p) {
    struct stat st;
    if (::lstat(p.c_str(), &st) == 0) {
      out[name] = FileState{st.st_size, st.st_mode, static_cast<long long>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec,
                            st.st_ino};
    }
  };
  add(".", dir);
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ignored)) {
    add(entry.path().filename().string(), entry.path());
  }
  return out;
}

inline std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A file of `size` bytes that begins with `head` and ends with `tail`, with
// a hole between them that takes no room on the disk.
inline void writeSparse(const std::filesystem::path& path, const std::string& head, uint64_t size,
                        const std::string& tail) {
  writeBytes(path, head);
  std::filesystem::resize_file(path, size);
  if (tail.empty()) return;
  std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
  out.seekp(static_cast<std::streamoff>(size - tail.size()));
  out << tail;
}

// Sets a file's modification time to `seconds` after the epoch.
inline void setModified(const std::filesystem::path& path, long long seconds) {
  timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

inline std::string describe(const std::variant<JournalContents, JournalProblem>& r) {
  if (const auto* p = std::get_if<JournalProblem>(&r)) return "problem: " + p->line;
  return "contents of " + std::get<JournalContents>(r).path;
}

class JournalFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarnwick-journal-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  std::filesystem::path dir_;
};

}  // namespace tarnwick
