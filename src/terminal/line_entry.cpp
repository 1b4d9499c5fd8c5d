// The line entry: a prompt and "? ", a line typed with simple editing on the
// screen model, and one item read from it. Refused entries are asked again.

#include <algorithm>
#include <optional>
#include <string>

#include "terminal/console.h"
#include "system/fault.h"
#include "numbers/item_reader.h"
#include "terminal/entry_recall.h"
#include "terminal/keys.h"

namespace tarnwick {

namespace {

constexpr size_t kMaxEntry = 255;
constexpr int kTabStop = 8;

// Edits one entry in place on the screen. Cells are addressed by their
// offset from the top left corner; the entry's first offset moves up a row
// each time the screen scrolls under it.
class LineEditor {
 public:
  LineEditor(Console& console, EntryRecall* recall, std::string_view prefilled)
      : console_(console), screen_(console.screen()), width_(screen_.width()),
        start_(offsetOf(screen_.row(), screen_.column())), recall_(recall) {
    if (recall_ != nullptr) recall_->begin();
    if (!prefilled.empty()) type(std::string(prefilled.substr(0, kMaxEntry)));
  }

  std::string run() {
    while (true) {
      std::string key = nextKey();
      refused_ = false;
      if (key.size() == 1) {
        if (key[0] == keys::kEnter) {
          clearNote();
          endEntryLine();
          return text_;
        }
        character(key[0]);
      } else if (keys::isSpecial(key)) {
        special(static_cast<unsigned char>(key[1]));
      } else if (!key.empty()) {
        refuse();
      }
      // A refused key that was already waiting behind another refused key
      // makes no sound of its own. Each sound lasts a clock tick and the next
      // one waits for it, so a paste of thousands of characters into a full
      // entry would otherwise hold the program for minutes.
      if (refused_ && !inRefusedRun_) console_.rejectSound();
      inRefusedRun_ = refused_;
    }
  }

 private:
  // The next key: while a run of refused keys goes on, only one that is
  // already waiting continues it; otherwise the run ends and we wait.
  std::string nextKey() {
    if (inRefusedRun_) {
      std::string key = console_.pendingKey();
      if (!key.empty()) return key;
      inRefusedRun_ = false;
    }
    const Caret caret = insert_ ? Caret::Block : Caret::Underline;
    if (recall_ != nullptr && recall_->prepares()) {
      // The entry on the screen first, and the work only when no key waits,
      // so that it holds back no key's echo that has come in.
      console_.show(caret);
      std::string key = console_.pendingKey();
      if (!key.empty()) return key;
      recall_->prepare();
    }
    return console_.waitForKey(caret);
  }

  void refuse() { refused_ = true; }

  int offsetOf(int row, int column) const { return (row - 1) * width_ + (column - 1); }
  int rowOf(int offset) const { return offset / width_ + 1; }
  int columnOf(int offset) const { return offset % width_ + 1; }

  void character(char c) {
    switch (c) {
      case keys::kCtrlC: breakOut();
      case keys::kBackspace:
        if (caret_ > 0) erase(caret_ - 1, 1, caret_ - 1);
        return;
      case keys::kTab: tab(); return;
      case keys::kEscape:
        insert_ = false;
        erase(0, text_.size(), 0);
        return;
      default:
        // Only printable ASCII enters the entry, so nothing typed can reach
        // the terminal or the printer as a control sequence.
        if (c < 32 || c > 126 || !type(std::string(1, c))) refuse();
    }
  }

  void special(unsigned char code) {
    if ((code == keys::kUp || code == keys::kDown) && recall_ != nullptr) return recall(code == keys::kUp);
    switch (code) {
      case keys::kLeft:
        insert_ = false;
        if (caret_ > 0) --caret_;
        placeCaret();
        return;
      case keys::kRight:
        insert_ = false;
        if (caret_ < text_.size()) ++caret_;
        placeCaret();
        return;
      case keys::kEnd:
        insert_ = false;
        caret_ = text_.size();
        placeCaret();
        return;
      case keys::kCtrlEnd:
        insert_ = false;
        erase(caret_, text_.size() - caret_, caret_);
        return;
      case keys::kInsert: insert_ = !insert_; return;
      case keys::kDelete:
        if (caret_ < text_.size()) erase(caret_, 1, caret_);
        return;
      default: refuse();
    }
  }

  // Up steps to the next older recall, Down back to a newer one and, from
  // the latest, to what was typed before the first Up.
  void recall(bool older) {
    std::optional<size_t> want;
    if (older) want = shown_ ? *shown_ + 1 : 0;
    if (!older && shown_ && *shown_ > 0) want = *shown_ - 1;
    if (!older && shown_ && *shown_ == 0) {
      shown_.reset();
      replaceText(typed_);
      return;
    }
    std::optional<Recalled> r;
    if (want) r = recall_->at(*want);
    if (!r) return refuse();
    if (!shown_) typed_ = text_;
    shown_ = want;
    replaceText(r->text.substr(0, kMaxEntry));
    showNote(r->note);
  }

  void replaceText(const std::string& text) {
    clearNote();
    insert_ = false;
    const size_t old = text_.size();
    text_ = text;
    caret_ = text_.size();
    redraw(0, old);
  }

  // The note goes on the row under the entry, short of the last column so
  // that it never scrolls the screen; none under an entry on the last row.
  void showNote(const std::string& note) {
    const int last = start_ + static_cast<int>(std::max<size_t>(text_.size(), 1)) - 1;
    const int row = rowOf(last) + 1;
    if (row > Screen::kTextRows) return;
    noteRow_ = row;
    noteLength_ = std::min<size_t>(note.size(), static_cast<size_t>(width_ - 1));
    screen_.setCursor(row, 1);
    for (size_t i = 0; i < noteLength_; ++i) screen_.put(note[i]);
    placeCaret();
  }

  void clearNote() {
    if (noteRow_ == 0) return;
    screen_.setCursor(noteRow_, 1);
    for (size_t i = 0; i < noteLength_; ++i) screen_.put(' ');
    noteRow_ = 0;
    placeCaret();
  }

  // Types the characters at the caret as one step; false (and nothing typed)
  // when the entry would grow past its limit.
  bool type(const std::string& chars) {
    size_t grown = insert_ ? text_.size() + chars.size() : std::max(text_.size(), caret_ + chars.size());
    if (grown > kMaxEntry) return false;
    clearNote();
    size_t old = text_.size();
    if (insert_) {
      text_.insert(caret_, chars);
    } else {
      text_.replace(caret_, std::min(chars.size(), text_.size() - caret_), chars);
    }
    size_t from = caret_;
    caret_ += chars.size();
    redraw(from, old);
    return true;
  }

  // Blanks to the next screen column that is a multiple of 8, strictly after
  // the caret's column; refused when the entry would reach its limit.
  void tab() {
    int column = columnOf(start_ + static_cast<int>(caret_));
    size_t blanks = kTabStop - column % kTabStop;
    size_t grown = insert_ ? text_.size() + blanks : std::max(text_.size(), caret_ + blanks);
    if (grown >= kMaxEntry) {
      refuse();
      return;
    }
    type(std::string(blanks, ' '));
  }

  void erase(size_t at, size_t count, size_t newCaret) {
    clearNote();
    size_t old = text_.size();
    text_.erase(at, count);
    caret_ = newCaret;
    redraw(at, old);
  }

  // Rewrites the entry from index `from` on, blanking cells that a shorter
  // entry no longer covers, and leaves the cursor at the caret.
  void redraw(size_t from, size_t oldLength) {
    int offset = start_ + static_cast<int>(from);
    screen_.setCursor(rowOf(offset), columnOf(offset));
    for (size_t i = from; i < std::max(text_.size(), oldLength); ++i) {
      bool scrolls = screen_.row() >= Screen::kTextRows && screen_.column() == width_;
      screen_.put(i < text_.size() ? text_[i] : ' ');
      if (scrolls) start_ -= width_;
    }
    placeCaret();
  }

  void placeCaret() {
    int offset = start_ + static_cast<int>(caret_);
    screen_.setCursor(rowOf(offset), columnOf(offset));
  }

  // Column 1 of the row below the entry's last cell (the "? " mark's blank
  // when nothing was typed), so an entry that fills its last column leaves
  // no empty row.
  void endEntryLine() {
    int last = std::max(0, start_ + static_cast<int>(text_.size()) - 1);
    screen_.setCursor(rowOf(last), columnOf(last));
    screen_.newLine();
  }

  [[noreturn]] void breakOut() {
    endEntryLine();
    console_.writeRaw("*Break*");
    console_.endLine();
    throw BreakRequest{};
  }

  Console& console_;
  Screen& screen_;
  const int width_;
  int start_;
  std::string text_;
  size_t caret_ = 0;
  bool insert_ = false;
  bool refused_ = false;       // the key in hand was refused
  bool inRefusedRun_ = false;  // the last key was refused
  EntryRecall* recall_;
  std::optional<size_t> shown_;  // the recall in the entry
  std::string typed_;            // the entry before the first Up
  int noteRow_ = 0;              // 0: no note shown
  size_t noteLength_ = 0;
};

}  // namespace

std::string Console::readLine(std::string_view prompt, EntryRecall* recall, std::string_view prefilled) {
  // Row 25 is never written; an entry there could not wrap or scroll.
  if (screen_.row() > Screen::kTextRows) screen_.newLine();
  writeRaw(prompt);
  writeRaw("? ");
  return LineEditor(*this, recall, prefilled).run();
}

std::string Console::readText(std::string_view prompt) { return readText(prompt, nullptr); }

std::string Console::readText(std::string_view prompt, EntryRecall* recall) {
  noteQuestion(true);
  while (true) {
    std::string entry = readLine(prompt, recall);
    if (std::optional<std::string> item = readTextItem(entry)) return *item;
    writeLine("?Redo from start");
  }
}

float Console::readNumber(std::string_view prompt) { return readNumber(prompt, {}); }

float Console::readNumber(std::string_view prompt, std::string_view prefilled) {
  noteQuestion(true);
  while (true) {
    std::string entry = readLine(prompt, nullptr, prefilled);
    NumberItem item = readNumberItem(entry);
    if (item.status == NumberItem::Ok) return item.value;
    if (item.status == NumberItem::Overflow) writeLine("Overflow");
    writeLine("?Redo from start");
  }
}

}  // namespace tarnwick
