// A journal's lines one at a time, from a file or from bytes in memory. A
// line is taken only up to a bound the caller gives, so what is held at any
// moment is one longest line and one read's worth, whatever the size of the
// file: a journal built to be huge costs no more memory than a sound one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwick {

class JournalLineReader {
 public:
  enum class Status {
    Line,      // a complete line, without its "\n"
    End,       // no more bytes
    TornTail,  // the last bytes, with no "\n" after them
    TooLong,   // no "\n" within the bound
    ReadError  // see error()
  };

  // Over bytes that outlive the reader; nothing is copied.
  explicit JournalLineReader(std::string_view bytes);
  // Over an open file, from its start whatever its file offset.
  explicit JournalLineReader(int fd);

  // The next line when it is at most `maxLength` bytes (at most
  // journal::kMaxLineLength). `line` holds it, or the torn tail, until the
  // next call.
  Status next(std::string_view& line, size_t maxLength);

  // Bytes of the complete lines given so far, "\n" included.
  uint64_t consumed() const { return consumed_; }
  int error() const { return error_; }

 private:
  // Reads more of the file behind what is left of the window; false at its
  // end or on an error.
  bool fill();

  int fd_ = -1;
  std::string buffer_;     // the file's bytes read and not yet given
  std::string_view data_;  // the window: all the bytes, or the buffer's filled part
  size_t pos_ = 0;         // the next line's start in the window
  uint64_t consumed_ = 0;
  uint64_t fileOffset_ = 0;
  bool atEnd_ = false;
  int error_ = 0;
};

}  // namespace tarnwick
