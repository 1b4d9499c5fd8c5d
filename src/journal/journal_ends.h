// What a journal's first and last lines alone tell: enough to know a
// finished journal of this version without reading it through, however
// long it is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwick {

// Whether the journal open on `fd` begins with the header of `version`.
bool startsWithHeader(int fd, const std::string& version);

// Whether the last line of a journal is a sound `finished` record: of the
// file open on `fd`, `size` bytes long, or of the bytes given.
bool endsFinished(int fd, uint64_t size);
bool endsFinished(std::string_view bytes);

}  // namespace tarnwick
