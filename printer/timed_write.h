// Writing one byte to a non-blocking descriptor, waiting a bounded time for
// the destination to take it. Shared by the printer destinations.
#pragma once

namespace tarnwick {

// 0 when the byte was written; otherwise the errno of the failure, or
// ETIMEDOUT when the destination took nothing for `timeoutSeconds`.
int writeByteWithin(int fd, char c, double timeoutSeconds);

}  // namespace tarnwick
