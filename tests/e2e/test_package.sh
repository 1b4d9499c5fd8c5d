#!/bin/bash
# The Debian package: `make package` builds it from the source tree in a build
# of its own; its files and control fields are as Debian wants them, lintian
# finds no error in it, the program unpacked from it runs, and its bash
# completion completes the options and their values, loaded by bash-completion
# or sourced into a plain bash.
. "$(dirname "$0")/lib.sh"

SOURCE_DIR=$(realpath "$(dirname "$0")/../..")

# Not skips: a missing tool must not pass unnoticed, and .ci/run installs them.
for tool in make cmake gzip dpkg dpkg-deb dpkg-shlibdeps dpkg-buildflags dpkg-parsechangelog lintian; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "FAIL: $tool is not installed (see packages.txt; make test installs it when run as root)" >&2
    exit 1
  fi
done
BASH_COMPLETION=/usr/share/bash-completion/bash_completion
if [ ! -f "$BASH_COMPLETION" ]; then
  echo "FAIL: bash-completion is not installed (see packages.txt; make test installs it when run as root)" >&2
  exit 1
fi

version=$("$TARNWICK" --version | head -1)
version=${version#tarnwick }
arch=$(dpkg --print-architecture)
OUT="$E2E_ROOT/out"
DEB="$OUT/tarnwick_${version}_${arch}.deb"
ROOT="$E2E_ROOT/root"

# ------------------------------------------------------------- the build
# The outer make's job server is not this make's.
mkdir -p "$OUT"
if ! env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -C "$SOURCE_DIR" --no-print-directory package \
  PACKAGE_BUILD="$E2E_ROOT/build" PACKAGE_DIR="$OUT" JOBS=2 >"$E2E_ROOT/make.log" 2>&1; then
  tail -40 "$E2E_ROOT/make.log" >&2
  echo "FAIL: make package" >&2
  exit 1
fi
check "make package builds tarnwick_${version}_${arch}.deb" test -f "$DEB"
[ -f "$DEB" ] || finish

# ------------------------------------------------------ files and fields
files=$(dpkg-deb -c "$DEB" | awk '$1 !~ /^d/ { print $6, $1, $2 }' | sort)
expect_eq "the package holds exactly these files, owned by root" "$files" \
  "./usr/games/tarnwick -rwxr-xr-x root/root
./usr/share/bash-completion/completions/tarnwick -rw-r--r-- root/root
./usr/share/doc/tarnwick/changelog.gz -rw-r--r-- root/root
./usr/share/doc/tarnwick/copyright -rw-r--r-- root/root
./usr/share/man/man6/tarnwick.6.gz -rw-r--r-- root/root"
expect_eq "every folder is root's and rwxr-xr-x" \
  "$(dpkg-deb -c "$DEB" | awk '$1 ~ /^d/ && ($1 != "drwxr-xr-x" || $2 != "root/root")')" ""

field() { dpkg-deb -f "$DEB" "$1"; }
expect_eq "Package" "$(field Package)" tarnwick
expect_eq "Version" "$(field Version)" "$version"
expect_eq "Architecture" "$(field Architecture)" "$arch"
expect_eq "Section" "$(field Section)" games
expect_eq "Maintainer" "$(field Maintainer)" "Tarnwick developers <tarnwick@example.org>"
depends=$(field Depends)
check "Depends names the C library: '$depends'" grep -qE '(^|, )libc6( |,|$)' <<<"$depends"
check "Depends names ncurses: '$depends'" grep -qE '(^|, )lib(ncursesw?|tinfo)[0-9]' <<<"$depends"
check "Depends has no C++ runtime, which is linked in" bash -c '! grep -qE "libstdc\+\+|libgcc" <<<"$0"' "$depends"
description=$(field Description)
synopsis=$(head -1 <<<"$description")
check "Description has a synopsis under 80 characters: '$synopsis'" \
  test -n "$synopsis" -a "${#synopsis}" -lt 80
check "Description has an extended description of one paragraph" \
  bash -c '[ "$(wc -l <<<"$0")" -gt 1 ] && ! tail -n +2 <<<"$0" | grep -qvE "^ [^ .]"' "$description"

# ------------------------------------------------------------ the unpacked
check "dpkg-deb -x unpacks the package" dpkg-deb -x "$DEB" "$ROOT"
version_text=$("$ROOT/usr/games/tarnwick" --version 2>"$E2E_ROOT/version.err")
expect_eq "unpacked --version: exit status" "$?" 0
expect_eq "unpacked --version: the built program's version" "$version_text" "$("$TARNWICK" --version)"
expect_eq "unpacked --version: nothing on stderr" "$(cat "$E2E_ROOT/version.err")" ""

page="$ROOT/usr/share/man/man6/tarnwick.6.gz"
check "the page is the one in doc/, compressed" \
  bash -c 'gzip -dc "$0" | cmp -s - "$1"' "$page" "$SOURCE_DIR/doc/tarnwick.6"
# gzip -n: flags byte 0 (no file name), time stamp 0.
expect_eq "the page's gzip header has no name or time stamp" \
  "$(od -An -tu1 -j3 -N5 "$page" | tr -s ' ')" " 0 0 0 0 0"
changelog_version=$(gzip -dc "$ROOT/usr/share/doc/tarnwick/changelog.gz" >"$E2E_ROOT/changelog" &&
  dpkg-parsechangelog -l "$E2E_ROOT/changelog" -S Version 2>&1)
expect_eq "the changelog's latest entry is this version" "$changelog_version" "$version"
copyright="$ROOT/usr/share/doc/tarnwick/copyright"
expect_eq "the copyright file is machine-readable" "$(head -1 "$copyright")" \
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
check "the copyright file names a licence for every file" \
  bash -c 'grep -qx "Files: \*" "$0" && grep -qE "^License: [^ ]+" "$0"' "$copyright"

# ---------------------------------------------------------------- lintian
lintian --tag-display-limit 0 "$DEB" >"$E2E_ROOT/lintian.out" 2>"$E2E_ROOT/lintian.err"
expect_eq "lintian: no errors" "$(grep '^E: ' "$E2E_ROOT/lintian.out")" ""
grep -v '^E: ' "$E2E_ROOT/lintian.out" | sed 's/^/note: lintian: /'

# ------------------------------------------------------------ completion
# complete.sh MODE LINE: what the completion offers for LINE, typed up to its
# end, one word a line. MODE "loaded": bash-completion loads the script from
# the unpacked tree by the program's name; "plain": sourced with no
# bash-completion. The words are split as bash splits them, `=` on its own.
COMPLETION="$ROOT/usr/share/bash-completion/completions/tarnwick"
cat >"$E2E_ROOT/complete.sh" <<'HARNESS'
mode=$1 line=$2 root=$3
if [ "$mode" = loaded ]; then
  . /usr/share/bash-completion/bash_completion
  export BASH_COMPLETION_USER_DIR=$root/usr/share/bash-completion
  loader=$(complete -p -D | sed -n 's/.*-F \([^ ]*\).*/\1/p')
  "$loader" tarnwick "" tarnwick
else
  . "$root/usr/share/bash-completion/completions/tarnwick"
fi
function=$(complete -p tarnwick 2>/dev/null | sed -n 's/.*-F \([^ ]*\).*/\1/p')
[ -n "$function" ] || { echo "no completion for tarnwick" >&2; exit 3; }
read -ra COMP_WORDS <<<"${line//=/ = }"
[[ $line == *" " ]] && COMP_WORDS+=("")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
COMP_LINE=$line
COMP_POINT=${#line}
"$function" tarnwick "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
printf '%s\n' "${COMPREPLY[@]}"
HARNESS

# A folder to complete in: a record, a command on PATH and a file named
# like it, and a journal folder.
WORK="$E2E_ROOT/work"
mkdir -p "$WORK/bin" "$WORK/journals"
touch "$WORK/record.txt" "$WORK/tarnwick-lpr.txt"
printf '#!/bin/sh\ncat >/dev/null\n' >"$WORK/bin/tarnwick-lpr"
chmod +x "$WORK/bin/tarnwick-lpr"

# LINE | offered | not offered ("-" for nothing offered at all)
cases=(
  "tarnwick --pr|--printer --printer-command|--time"
  "tarnwick --printer rec|record.txt|--printer"
  "tarnwick --printer=rec|record.txt|"
  "tarnwick --printer tarnwick-l|tarnwick-lpr.txt|tarnwick-lpr"
  "tarnwick --printer-command tarnwick-l|tarnwick-lpr|tarnwick-lpr.txt"
  "tarnwick --printer-c tarnwick-l|tarnwick-lpr|tarnwick-lpr.txt"
  "tarnwick --journal-dir |journals|record.txt"
  "tarnwick --resume rec|record.txt|"
  "tarnwick --resume=rec|record.txt|"
  "tarnwick --resume --no|--no-journal|"
  "tarnwick --time |-|"
  "tarnwick --printer record.txt --|--time --help|--printer --printer-command"
  "tarnwick --printer-command lpr --|--time|--printer --printer-command"
  "tarnwick --li|--list|"
  "tarnwick --list --|--tab --journal-dir --help|--list --printer --printer-command --time --no-journal --resume"
  "tarnwick --tab --|--list --journal-dir|--tab --printer --printer-command --time --no-journal --resume"
  "tarnwick --journal-dir journals --|--list --resume|--no-journal --journal-dir"
  "tarnwick --no-journal --|--time|--journal-dir --list"
  "tarnwick --resume --|--printer|--list --tab"
)
# Every option that --help lists, long and short, completes after a `-`.
help_options=$("$ROOT/usr/games/tarnwick" --help | grep -oE '(^|[ ,])--?[a-zA-Z][a-zA-Z-]*' | tr -d ' ,' | sort -u)
check "--help lists options" test -n "$help_options"
cases+=("tarnwick -|$(tr '\n' ' ' <<<"$help_options")|")

completions() {
  (cd "$WORK" && PATH="$WORK/bin:$PATH" bash --norc --noprofile "$E2E_ROOT/complete.sh" "$@" "$ROOT")
}
for mode in loaded plain; do
  for case in "${cases[@]}"; do
    IFS='|' read -r line offered absent <<<"$case"
    got=$(completions "$mode" "$line" 2>"$E2E_ROOT/complete.err")
    status=$?
    if [ $status -ne 0 ]; then
      fail "$mode: '$line<Tab>': status $status: $(cat "$E2E_ROOT/complete.err")"
      continue
    fi
    if [ "$offered" = - ]; then
      expect_eq "$mode: '$line<Tab>' offers nothing" "$got" ""
      continue
    fi
    for word in $offered; do
      check "$mode: '$line<Tab>' offers $word" grep -qxF -- "$word" <<<"$got"
    done
    for word in $absent; do
      check "$mode: '$line<Tab>' does not offer $word" bash -c '! grep -qxF -- "$1" <<<"$0"' "$got" "$word"
    done
  done
done
check "the packaged completion is the one in packaging/completion/" \
  cmp -s "$COMPLETION" "$SOURCE_DIR/packaging/completion/tarnwick.bash"

finish
