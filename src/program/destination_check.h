// What can be told at start of a destination of the record, before any
// battle: a file whose folder is missing or cannot be written, a folder
// where the file should be, a command that cannot be found. What shows
// only on writing (a full disk, a printer off line, a command that fails)
// is met as the record goes out.
#pragma once

#include <optional>
#include <string>

#include "program/journal_set_up.h"

namespace tarnwick {

// The line for stderr when the destination cannot work, nullopt when it
// may. Asked with the program's effective user and group, as writing is.
std::optional<std::string> destinationProblem(const Destination& destination);

// The command's first word, when it is a plain name (no quote, expansion,
// assignment or redirection) and neither a builtin nor a reserved word of
// the shell: the program /bin/sh would look for; nullopt when there is none
// to check.
std::optional<std::string> commandToFind(const std::string& command);

}  // namespace tarnwick
