#!/bin/bash
# `make run` in the build the program was built in: the program's own exit
# statuses (a *Break*, a usage error) end it quietly, with no "make: ***"
# line that reads as a failed build; any other status is still make's error.
. "$(dirname "$0")/lib.sh"

SOURCE_DIR=$(realpath "$(dirname "$0")/../..")
BUILD_DIR=$(dirname "$TARNWICK")
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  echo "FAIL: $TARNWICK is not in a CMake build of this tree; make run needs one" >&2
  exit 1
fi

# The outer make's job server is not this make's; the build is up to date.
make_run() {
  env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -C "$SOURCE_DIR" --no-print-directory run \
    BUILD="$BUILD_DIR" CHECK_PACKAGES=no JOBS=1 ARGS="$*"
}
no_make_error() { ! grep -q 'make: \*\*\*' "$1"; }

# -------------------------------------------------------- without a terminal
make_run --bogus >"$E2E_ROOT/usage.out" 2>"$E2E_ROOT/usage.err"
expect_eq "a usage error: make's status" "$?" 0
check "a usage error: the program says so" grep -q "^tarnwick: unrecognized option '--bogus'" "$E2E_ROOT/usage.err"
check "a usage error: no make error" no_make_error "$E2E_ROOT/usage.err"

# A command slipped in after the program gives a status that is not its own.
make_run "--version; (exit 77)" >"$E2E_ROOT/other.out" 2>"$E2E_ROOT/other.err"
expect_eq "a status not the program's: make fails" "$?" 2
check "a status not the program's: make names it" grep -q 'make: \*\*\* .*run.* Error 77' "$E2E_ROOT/other.err"

# ------------------------------------------------------- *Break* in a battle
cat >"$E2E_ROOT/make-run.sh" <<WRAP
#!/bin/bash
$(declare -f make_run)
SOURCE_DIR=$(printf '%q' "$SOURCE_DIR") BUILD_DIR=$(printf '%q' "$BUILD_DIR") make_run --no-journal
WRAP
chmod +x "$E2E_ROOT/make-run.sh"
TARNWICK=$E2E_ROOT/make-run.sh start_program 80 24
check "*Break*: title" wait_for "Tarnwick" 60
send_keys z
check "*Break*: record question" wait_row 1 "Do you want a printed record?"
send_keys n
check "*Break*: first name" wait_row 4 "Name side 1               ->?"
send_keys C-c
expect_eq "*Break*: make's status" "$(wait_exit)" 0
expect_eq "*Break*: the program's line is all on stderr" "$(stderr_text)" "*Break*"
check "*Break*: terminal modes restored" terminal_restored

finish
