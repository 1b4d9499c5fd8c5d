/*
 * Looks at a destination without opening, making or running it, and gives the first obstacle found
 * as a finished line. A file that exists is checked itself, a missing one through its folder. A
 * command is reduced to its first word, which is then looked for as the shell would; where the
 * shell would treat that word in its own way, the command passes unchecked. No answer thus means
 * that no obstacle was seen, not that the record will get through.
 */
#include "program/destination_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "journal/shown_text.h"
#include "program/printer_fault_hint.h"

namespace tarnwick {

namespace {

// The shell finds these without looking on the PATH.
constexpr std::string_view kShellsOwn[] = {
    "!",     "{",      "}",      "case",  "do",       "done",   "elif",    "else",    "esac",     "fi",    "for",
    "if",    "in",     "then",   "until", "while",    "select", "time",    "[[",      "function", ".",     ":",
    "[",     "alias",  "bg",     "break", "builtin",  "cd",     "chdir",   "command", "continue", "echo",  "eval",
    "exec",  "exit",   "export", "false", "fc",       "fg",     "getopts", "hash",    "jobs",     "kill",  "let",
    "local", "printf", "pwd",    "read",  "readonly", "return", "set",     "shift",   "test",     "times", "trap",
    "true",  "type",   "ulimit", "umask", "unset",    "wait",
};

// Any other character, such as a quote, `$`, `*` or `=`, may make the shell read the word
// differently, so commandToFind() gives up on it: "A=1 lp" is not checked.
bool plainCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("/._-+,:@%").find(c) != std::string_view::npos;
}

bool endsAWord(char c) { return std::string_view(" \t\n;&|<>()").find(c) != std::string_view::npos; }

// As the program would be: the effective user and group decide.
bool allowed(const std::string& path, int how) { return faccessat(AT_FDCWD, path.c_str(), how, AT_EACCESS) == 0; }

// A folder can have execute permission too, where it means search, hence the test for a regular
// file.
bool isRunnable(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && allowed(path, X_OK);
}

std::string reason(int error) {
  std::string text = std::strerror(error);
  // The text follows a colon in the middle of a line, so "Permission denied" becomes "permission
  // denied".
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

std::optional<std::string> fileProblem(const std::string& path) {
  const std::string lead = "tarnwick: the record cannot go to " + printable(path) + ": ";
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return lead + "it is a folder";
    if (!allowed(path, W_OK)) return lead + (errno == EACCES ? "no permission to write it" : reason(errno));
    return std::nullopt;
  }
  // Only these two errors can mean that the file is not there yet; the folder check below tells
  // them apart.
  if (errno != ENOENT && errno != ENOTDIR) return lead + reason(errno);
  // Made when the record begins: its folder must take a new file.
  std::string folder = path.substr(0, path.find_last_of('/') + 1);
  // "out/rec" has given "out/", which becomes "out"; "/rec" gives "/", which must stay; "rec"
  // gives nothing, which stands for the current folder.
  if (folder.size() > 1) folder.pop_back();
  if (folder.empty()) folder = ".";
  const std::string shown = printable(folder);
  if (::stat(folder.c_str(), &st) != 0)
    return lead + (errno == ENOENT ? "there is no folder " + shown : shown + ": " + reason(errno));
  if (!S_ISDIR(st.st_mode)) return lead + shown + " is not a folder";
  // Making a file needs both: write permission to add the entry and search permission to reach it.
  if (!allowed(folder, W_OK | X_OK))
    return lead + (errno == EACCES ? "no permission to make a file in " + shown : shown + ": " + reason(errno));
  return std::nullopt;
}

std::optional<std::string> commandProblem(const std::string& command) {
  const std::optional<std::string> found = commandToFind(command);
  if (!found) return std::nullopt;
  const std::string& name = *found;
  const std::string lead = "tarnwick: the record cannot go to the command " + shellWord(printable(command)) + ": ";
  // A name with a slash is a path already, and the shell does not search the PATH for it.
  if (name.find('/') != std::string::npos) {
    if (isRunnable(name)) return std::nullopt;
    return lead + printable(name) + " is not a program that can be run";
  }
  // The shell's own search path when there is no PATH.
  const char* set = std::getenv("PATH");
  std::string_view path = set != nullptr ? set : "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";
  for (;;) {
    size_t colon = path.find(':');
    std::string folder(path.substr(0, colon));
    // An empty entry in the PATH means the current folder: "/bin::/usr/bin" tries "." second.
    if (isRunnable((folder.empty() ? "." : folder) + "/" + name)) return std::nullopt;
    if (colon == std::string_view::npos) break;
    path.remove_prefix(colon + 1);
  }
  return lead + "no program " + printable(name) + " on the PATH";
}

}  // namespace

std::optional<std::string> commandToFind(const std::string& command) {
  size_t begin = command.find_first_not_of(" \t\n");
  if (begin == std::string::npos) return std::nullopt;
  size_t end = begin;
  // The word may end at an operator with no space before it: "lp>out" gives "lp".
  while (end < command.size() && !endsAWord(command[end])) {
    if (!plainCharacter(command[end])) return std::nullopt;
    ++end;
  }
  std::string word = command.substr(begin, end - begin);
  // The command begins with an operator, as in "(lp)", so there is no first word to look for.
  if (word.empty()) return std::nullopt;
  for (std::string_view own : kShellsOwn)
    if (word == own) return std::nullopt;
  return word;
}

std::optional<std::string> destinationProblem(const Destination& d) {
  return d.isCommand ? commandProblem(d.target) : fileProblem(d.target);
}

}  // namespace tarnwick
