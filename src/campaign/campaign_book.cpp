#include "campaign/campaign_book.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "campaign/campaign_format.h"

namespace tarnwick {

namespace {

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

// A battle as its lines come in, in whatever order.
struct Partial {
  CampaignEntry entry;
  bool hasBattle = false, hasSide[2] = {false, false}, ended = false;
  int declared = 0;
  std::vector<bool> hasExchange;
  size_t endLine = 0;
};

class Reader {
 public:
  Reader(const std::string& file, CampaignBook& book, bool exchanges, size_t battles)
      : file_(file), book_(book), exchanges_(exchanges) {
    partials_.reserve(battles);
  }

  void line(std::string_view text, size_t number) {
    number_ = number;
    if (text.empty()) return;
    // Without the exchanges, their lines are passed over unread.
    if (!exchanges_ && text.rfind("exchange ", 0) == 0) return;
    std::string_view f[13];
    const size_t n = split(text, f, 13);
    const std::string_view type = f[0];
    if (type == campaign::kMagic) return header(n == 2 ? parseCount(f[1]) : std::nullopt);
    if (n < 2 || f[1].empty()) return problem("does not read as a campaign line");
    if (type == "withdrawn") {
      if (n != 2) return problem("does not read as a withdrawn line");
      withdrawn_.insert(f[1]);
      return;
    }
    // A battle's lines mostly come together: the last one looked up is kept.
    if (last_ == nullptr || f[1] != lastId_) {
      last_ = &partials_[f[1]];
      lastId_ = f[1];
    }
    Partial& p = *last_;
    if (p.entry.id.empty()) p.entry.id = std::string(f[1]);
    if (type == "battle") return battle(p, f, n);
    if (type == "side") {
      // The name is the rest of the line, blanks and all.
      std::string_view g[7];
      return side(p, g, split(text, g, 7));
    }
    if (type == "exchange") return exchange(p, f, n);
    if (type == "end") return end(p, f, n);
    problem("does not read as a campaign line");
  }

  void finish() {
    std::vector<std::pair<size_t, CampaignEntry*>> ended;  // by the line of their end
    for (auto& [id, p] : partials_) {
      if (!p.ended || withdrawn_.count(id) != 0) continue;
      bool whole = p.hasBattle && p.hasSide[0] && p.hasSide[1];
      for (bool has : p.hasExchange) whole = whole && (has || !exchanges_);
      if (!whole) {
        book_.problems.push_back(file_ + ':' + std::to_string(p.endLine) + ": battle " + std::string(id) +
                                 " is missing some of its lines; it is left out");
        continue;
      }
      ended.emplace_back(p.endLine, &p.entry);
    }
    std::sort(ended.begin(), ended.end());
    book_.battles.reserve(ended.size());
    for (auto& [line, entry] : ended) book_.battles.push_back(std::move(*entry));
  }

  bool stopped() const { return book_.newer; }

 private:
  void problem(const std::string& what) {
    book_.problems.push_back(file_ + ':' + std::to_string(number_) + ": " + what + "; it is left as it is");
  }

  void header(std::optional<int> version) {
    if (!version || *version < 1) return problem("does not read as a campaign header");
    if (*version > campaign::kVersion) {
      if (book_.version == 0) {
        book_.newer = true;
        book_.version = *version;
      } else {
        problem("names a newer format than the file's first line");
      }
      return;
    }
    if (book_.version == 0) book_.version = *version;
  }

  void battle(Partial& p, const std::string_view* f, size_t n) {
    std::optional<int> count = n == 6 ? parseCount(f[5]) : std::nullopt;
    if (!count || !isDate(f[2]) || !isClock(f[3], 5) || !isClock(f[4], 11))
      return problem("does not read as a battle line");
    if (p.hasBattle) return problem("repeats the battle line of " + p.entry.id);
    p.hasBattle = true;
    p.entry.fought = std::string(f[2]) + ' ' + std::string(f[3]);
    p.entry.seed = std::string(f[4]);
    p.declared = *count;
    if (exchanges_) {
      p.hasExchange.resize(static_cast<size_t>(*count), false);
      p.entry.exchanges.resize(static_cast<size_t>(*count));
    }
  }

  void side(Partial& p, const std::string_view* f, size_t n) {
    std::optional<float> start = n == 7 ? parseReal(f[4]) : std::nullopt,
                         left = n == 7 ? parseReal(f[5]) : std::nullopt;
    std::optional<std::string> name = n == 7 ? campaign::unescapeName(f[6]) : std::nullopt;
    if (!start || !left || !name || (f[2] != "1" && f[2] != "2") || !isCode(f[3]))
      return problem("does not read as a side line");
    const int s = f[2][0] - '1';
    if (p.hasSide[s]) return problem("repeats a side line of " + p.entry.id);
    p.hasSide[s] = true;
    p.entry.sides[s] = CampaignSide{std::move(*name), std::string(f[3]), *start, *left};
  }

  void exchange(Partial& p, const std::string_view* f, size_t n) {
    std::optional<int> number = n == 12 ? parseCount(f[2]) : std::nullopt;
    const std::string_view kind = f[3].substr(0, f[3].find(' '));
    if (!number || *number < 1 || (kind != "open" && kind != "close"))
      return problem("does not read as an exchange line");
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
    const size_t at = static_cast<size_t>(*number - 1);
    if (at >= p.hasExchange.size()) {
      if (p.hasBattle) return problem("numbers an exchange beyond those of battle " + p.entry.id);
      p.hasExchange.resize(at + 1, false);
      if (exchanges_) p.entry.exchanges.resize(at + 1);
    }
    if (p.hasExchange[at]) return problem("repeats an exchange line of " + p.entry.id);
    p.hasExchange[at] = true;
    if (exchanges_) p.entry.exchanges[at] = x;
  }

  void end(Partial& p, const std::string_view* f, size_t n) {
    if (n != 3 || (f[2] != "0" && f[2] != "1" && f[2] != "2")) return problem("does not read as an end line");
    if (p.ended) return problem("repeats the end line of " + p.entry.id);
    p.ended = true;
    p.endLine = number_;
    p.entry.fell = f[2][0] - '0';
  }

  const std::string& file_;
  CampaignBook& book_;
  const bool exchanges_;  // their figures read, or only that they are there
  size_t number_ = 0;
  // Keyed by views into the text, which outlives the reading.
  std::unordered_map<std::string_view, Partial> partials_;
  std::unordered_set<std::string_view> withdrawn_;
  Partial* last_ = nullptr;  // the map's nodes stay where they are
  std::string_view lastId_;
};

}  // namespace

CampaignBook readCampaign(std::string_view text, const std::string& file, bool exchanges) {
  CampaignBook book;
  Reader reader(file, book, exchanges, text.size() / 256);
  size_t number = 0, start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    ++number;
    if (end == std::string_view::npos) {
      // Cut off while it was written: no line yet, but named all the same.
      book.problems.push_back(file + ':' + std::to_string(number) + ": is cut off (no line end); it is left as it is");
      break;
    }
    reader.line(text.substr(start, end - start), number);
    if (reader.stopped()) return book;
    start = end + 1;
  }
  reader.finish();
  return book;
}

std::vector<CampaignForce> campaignForces(const CampaignBook& book) {
  std::vector<CampaignForce> forces;
  std::unordered_map<std::string, size_t> byName;
  for (const CampaignEntry& e : book.battles) {
    for (int s = 0; s < 2; ++s) {
      const CampaignSide& side = e.sides[s];
      if (side.name.empty()) continue;  // an unnamed side is no force
      auto [it, isNew] = byName.emplace(side.name, forces.size());
      if (isNew) {
        forces.push_back(CampaignForce{});
        forces.back().name = side.name;
        forces.back().firstStart = side.start;
      }
      CampaignForce& f = forces[it->second];
      f.code = side.code;
      f.left = side.left;
      ++f.battles;
      f.lastFought = e.fought;
      f.lastAgainst = e.sides[1 - s].name;
      f.fallen = e.fell == s + 1 || side.left == 0;
    }
  }
  // The latest fought first: a force's last battle is where it was last updated.
  std::vector<size_t> last(forces.size(), 0);
  for (size_t i = 0; i < book.battles.size(); ++i)
    for (int s = 0; s < 2; ++s) {
      auto it = byName.find(book.battles[i].sides[s].name);
      if (it != byName.end()) last[it->second] = i;
    }
  std::vector<size_t> order(forces.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return last[a] > last[b]; });
  std::vector<CampaignForce> sorted;
  sorted.reserve(forces.size());
  for (size_t i : order) sorted.push_back(std::move(forces[i]));
  return sorted;
}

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
