#include "campaign/campaign_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "campaign/campaign_format.h"
#include "system/file_descriptor.h"

namespace tarnwick {

namespace {

std::string lead(const std::string& path) { return "tarnwick: campaign " + path + ": "; }
std::string readLead(const std::string& path) { return path + ": "; }

// Makes the folders above `path`, as mkdir -p does.
bool makeFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

std::string writeWhole(int fd, const std::string& line) {
  // One write: a line lands whole or, on a full disk, as far as it went.
  ssize_t n;
  do {
    n = ::write(fd, line.data(), line.size());
  } while (n < 0 && errno == EINTR);
  if (n < 0) return std::strerror(errno);
  if (static_cast<size_t>(n) != line.size()) return std::strerror(ENOSPC);
  return "";
}

}  // namespace

std::string CampaignFile::text(std::string& trouble) const {
  FileDescriptor fd(::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.valid()) {
    if (errno != ENOENT) trouble = readLead(path_) + "cannot be read: " + std::strerror(errno);
    return "";
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    trouble = readLead(path_) + "cannot be read: not a regular file";
    return "";
  }
  std::string out;
  // A byte more than its size, so that the read that finds its end needs no more room.
  out.resize(static_cast<size_t>(st.st_size) + 1);
  size_t got = 0;
  for (;;) {
    if (got == out.size()) out.resize(out.size() * 2 + 4096);
    ssize_t n = ::read(fd.get(), out.data() + got, out.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      trouble = readLead(path_) + "cannot be read: " + std::strerror(errno);
      return "";
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  out.resize(got);
  return out;
}

namespace {

// Reads the file with `read(text)`, mapped rather than copied: a campaign of
// ten thousand battles is read at an Up.
template <class Read>
auto readWith(const std::string& path, Read read) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  struct stat st {};
  if (fd.valid() && ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    const size_t size = static_cast<size_t>(st.st_size);
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd.get(), 0);
    if (mapped != MAP_FAILED) {
      auto result = read(std::string_view(static_cast<const char*>(mapped), size));
      ::munmap(mapped, size);
      return result;
    }
  }
  std::string trouble;
  const std::string all = CampaignFile(path).text(trouble);
  auto result = read(std::string_view(all));
  if (!trouble.empty()) result.problems.insert(result.problems.begin(), trouble);
  return result;
}

}  // namespace

CampaignBook CampaignFile::read(bool exchanges) const {
  return readWith(path_, [&](std::string_view text) { return readCampaign(text, path_, exchanges); });
}

CampaignRoster CampaignFile::readForces() const {
  return readWith(path_, [&](std::string_view text) { return readCampaignForces(text, path_); });
}

std::vector<std::string> CampaignFile::linesOf(const std::string& id, std::string& trouble) const {
  const std::string all = text(trouble);
  std::vector<std::string> lines;
  std::string_view rest = all;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    if (end == std::string_view::npos) break;  // cut off: no line of anyone's yet
    const std::string_view line = rest.substr(0, end + 1);
    if (campaign::lineId(line) == std::optional<std::string_view>(id)) lines.emplace_back(line);
    rest.remove_prefix(end + 1);
  }
  return lines;
}

std::optional<std::string> CampaignFile::append(const std::vector<std::string>& lines) const {
  if (!makeFolders(path_)) return lead(path_) + "cannot make its folder: " + std::strerror(errno);
  // A new file is made here, never through a link; an existing one must be
  // a regular file of ours.
  bool created = true;
  FileDescriptor fd(::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd.valid() && errno == EEXIST) {
    created = false;
    fd = FileDescriptor(::open(path_.c_str(), O_RDWR | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  }
  if (!fd.valid()) return lead(path_) + "cannot be written: " + std::strerror(errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return lead(path_) + "cannot be written: " + std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return lead(path_) + "cannot be written: not a regular file";
  if (st.st_uid != ::geteuid()) return lead(path_) + "cannot be written: it belongs to another user";
  std::string why;
  if (created || st.st_size == 0) {
    why = writeWhole(fd.get(), campaign::headerLine());
  } else {
    // The first line says which format the file is in; the last byte
    // whether a line was left cut off, which the next one must not join.
    char head[64] = {};
    const ssize_t n = ::pread(fd.get(), head, sizeof head - 1, 0);
    const std::string_view first(head, n > 0 ? static_cast<size_t>(n) : 0);
    const std::string_view magic = campaign::kMagic;
    if (first.substr(0, magic.size() + 1) != std::string(magic) + ' ')
      return lead(path_) + "is not a campaign file; nothing was written to it";
    const int version = std::atoi(std::string(first.substr(magic.size() + 1)).c_str());
    if (version > campaign::kVersion)
      return lead(path_) + "is of a newer format (version " + std::to_string(version) +
             ") than this program writes; nothing was written to it";
    char last = '\n';
    if (::pread(fd.get(), &last, 1, st.st_size - 1) == 1 && last != '\n') why = writeWhole(fd.get(), "\n");
  }
  for (size_t i = 0; i < lines.size() && why.empty(); ++i) why = writeWhole(fd.get(), lines[i]);
  if (why.empty())
    if (const int e = fd.close(); e != 0) why = std::strerror(e);
  if (why.empty()) return std::nullopt;
  return lead(path_) + "cannot be written: " + why;
}

}  // namespace tarnwick
