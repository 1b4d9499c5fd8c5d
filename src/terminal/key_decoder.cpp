#include "terminal/key_decoder.h"

#include "terminal/keys.h"

namespace tarnwick {

namespace {

constexpr unsigned char kEsc = 0x1B;
// Longer than any key a terminal sends; a run this long is cut here.
constexpr std::size_t kLongestSequence = 32;
// Longer than any reply asked for; a reply this long is cut here.
constexpr std::size_t kLongestReply = 64;

enum class Csi { Partial, Complete, Invalid };

// ESC [ then parameter bytes (0x30-0x3F), intermediate bytes (0x20-0x2F) and
// one final byte (0x40-0x7E).
Csi csiState(std::string_view s) {
  if (s.size() < 2 || s[1] != '[') return Csi::Invalid;
  bool intermediates = false;
  for (std::size_t i = 2; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x30 && c <= 0x3F && !intermediates) continue;
    if (c >= 0x20 && c <= 0x2F) {
      intermediates = true;
      continue;
    }
    if (c >= 0x40 && c <= 0x7E) return i + 1 == s.size() ? Csi::Complete : Csi::Invalid;
    return Csi::Invalid;
  }
  return Csi::Partial;
}

// Continuation bytes a UTF-8 lead byte promises; -1 for a byte that cannot
// begin a character.
int continuationsAfter(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 1;
  if (lead >= 0xE0 && lead <= 0xEF) return 2;
  if (lead >= 0xF0 && lead <= 0xF4) return 3;
  return -1;
}

}  // namespace

KeyDecoder::KeyDecoder(const KeySequences& sequences, double delay) : sequences_(sequences), delay_(delay) {}

void KeyDecoder::feed(std::string_view bytes, double arrival) {
  if (bytes.empty()) return;
  // Bytes that come after the delay settle what was held before them.
  if (!held_.empty() && arrival - arrival_.back() > delay_) decode(arrival, true);
  held_.append(bytes);
  arrival_.insert(arrival_.end(), bytes.size(), arrival);
  decode(arrival, false);
}

void KeyDecoder::advance(double now) {
  if (!held_.empty() && now - arrival_.back() > delay_) decode(now, true);
}

void KeyDecoder::finish() { decode(0, true); }

std::optional<double> KeyDecoder::deadline() const {
  if (held_.empty()) return std::nullopt;
  return arrival_.back() + delay_;
}

DecodedKey KeyDecoder::takeKey() {
  DecodedKey key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

TerminalReply KeyDecoder::takeReply() {
  TerminalReply reply = std::move(replies_.front());
  replies_.pop_front();
  return reply;
}

// `final`: nothing more will join the bytes held (the delay has passed or
// the input ended), so every one of them is settled.
void KeyDecoder::decode(double now, bool final) {
  at_ = 0;
  while (at_ < held_.size()) {
    unsigned char first = byte(0);
    std::size_t used = first == kEsc && awaitedReplies_ > 0 ? reply(now, final) : kNoReply;
    if (used != kNoReply) {
      // taken as the reply, or held for the rest of it
    } else if (first == kEsc)
      used = escape(now, final);
    else if (first >= 0x80)
      used = multibyte(now, final);
    else
      used = single();
    if (used == kNeedMore) break;
    at_ += used;
  }
  held_.erase(0, at_);
  arrival_.erase(arrival_.begin(), arrival_.begin() + static_cast<std::ptrdiff_t>(at_));
  at_ = 0;
}

bool KeyDecoder::together(std::size_t i) const { return arrival_[at_ + i] - arrival_[at_ + i - 1] <= delay_; }

bool KeyDecoder::mayFollow(double now, bool final) const { return !final && now - arrival_.back() <= delay_; }

std::size_t KeyDecoder::emit(std::string text, std::size_t bytes) {
  keys_.push_back(DecodedKey{std::move(text), arrival_[at_], bytes});
  return bytes;
}

std::size_t KeyDecoder::emitReply(std::size_t bytes, bool whole) {
  std::size_t end = whole ? bytes - 2 : bytes;  // without the Esc \ that ends it
  replies_.push_back(
      TerminalReply{TerminalReply::Kind::ControlString, held_.substr(at_ + 2, end - 2), whole, arrival_[at_], bytes});
  --awaitedReplies_;
  return bytes;
}

// Esc P and a digit, together, begin the reply awaited (Esc P alone, or
// with a letter, is what Esc then P typed together looks like). It runs to
// Esc \, each byte within the delay of the one before; anything else cuts
// it short, and the bytes from the cut on are keys again. Its bytes are
// never keys: they were not typed.
std::size_t KeyDecoder::reply(double now, bool final) {
  if (heldCount() > 1 && byte(1) == '[') return attributes(now, final);
  for (std::size_t i = 1; i <= 2; ++i) {
    if (i == heldCount()) return mayFollow(now, final) ? kNeedMore : kNoReply;
    if (!together(i)) return kNoReply;
    bool fits = i == 1 ? byte(1) == 'P' : byte(2) >= '0' && byte(2) <= '9';
    if (!fits) return kNoReply;
  }
  for (std::size_t length = 3;; ++length) {
    if (length == heldCount()) {
      if (mayFollow(now, final)) return kNeedMore;
      return emitReply(length, false);
    }
    if (!together(length) || length == kLongestReply) return emitReply(length, false);
    unsigned char c = byte(length);
    if (c == kEsc) {
      if (length + 1 == heldCount()) {
        // Its last byte lost: the Esc was not typed either.
        if (mayFollow(now, final)) return kNeedMore;
        return emitReply(length + 1, false);
      }
      if (together(length + 1) && byte(length + 1) == '\\') return emitReply(length + 2, true);
      return emitReply(length, false);
    }
    if (c < 0x20 || c > 0x7E) return emitReply(length, false);
  }
}

// Esc [ ? then digits and semicolons up to c, all together: the device
// attributes. Anything else is no reply, and the escape decodes it as keys.
std::size_t KeyDecoder::attributes(double now, bool final) {
  for (std::size_t length = 2;; ++length) {
    if (length == heldCount()) return mayFollow(now, final) ? kNeedMore : kNoReply;
    if (!together(length) || length == kLongestReply) return kNoReply;
    unsigned char c = byte(length);
    if (length == 2) {
      if (c != '?') return kNoReply;
    } else if (c == 'c' && length > 3) {
      replies_.push_back(TerminalReply{TerminalReply::Kind::Attributes, held_.substr(at_ + 2, length - 1), true,
                                       arrival_[at_], length + 1});
      --awaitedReplies_;
      return length + 1;
    } else if ((c < '0' || c > '9') && c != ';') {
      return kNoReply;
    }
  }
}

// An Esc and what came with it: a key the terminal description knows, a
// complete CSI sequence (a key it does not know), a sequence begun and cut
// off (one key, so that its bytes cannot be typed), or else an Esc of its
// own, followed by keys of their own.
std::size_t KeyDecoder::escape(double now, bool final) {
  std::size_t length = 1;  // bytes that still fit a key sequence
  for (;; ++length) {
    if (length == heldCount()) {
      if (mayFollow(now, final)) return kNeedMore;
      break;
    }
    if (!together(length) || length == kLongestSequence) break;
    std::string_view candidate(held_.data() + at_, length + 1);
    KeySequences::Result known = sequences_.lookup(candidate);
    if (known.match == KeySequences::Match::Key) return emit(std::move(known.key), length + 1);
    if (known.match == KeySequences::Match::Prefix) continue;
    Csi csi = csiState(candidate);
    if (csi == Csi::Complete) return emit(keys::special(keys::kOther), length + 1);
    if (csi == Csi::Partial) continue;
    break;
  }
  // Esc and an introducer alone are what "Esc, then [" or "Esc, then O"
  // typed together look like: keep them as typed.
  if (length >= 3) return emit(keys::special(keys::kOther), length);
  return emit(std::string(1, keys::kEscape), 1);
}

// A character of more than one byte (UTF-8) is one key that no question
// accepts; its continuation bytes go with it.
std::size_t KeyDecoder::multibyte(double now, bool final) {
  int follow = continuationsAfter(byte(0));
  std::size_t length = 1;
  for (int i = 0; i < follow; ++i, ++length) {
    if (length == heldCount()) {
      if (mayFollow(now, final)) return kNeedMore;
      break;
    }
    if (!together(length) || (byte(length) & 0xC0) != 0x80) break;
  }
  return emit(keys::special(keys::kOther), length);
}

std::size_t KeyDecoder::single() {
  unsigned char c = byte(0);
  switch (c) {
    case '\r':
    case '\n': return emit(std::string(1, keys::kEnter), 1);
    case 0x08:
    case 0x7F: return emit(std::string(1, keys::kBackspace), 1);
    case 0x00: return emit(keys::special(keys::kOther), 1);  // a NUL would read as half a special key
    default: return emit(std::string(1, static_cast<char>(c)), 1);
  }
}

}  // namespace tarnwick
