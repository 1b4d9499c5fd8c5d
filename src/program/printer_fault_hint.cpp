/*
 * Words the message after a printer fault: where the record was going, then either that the battle
 * cannot be resumed or the commands that go on with it. Paths in those commands pass through
 * shellWord, so each stays one word.
 */
#include "program/printer_fault_hint.h"

#include <filesystem>

#include "journal/journal_problem.h"
#include "journal/shown_text.h"

namespace tarnwick {

std::string shellWord(const std::string& text) {
  // An empty text must become '' or the word would vanish from the command line.
  bool plain = !text.empty();
  for (char c : text) {
    bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                std::string_view("/._-+,:@%=").find(c) != std::string_view::npos;
    if (!safe) plain = false;
  }
  if (plain) return text;
  std::string quoted = "'";
  // A quote cannot stand inside single quotes, so it closes them, comes escaped and opens them
  // again: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string printerFaultHint(const JournalSetUp& j, const std::optional<std::string>& defaultFolder) {
  const std::string target = printable(j.destination.target);
  std::string out = j.destination.isCommand ? "tarnwick: the record was going to the command " + shellWord(target)
                                            : "tarnwick: the record was going to " + target;
  if (!j.writer || j.writer->failed()) return out + "; the battle was not journaled and cannot be resumed\n";
  std::string resume = "tarnwick --resume";
  std::string folder = std::filesystem::path(j.writer->path()).parent_path().string();
  // An empty defaultFolder equals no string, so the folder is named then too.
  if (folder != defaultFolder) resume += " --journal-dir " + shellWord(printable(folder));
  return out + "\ntarnwick: mend it and go on with: " + resume + "\ntarnwick: or send the rest elsewhere: " + resume +
         " --printer PATH\n";
}

}  // namespace tarnwick
