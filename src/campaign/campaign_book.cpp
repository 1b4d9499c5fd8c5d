#include "campaign/campaign_book.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "campaign/campaign_format.h"

namespace tarnwick {

namespace {

// "exchange I 1 open" and eight one-character figures, with its newline.
constexpr size_t kShortestExchangeLine = 34;

using campaign::parseReal;

// Splits on single blanks; the last of `most` fields holds the rest.
size_t split(std::string_view line, std::string_view* out, size_t most) {
  size_t n = 0, start = 0;
  const char* data = line.data();
  for (size_t i = 0; i < line.size() && n + 1 < most; ++i) {
    if (data[i] != ' ') continue;
    out[n++] = line.substr(start, i - start);
    start = i + 1;
  }
  out[n++] = line.substr(start);
  return n;
}

std::optional<int> parseCount(std::string_view text) {
  int value = 0;
  if (text.empty() || text.size() > 9) return std::nullopt;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

bool isDate(std::string_view d) {
  return d.size() == 10 && d[4] == '-' && d[7] == '-' && parseCount(d.substr(0, 4)) && parseCount(d.substr(5, 2)) &&
         parseCount(d.substr(8, 2));
}

bool isClock(std::string_view t, size_t size) {
  return t.size() == size && t[2] == ':' && parseCount(t.substr(0, 2)) && parseCount(t.substr(3, 2));
}

bool isCode(std::string_view c) {
  return c.size() == 4 && (c[0] == 'C' || c[0] == 'I' || c[0] == 'W') && (c[1] == 'C' || c[1] == 'O') &&
         (c[2] == 'S' || c[2] == 'N') && (c[3] == 'U' || c[3] == 'M' || c[3] == 'P');
}

// A side as its line read: views into the text (or into the reader's
// unescaped names), so that a battle costs no copies until it is wanted.
struct SideRead {
  std::string_view name, code;
  float start = 0, left = 0;
};

// What the forces need of a battle.
struct BattleRead {
  std::string_view fought;  // "YYYY-MM-DD HH:MM"
  std::array<SideRead, 2> sides;
  int fell = 0;
};

// A battle as its lines come in, in whatever order.
struct Partial {
  std::string_view id, seed;
  BattleRead read;
  bool hasBattle = false, hasSide[2] = {false, false}, ended = false;
  std::vector<CampaignExchange> exchanges;
  std::vector<bool> hasExchange;
  size_t endLine = 0;
  size_t count = 0;  // the exchanges its battle line counts
};

class Reader {
 public:
  Reader(const std::string& file, std::vector<std::string>& problems, bool exchanges, size_t bytes)
      : file_(file), problems_(problems), exchanges_(exchanges), roomLeft_(bytes / kShortestExchangeLine) {
    const size_t battles = bytes / 256;
    partials_.reserve(battles / 4);
    index_.reserve(battles);
    ended_.reserve(battles);
  }

  void line(std::string_view text, size_t number) {
    number_ = number;
    if (text.empty()) return;
    // Without the exchanges, their lines are passed over unread.
    if (!exchanges_ && text.rfind("exchange ", 0) == 0) return;
    // Split once, into as many fields as the line's kind reads: a side's
    // name is the rest of its line, blanks and all.
    const std::string_view type = text.substr(0, text.find(' '));
    std::string_view f[13];
    const size_t n = split(text, f,
                           type == "exchange"                   ? 13
                           : type == "end"                      ? 4
                           : type == "battle" || type == "side" ? 7
                                                                : 3);
    if (type == campaign::kMagic) return header(n == 2 ? parseCount(f[1]) : std::nullopt);
    if (n < 2 || f[1].empty()) return problem("does not read as a campaign line");
    if (type == "withdrawn") {
      if (n != 2) return problem("does not read as a withdrawn line");
      withdrawn_.insert(f[1]);
      return;
    }
    if (type != "battle" && type != "side" && type != "exchange" && type != "end")
      return problem("does not read as a campaign line");
    // A battle's lines mostly come together: the last one looked up is kept.
    if (last_ == kNone || f[1] != lastId_) {
      auto [it, isNew] = index_.emplace(f[1], partials_.size());
      if (isNew) {
        partials_.emplace_back();
        partials_.back().id = f[1];
      }
      last_ = it->second;
      lastId_ = f[1];
    }
    Partial& p = partials_[last_];
    if (type == "battle") return battle(p, f, n);
    if (type == "side") return side(p, f, n);
    if (type == "exchange") return exchange(p, f, n);
    end(p, f, n);
  }

  // The battles that stand, in the order of their end lines; the ones
  // short of a line are named, in that order too.
  std::vector<Partial*> finish() {
    std::vector<Partial*> standing;
    standing.reserve(ended_.size());
    for (size_t at : ended_) {
      Partial& p = partials_[at];
      if (withdrawn_.count(p.id) != 0) continue;
      bool whole = p.hasBattle && p.hasSide[0] && p.hasSide[1];
      whole = whole && (!exchanges_ || p.hasExchange.size() == p.count);
      for (bool has : p.hasExchange) whole = whole && has;
      if (!whole) {
        problems_.push_back(file_ + ':' + std::to_string(p.endLine) + ": battle " + std::string(p.id) +
                            " is missing some of its lines; it is left out");
        continue;
      }
      standing.push_back(&p);
    }
    return standing;
  }

  bool stopped() const { return newer_; }
  int version() const { return version_; }

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  void problem(const std::string& what) {
    problems_.push_back(file_ + ':' + std::to_string(number_) + ": " + what + "; it is left as it is");
  }

  void header(std::optional<int> version) {
    if (!version || *version < 1) return problem("does not read as a campaign header");
    if (*version > campaign::kVersion) {
      if (version_ == 0) {
        newer_ = true;
        version_ = *version;
      } else {
        problem("names a newer format than the file's first line");
      }
      return;
    }
    if (version_ == 0) version_ = *version;
  }

  void battle(Partial& p, const std::string_view* f, size_t n) {
    std::optional<int> count = n == 6 ? parseCount(f[5]) : std::nullopt;
    if (!count || !isDate(f[2]) || !isClock(f[3], 5) || !isClock(f[4], 11))
      return problem("does not read as a battle line");
    if (p.hasBattle) return problem("repeats the battle line of " + std::string(p.id));
    if (p.hasExchange.size() > static_cast<size_t>(*count))
      return problem("counts fewer exchanges than battle " + std::string(p.id) + " has lines for");
    p.hasBattle = true;
    p.count = static_cast<size_t>(*count);
    // The date and the time are one blank apart in the line.
    p.read.fought = std::string_view(f[2].data(), f[2].size() + 1 + f[3].size());
    p.seed = f[4];
  }

  void side(Partial& p, const std::string_view* f, size_t n) {
    std::optional<float> start = n == 7 ? parseReal(f[4]) : std::nullopt,
                         left = n == 7 ? parseReal(f[5]) : std::nullopt;
    std::optional<std::string_view> name = n == 7 ? nameOf(f[6]) : std::nullopt;
    if (!start || !left || !name || (f[2] != "1" && f[2] != "2") || !isCode(f[3]))
      return problem("does not read as a side line");
    const int s = f[2][0] - '1';
    if (p.hasSide[s]) return problem("repeats a side line of " + std::string(p.id));
    p.hasSide[s] = true;
    p.read.sides[s] = SideRead{*name, f[3], *start, *left};
  }

  // A name as written, or unescaped into the reader's keeping.
  std::optional<std::string_view> nameOf(std::string_view text) {
    if (text.find('%') == std::string_view::npos) return text;
    std::optional<std::string> name = campaign::unescapeName(text);
    if (!name) return std::nullopt;
    return std::string_view(names_.emplace_back(std::move(*name)));
  }

  void exchange(Partial& p, const std::string_view* f, size_t n) {
    const int number = n == 12 ? parseCount(f[2]).value_or(0) : 0;  // counted from 1
    const std::string_view kind = f[3];
    if (number < 1 || (kind != "open" && kind != "close")) return problem("does not read as an exchange line");
    CampaignExchange x;
    x.distant = kind == "open";
    for (int s = 0; s < 2 && exchanges_; ++s) {
      std::array<float*, 4> into{&x.strength[s], &x.percent[s], &x.casualties[s], &x.remaining[s]};
      for (int k = 0; k < 4; ++k) {
        std::optional<float> v = parseReal(f[4 + 4 * s + k]);
        if (!v) return problem("does not read as an exchange line");
        *into[k] = *v;
      }
    }
    // The battle line may come later (another program's lines between).
    // Room is made as far as the exchange's number, and no further than
    // the file's bytes could hold lines for: a count or a number that is
    // out of all measure takes no room.
    const size_t at = static_cast<size_t>(number - 1);
    if (p.hasBattle && at >= p.count) return problem("numbers an exchange beyond those of battle " + std::string(p.id));
    if (at >= p.hasExchange.size()) {
      const size_t more = at + 1 - p.hasExchange.size();
      if (more > roomLeft_) return problem("numbers more exchanges than the file could hold");
      roomLeft_ -= more;
      p.hasExchange.resize(at + 1, false);
      p.exchanges.resize(at + 1);
    }
    if (p.hasExchange[at]) return problem("repeats an exchange line of " + std::string(p.id));
    p.hasExchange[at] = true;
    if (exchanges_) p.exchanges[at] = x;
  }

  void end(Partial& p, const std::string_view* f, size_t n) {
    if (n != 3 || (f[2] != "0" && f[2] != "1" && f[2] != "2")) return problem("does not read as an end line");
    if (p.ended) return problem("repeats the end line of " + std::string(p.id));
    p.ended = true;
    p.endLine = number_;
    p.read.fell = f[2][0] - '0';
    ended_.push_back(last_);
  }

  const std::string& file_;
  std::vector<std::string>& problems_;
  const bool exchanges_;  // their figures read, or their lines passed over
  size_t roomLeft_;       // exchange lines the rest of the text could hold
  size_t number_ = 0;
  int version_ = 0;
  bool newer_ = false;
  // Keyed by views into the text, which outlives the reading.
  std::vector<Partial> partials_;
  std::unordered_map<std::string_view, size_t> index_;
  std::vector<size_t> ended_;  // the battles in the order of their end lines
  std::unordered_set<std::string_view> withdrawn_;
  std::deque<std::string> names_;  // those that were escaped, unescaped; they stay where they are
  size_t last_ = kNone;
  std::string_view lastId_;
};

// Feeds the text to the reader line by line; false when it stopped at a
// newer format.
bool readLines(std::string_view text, Reader& reader, std::vector<std::string>& problems, const std::string& file) {
  size_t number = 0, start = 0;
  while (start < text.size()) {
    const char* at = static_cast<const char*>(std::memchr(text.data() + start, '\n', text.size() - start));
    ++number;
    if (at == nullptr) {
      // Cut off while it was written: no line yet, but named all the same.
      problems.push_back(file + ':' + std::to_string(number) + ": is cut off (no line end); it is left as it is");
      break;
    }
    const size_t end = static_cast<size_t>(at - text.data());
    reader.line(text.substr(start, end - start), number);
    if (reader.stopped()) return false;
    start = end + 1;
  }
  return true;
}

BattleRead readOf(const Partial* p) { return p->read; }

BattleRead readOf(const CampaignEntry& e) {
  BattleRead r;
  r.fought = e.fought;
  for (int s = 0; s < 2; ++s)
    r.sides[s] = SideRead{e.sides[s].name, e.sides[s].code, e.sides[s].start, e.sides[s].left};
  r.fell = e.fell;
  return r;
}

// Every force of the battles (in the order they were ended), the latest fought first.
template <class Battles>
std::vector<CampaignForce> forcesOf(const Battles& battles) {
  struct Known {
    std::string_view name, code, lastFought, lastAgainst;
    float left = 0, firstStart = 0;
    int battles = 0;
    size_t last = 0;  // the battle it was last fought in
    bool fallen = false;
  };
  std::vector<Known> forces;
  std::unordered_map<std::string_view, size_t> byName;
  size_t i = 0;
  for (const auto& battle : battles) {
    const BattleRead e = readOf(battle);
    for (int s = 0; s < 2; ++s) {
      const SideRead& side = e.sides[s];
      if (side.name.empty()) continue;  // an unnamed side is no force
      auto [it, isNew] = byName.emplace(side.name, forces.size());
      if (isNew) {
        forces.push_back(Known{});
        forces.back().name = side.name;
        forces.back().firstStart = side.start;
      }
      Known& f = forces[it->second];
      f.code = side.code;
      f.left = side.left;
      ++f.battles;
      f.lastFought = e.fought;
      f.lastAgainst = e.sides[1 - s].name;
      f.fallen = e.fell == s + 1 || side.left == 0;
      f.last = i;
    }
    ++i;
  }
  // The latest fought first: a force's last battle is where it was last updated.
  std::stable_sort(forces.begin(), forces.end(), [](const Known& a, const Known& b) { return a.last > b.last; });
  std::vector<CampaignForce> sorted;
  sorted.reserve(forces.size());
  for (const Known& k : forces)
    sorted.push_back(CampaignForce{std::string(k.name), std::string(k.code), k.left, k.firstStart, k.battles,
                                   std::string(k.lastFought), std::string(k.lastAgainst), k.fallen});
  return sorted;
}

}  // namespace

CampaignBook readCampaign(std::string_view text, const std::string& file, bool exchanges) {
  CampaignBook book;
  Reader reader(file, book.problems, exchanges, text.size());
  const bool whole = readLines(text, reader, book.problems, file);
  book.version = reader.version();
  book.newer = reader.stopped();
  if (!whole) return book;
  const std::vector<Partial*> standing = reader.finish();
  book.battles.reserve(standing.size());
  for (Partial* p : standing) {
    CampaignEntry& e = book.battles.emplace_back();
    e.id = p->id;
    e.fought = p->read.fought;
    e.seed = p->seed;
    for (int s = 0; s < 2; ++s) {
      const SideRead& side = p->read.sides[s];
      e.sides[s] = CampaignSide{std::string(side.name), std::string(side.code), side.start, side.left};
    }
    e.exchanges = std::move(p->exchanges);
    e.fell = p->read.fell;
  }
  return book;
}

CampaignRoster readCampaignForces(std::string_view text, const std::string& file) {
  CampaignRoster roster;
  Reader reader(file, roster.problems, false, text.size());
  const bool whole = readLines(text, reader, roster.problems, file);
  roster.version = reader.version();
  roster.newer = reader.stopped();
  if (whole) roster.forces = forcesOf(reader.finish());
  return roster;
}

std::vector<CampaignForce> campaignForces(const CampaignBook& book) { return forcesOf(book.battles); }

bool CampaignEntry::sameBattle(const CampaignEntry& o) const {
  auto sameSide = [](const CampaignSide& a, const CampaignSide& b) {
    return a.name == b.name && a.code == b.code && a.start == b.start && a.left == b.left;
  };
  if (seed != o.seed || fell != o.fell || !sameSide(sides[0], o.sides[0]) || !sameSide(sides[1], o.sides[1]) ||
      exchanges.size() != o.exchanges.size())
    return false;
  for (size_t i = 0; i < exchanges.size(); ++i) {
    const CampaignExchange &a = exchanges[i], &b = o.exchanges[i];
    if (a.distant != b.distant || a.strength != b.strength || a.percent != b.percent || a.casualties != b.casualties ||
        a.remaining != b.remaining)
      return false;
  }
  return true;
}

}  // namespace tarnwick
