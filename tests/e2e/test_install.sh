#!/bin/bash
# Installation: `cmake --install` of the build that made the program, under a
# prefix and staged in DESTDIR, puts the program in bin, its manual page in
# share/man/man6 and its bash completion where bash-completion looks for it;
# the installed program runs, and the page renders without a warning, lints
# clean, keeps an option's "=value" on its line, and documents every option that --help lists and every question the battle
# asks, as the program words it.
. "$(dirname "$0")/lib.sh"

BUILD_DIR=$(dirname "$TARNWICK")
SOURCE_DIR=$(realpath "$(dirname "$0")/../..")
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  echo "FAIL: $BUILD_DIR, where $TARNWICK lies, is not a CMake build directory" >&2
  exit 1
fi

PREFIX=/opt/tarnwick-install-test
STAGE="$E2E_ROOT/stage"
ROOT="$STAGE$PREFIX"
BIN="$ROOT/bin/tarnwick"
PAGE="$ROOT/share/man/man6/tarnwick.6"
COMPLETION="$ROOT/share/bash-completion/completions/tarnwick"

# ------------------------------------------------------------- the install
check "cmake --install with a prefix, staged in DESTDIR" \
  env DESTDIR="$STAGE" cmake --install "$BUILD_DIR" --prefix "$PREFIX"
check "the program is in bin" test -f "$BIN"
check "the installed program is executable" test -x "$BIN"
check "the manual page is in share/man/man6" test -f "$PAGE"
check "the installed page is the one in doc/" cmp -s "$PAGE" "$SOURCE_DIR/doc/tarnwick.6"
check "the completion is in share/bash-completion/completions" test -f "$COMPLETION"
check "the installed completion is the one in packaging/completion/" \
  cmp -s "$COMPLETION" "$SOURCE_DIR/packaging/completion/tarnwick.bash"
outside=$(cd "$STAGE" && find . \( -type f -o -type l \) ! -path ".$PREFIX/*")
expect_eq "nothing is installed outside the prefix" "$outside" ""
expect_eq "exactly the program, its page and its completion are installed" \
  "$(cd "$ROOT" && find . \( -type f -o -type l \) | sort | tr '\n' ' ')" \
  "./bin/tarnwick ./share/bash-completion/completions/tarnwick ./share/man/man6/tarnwick.6 "

# ------------------------------------------------- the installed program
version=$("$BIN" --version 2>"$E2E_ROOT/version.err")
expect_eq "installed --version: exit status" "$?" 0
check "installed --version: 'tarnwick X.Y.Z' first" \
  bash -c '[[ "$(head -1 <<<"$0")" =~ ^tarnwick\ [0-9]+\.[0-9]+\.[0-9]+$ ]]' "$version"
expect_eq "installed --version: the built program's version" "$version" "$("$TARNWICK" --version)"
expect_eq "installed --version: nothing on stderr" "$(cat "$E2E_ROOT/version.err")" ""
help=$("$BIN" --help)
expect_eq "installed --help: exit status" "$?" 0

# ------------------------------------------------------- the manual page
check "the page is in section 6" grep -q '^\.TH TARNWICK 6 ' "$PAGE"
if command -v man >/dev/null 2>&1; then
  found=$(MANPATH="$ROOT/share/man" man -w 6 tarnwick 2>/dev/null)
  expect_eq "man finds the page in section 6 under the prefix" "$found" "$PAGE"
  # An option and its value after "=" stay on one line at any width a
  # terminal gives man, hyphenation and all (a break there was met at 79).
  for width in $(seq 64 100); do
    if ! MANWIDTH=$width man -l "$PAGE" 2>/dev/null | sed 's/.\x08//g; s/\xe2\x88\x92/-/g; s/\xe2\x80\x90/-/g' |
      grep -qF -- "(--resume=file)"; then
      check "man at $width columns keeps (--resume=file) on one line" false
    fi
  done
fi
# mandoc's lint holds the page to what groff lets pass (lines past 80 bytes...).
lint=$(mandoc -Tlint "$PAGE" 2>&1)
expect_eq "mandoc -Tlint finds nothing in the page" "$lint" ""
if command -v groff >/dev/null 2>&1; then
  groff -man -Tutf8 -ww -z "$PAGE" 2>"$E2E_ROOT/groff.err"
  expect_eq "groff renders the page: exit status" "$?" 0
  expect_eq "groff renders the page without a warning" "$(cat "$E2E_ROOT/groff.err")" ""
  # The page as a reader sees it, without overstriking or hyphenation, and
  # with minus signs and hyphens as typed.
  lines=$(groff -man -Tutf8 -rHY=0 -P-cbou "$PAGE" 2>/dev/null | sed 's/\xe2\x88\x92/-/g; s/\xe2\x80\x90/-/g')
  rendered=$(tr -s ' \n' '  ' <<<"$lines")
  options_section=$(awk '/^[A-Z]/ { on = ($0 == "OPTIONS") } on' <<<"$lines" | tr -s ' \n' '  ')
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS DIAGNOSTICS "EXIT STATUS" EXAMPLES; do
    check "the page has its $section section" grep -qF " $section " <<<" $rendered "
  done
  # Every option of --help, long and short, is in the page's OPTIONS.
  options=$(grep -oE '(^|[ ,])--?[a-zA-Z][a-zA-Z-]*' <<<"$help" | tr -d ' ,' | sort -u)
  check "--help lists options" test -n "$options"
  for option in $options; do
    check "OPTIONS documents $option" grep -qE -- "(^| )$option( |,|$)" <<<"$options_section"
  done
  for message in "Out of Paper" "Device Fault" "Device Timeout" "Device Unavailable" "*Break*"; do
    check "the page explains \"$message\"" grep -qF -- "$message" <<<"$rendered"
  done
  # Every question and prompt of the battle is in the page as the program
  # words it: those naming their keys (D)istant, [1 or 2]), the close
  # exchange's "... ->" and its pairings, "...?" and the "Strike" prompts.
  questions=$(grep -hoE '"[^"]*"' "$SOURCE_DIR"/src/battle/*.cpp | sed -E 's/^"(.*)"$/\1/' |
    grep -E '[A-Z]\)|\[|->$|\.\.\.$|\?$|^Strike| vs\. ' | grep -v '  \|#' | sort -u)
  check "the battle's sources ask questions" test -n "$questions"
  while IFS= read -r question; do
    check "the page has the question \"$question\"" grep -qF -- "$question" <<<"$rendered"
  done <<<"$questions"
else
  echo "SKIP: groff is not installed, so the manual page's rendering is not checked"
fi

finish
