// The test program ignores SIGPIPE as main does, so that a printer
// destination whose reader has gone fails its write with EPIPE here too.
#include <csignal>

namespace {

[[maybe_unused]] const bool kSigpipeIgnored = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;

}  // namespace
