// Arbitrary bytes with arbitrary gaps between them, while answers to
// requests are awaited or not: the decoder always settles, gives only
// well-formed key texts in arrival order, and every byte fed ends up in
// exactly one key or reply.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "terminal/key_decoder.h"
#include "terminal/keys.h"

namespace {

using tarnwick::KeySequences;

// A few keys of an xterm, some sharing prefixes, one ending in a byte that
// is also a CSI final byte.
class Sequences : public KeySequences {
 public:
  Result lookup(std::string_view bytes) const override {
    static const std::map<std::string, std::string> kKeys = {
        {"\x1b[A", tarnwick::keys::special(tarnwick::keys::kUp)},
        {"\x1bOA", tarnwick::keys::special(tarnwick::keys::kUp)},
        {"\x1b[21~", tarnwick::keys::special(tarnwick::keys::kF10)},
        {"\x1b[1;5F", tarnwick::keys::special(tarnwick::keys::kCtrlEnd)},
        {"\x1b[[A", tarnwick::keys::special(tarnwick::keys::kF1)},
    };
    std::string s(bytes);
    auto it = kKeys.lower_bound(s);
    if (it != kKeys.end() && it->first == s) return {Match::Key, it->second};
    if (it != kKeys.end() && it->first.compare(0, s.size(), s) == 0) return {Match::Prefix, ""};
    return {};
  }
};

bool wellFormed(const std::string& key) {
  if (key.size() == 1) return key[0] != '\0';
  return key.size() == 2 && key[0] == '\0';
}

}  // namespace

// Each chunk: a gap byte (milliseconds since the last chunk), a length byte,
// then up to that many bytes of input. The corpus has the caret-shape
// answer whole, split across reads, cut short and among typed keys, and the
// device attributes that follow it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Sequences sequences;
  tarnwick::KeyDecoder decoder(sequences);
  double now = 0;
  size_t fed = 0, taken = 0;
  double lastArrival = -1;
  auto drain = [&] {
    while (decoder.hasKey()) {
      tarnwick::DecodedKey key = decoder.takeKey();
      if (!wellFormed(key.text) || key.bytes == 0 || key.arrival < lastArrival) std::abort();
      lastArrival = key.arrival;
      taken += key.bytes;
    }
    while (decoder.hasReply()) {
      tarnwick::TerminalReply reply = decoder.takeReply();
      if (reply.arrival > now) std::abort();
      if (reply.kind == tarnwick::TerminalReply::Kind::Attributes) {
        // Esc [ and the body, ? up to c, always whole.
        if (!reply.whole || reply.bytes != reply.body.size() + 2 || reply.body.size() < 3 ||
            reply.body.front() != '?' || reply.body.back() != 'c' ||
            reply.body.find_first_not_of("0123456789;", 1) != reply.body.size() - 1)
          std::abort();
      } else {
        // Esc P, the body, and Esc \ when whole.
        if (reply.bytes != reply.body.size() + (reply.whole ? 4 : 2)) std::abort();
        if (reply.whole && reply.body.find('\x1b') != std::string::npos) std::abort();
      }
      taken += reply.bytes;
    }
  };
  // The first answer is awaited from the start, as the terminal backend
  // asks at once; a gap byte with bit 0x40 set asks once more.
  decoder.expectReply();
  size_t i = 0;
  while (i + 2 <= size) {
    now += data[i] / 1000.0;
    size_t length = data[i + 1];
    i += 2;
    if (length > size - i) length = size - i;
    if (data[i - 2] & 0x40) decoder.expectReply();
    // A gap byte with its top bit set also lets the program look at the
    // clock before the bytes come: nothing held may outlive its deadline.
    if (data[i - 2] & 0x80) {
      decoder.advance(now);
      drain();
      if (std::optional<double> deadline = decoder.deadline(); deadline && *deadline < now) std::abort();
    }
    decoder.feed(std::string_view(reinterpret_cast<const char*>(data + i), length), now);
    fed += length;
    i += length;
    drain();
  }
  decoder.finish();
  drain();
  if (taken != fed || decoder.deadline()) std::abort();
  return 0;
}
