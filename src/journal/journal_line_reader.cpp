/*
 * Cuts a stream of bytes into lines through one sliding window. next() searches the window and
 * calls fill() only when it holds neither a newline nor more bytes than the bound. fill() then
 * shifts the window and reads behind it, until the end or an error stops it for good.
 */
#include "journal/journal_line_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "journal/journal_format.h"

namespace tarnwick {

namespace {

constexpr size_t kReadSize = 65536;

}  // namespace

JournalLineReader::JournalLineReader(std::string_view bytes) : data_(bytes), atEnd_(true) {}

JournalLineReader::JournalLineReader(int fd) : fd_(fd) {}

bool JournalLineReader::fill() {
  if (atEnd_) return false;
  // next() comes here with at most kMaxLineLength bytes left, so a full read fits behind them and
  // a result of 0 means end of file, not a full buffer.
  if (buffer_.empty()) buffer_.resize(journal::kMaxLineLength + 1 + kReadSize);
  // What is left of the window moves to the front, so the buffer never grows.
  size_t left = data_.size() - pos_;
  if (left > 0) std::memmove(buffer_.data(), data_.data() + pos_, left);
  pos_ = 0;
  for (;;) {
    ssize_t n = ::pread(fd_, buffer_.data() + left, std::min(kReadSize, buffer_.size() - left),
                        static_cast<off_t>(fileOffset_));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error_ = errno;
    if (n <= 0) {
      atEnd_ = true;
      data_ = std::string_view(buffer_.data(), left);
      return false;
    }
    fileOffset_ += static_cast<uint64_t>(n);
    data_ = std::string_view(buffer_.data(), left + static_cast<size_t>(n));
    return true;
  }
}

JournalLineReader::Status JournalLineReader::next(std::string_view& line, size_t maxLength) {
  maxLength = std::min(maxLength, journal::kMaxLineLength);
  for (;;) {
    // Looked for no further than the bound allows.
    std::string_view ahead = data_.substr(pos_, maxLength + 1);
    size_t end = ahead.find('\n');
    if (end != std::string_view::npos) {
      line = ahead.substr(0, end);
      pos_ += end + 1;
      consumed_ += end + 1;
      return Status::Line;
    }
    // With a bound of 3, "abc\n" was found above at index 3, while "abcd" fills all 4 bytes and
    // stops here.
    if (ahead.size() > maxLength) return Status::TooLong;
    if (!fill()) break;
  }
  if (error_ != 0) return Status::ReadError;
  line = data_.substr(pos_);
  // The tail stays out of consumed_, and the following call gives End.
  pos_ = data_.size();
  return line.empty() ? Status::End : Status::TornTail;
}

}  // namespace tarnwick
