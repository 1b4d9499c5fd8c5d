// The record's destination as a journaled run sees it. Every byte the
// program prints has its place in the record stream; a byte the destination
// (or one before it) already holds, as printed now, is not sent again, and
// while the battle is being replayed or rebuilt the stream is held back
// until the replay is over.
//
// What the destination holds follows the rules of record_delivery.h, the
// same for the live run and for the replay of a cut-off one: each fact is
// journaled before it is acted on, and a resume applies each journaled fact
// to the build of the record the program had printed when it was journaled
// (it says how many keys had been taken), never to what the replay prints
// at its end. Taken-back answers that leave the destination holding what no
// longer stands are withdrawn: a file is cut back, but only over bytes this
// battle wrote and finds there as written; anything else (paper, a file that
// someone else wrote to) gets a withdrawal line, then the lines that stand.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "journal/journal_contents.h"
#include "printer/printer_device.h"
#include "replay/record_delivery.h"
#include "replay/record_withdrawal.h"

namespace tarnwick {

class JournalWriter;

class JournaledPrinterDevice : public PrinterDevice {
 public:
  // `journaled`: the delivery facts of the run being resumed, in order.
  // `holding`: its keys are being replayed, and each fact applies as the
  // replay reaches the key it was journaled at (with no keys, all at once).
  // `journal` may be null; `nameOf` names the lines withdrawn on paper.
  JournaledPrinterDevice(PrinterDevice& destination, JournalWriter* journal, std::vector<DeliveryEvent> journaled,
                         bool holding, RecordLineName nameOf = {});
  // A run told only that `delivered` bytes went out before it, as the end
  // of its replay prints them (nothing to withdraw is known).
  JournaledPrinterDevice(PrinterDevice& destination, JournalWriter* journal, uint64_t delivered, bool holding);

  void send(char c) override;
  PrinterOpening open() override { return destination_->open(); }
  void close() override;

  // The replay has handed the program `keys` keys: the facts journaled
  // before the next one apply to the record printed so far.
  void replayReached(uint64_t keys);
  // The replay is over: the rest of the journaled facts apply; a resume
  // finishes a cut or a withdrawal line that was owed, and learns what a
  // file holds past the journal (journaled before anything more is sent);
  // what no longer stands is withdrawn (on paper only once something else
  // is printed there), and the rest sent. Then the stream is written
  // through. Throws the destination's Fault. Does nothing a second time,
  // until the stream is restarted.
  void release();
  // A resume that names a new destination (this one's, `isCommand` and
  // `target`): `previous` is the one the journal's run printed to. When the
  // replay is over, the old one tells where it stopped (a file, its own
  // witness), a file still as this battle left it is cut back to what it
  // held before the battle (the new one then takes the whole record), and
  // the new one takes over, journaled as such.
  void takeOverFrom(PrinterDevice& previous, bool isCommand, std::string target);
  // The program is rebuilt from its first answer and prints the record from
  // its start again, held back until release().
  void restartStream();
  // The same from stream offset `offset`, where the stream stood when a copy
  // of the program's state was taken: possible while the bytes before it
  // are known, as some build of the answers that stand (or can be given
  // back) printed them.
  bool canRestartAt(uint64_t offset) const { return offset <= known_.size(); }
  void restartStreamAt(uint64_t offset);

  uint64_t streamOffset() const { return streamEnd_; }
  uint64_t delivered() const { return state_.count; }

 private:
  // Journals a fact, then holds to it; the bytes it delivers come from `from`.
  void note(DeliveryEvent e, std::string_view from);
  void note(DeliveryEvent e) { note(e, stream()); }
  // The record as this build of the program printed it.
  std::string_view stream() const { return std::string_view(known_).substr(0, streamEnd_); }
  // `before`: bytes sent ahead of the record that a file holds before it.
  void ensureOpened(int64_t before = 0);
  void settle();
  void deliverUpTo(uint64_t end);
  void deliver(char c);
  void withdrawFrom(uint64_t from);
  bool cuttable(uint64_t from);
  void carryOutOwedCut();
  void sendOwedLine();
  void askTheFile();
  void endWhatACutLeftOpen(bool leaving);
  void apply(const DeliveryEvent& e, std::string_view from);
  void keepCandidate();
  size_t oursOf(std::string_view held) const;
  uint64_t lineStart(uint64_t index) const;
  std::optional<uint64_t> firstNotStanding() const;

  PrinterDevice* destination_;
  JournalWriter* journal_;
  RecordLineName nameOf_;
  DeliveryState state_;
  // The stream as this build printed it (its first `streamEnd_` bytes),
  // then what a build before it printed past its end: a build restarted
  // from a copy of the state picks the stream up from here.
  std::string known_;
  size_t streamEnd_ = 0;
  bool holding_;
  bool opened_ = false;
  uint64_t deliveredBefore_ = 0;  // of state_.count, taken before this run's own writes
  uint64_t journaledCount_ = 0;   // the count the journal last gave
  // What a resume has still to do once its replay is over.
  struct Resume {
    std::vector<DeliveryEvent> facts;  // the journal's, applied up to `next`
    size_t next = 0;
    bool pending = false;
    // What a file may hold past the journal's last fact: the stream from
    // there on of each build printed since, for the file to be checked against.
    std::vector<std::string> candidates;
    PrinterDevice* leaving = nullptr;  // the destination it leaves for this one
    bool leftFor = false;              // this one took the record over from it
    bool newIsCommand = false;
    std::string newTarget;
  } resume_;
};

}  // namespace tarnwick
