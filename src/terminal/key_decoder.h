// Turns the bytes a terminal delivers, with the time each arrived, into key
// texts, and into the answers to requests the program sent it, kept apart.
// What a byte is must be settled by when it came, not by when the program
// gets round to reading it: an Esc pressed before a letter is an Esc however
// late the two are read, and only bytes that came in together may form one
// key.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// What the terminal description knows of a run of bytes beginning with Esc.
class KeySequences {
 public:
  enum class Match { None, Prefix, Key };
  struct Result {
    Match match = Match::None;
    std::string key;  // the key text, for Match::Key
  };
  virtual ~KeySequences() = default;
  virtual Result lookup(std::string_view bytes) const = 0;
};

struct DecodedKey {
  std::string text;       // one character, or NUL and a code
  double arrival = 0;     // when its first byte arrived (seconds)
  std::size_t bytes = 0;  // how many bytes of the input it took
};

// The terminal's answer to a request the program sent it: a control string,
// Esc P and a digit up to Esc \; or its device attributes, Esc [ ? and
// digits and semicolons up to c. It is never a key.
struct TerminalReply {
  enum class Kind { ControlString, Attributes };
  Kind kind = Kind::ControlString;
  // What stands between Esc P and Esc \, e.g. "1$r4 q"; for the
  // attributes what follows Esc [, e.g. "?1;2c".
  std::string body;
  bool whole = false;  // false: cut short (by a pause, a byte that cannot be in it, or its length)
  double arrival = 0;
  std::size_t bytes = 0;
};

class KeyDecoder {
 public:
  // How long the rest of a key may lag behind its first byte (ncurses'
  // escape delay, lowered from its default second).
  static constexpr double kEscapeDelay = 0.025;

  explicit KeyDecoder(const KeySequences& sequences, double delay = kEscapeDelay);

  // Bytes that arrived together at `arrival`; times never go backwards.
  void feed(std::string_view bytes, double arrival);
  // Nothing more has arrived by `now`: settles what waited out the delay.
  void advance(double now);
  // The input has ended: settles everything held.
  void finish();

  // When the bytes held back (an Esc, a sequence or a character begun)
  // will be settled if nothing else arrives; nullopt when none are held.
  std::optional<double> deadline() const;

  bool hasKey() const { return !keys_.empty(); }
  DecodedKey takeKey();

  // A request went to the terminal: until its answer has come (whole or
  // cut short), a control string beginning with a digit is that answer.
  void expectReply() { ++awaitedReplies_; }
  // Nothing more is awaited: a terminal answers in the order it was asked,
  // and the answer to the last request has come.
  void repliesOver() { awaitedReplies_ = 0; }
  bool hasReply() const { return !replies_.empty(); }
  TerminalReply takeReply();

 private:
  static constexpr std::size_t kNeedMore = 0;
  static constexpr std::size_t kNoReply = static_cast<std::size_t>(-1);
  void decode(double now, bool final);
  // Each returns the bytes consumed (after queueing the key), or kNeedMore.
  std::size_t escape(double now, bool final);
  // The same for an awaited reply, or kNoReply when the bytes begin none.
  std::size_t reply(double now, bool final);
  std::size_t multibyte(double now, bool final);
  std::size_t single();
  // The bytes from the one being decoded on, counted from it.
  unsigned char byte(std::size_t i) const { return static_cast<unsigned char>(held_[at_ + i]); }
  std::size_t heldCount() const { return held_.size() - at_; }
  // Whether byte i belongs with byte i - 1 (it came within the delay).
  bool together(std::size_t i) const;
  // Whether a byte after the held ones may still come in time.
  bool mayFollow(double now, bool final) const;
  std::size_t emit(std::string text, std::size_t bytes);
  std::size_t emitReply(std::size_t bytes, bool whole);
  std::size_t attributes(double now, bool final);

  const KeySequences& sequences_;
  double delay_;
  std::string held_;             // bytes not yet part of a key
  std::vector<double> arrival_;  // one time a held byte
  std::size_t at_ = 0;           // the first byte not yet decoded, while decoding
  std::deque<DecodedKey> keys_;
  int awaitedReplies_ = 0;
  std::deque<TerminalReply> replies_;
};

}  // namespace tarnwick
