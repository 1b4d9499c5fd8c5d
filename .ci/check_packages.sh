#!/usr/bin/env bash
# Checks that the Debian packages of the given groups of packages.txt are
# installed. As root it installs the missing ones; otherwise it stops at
# once, in one line naming them and the command that installs them.
#   .ci/check_packages.sh GROUP...     (no group: every group)
set -euo pipefail
list="$(cd "$(dirname "$0")/.." && pwd)/packages.txt"

wanted=()
while read -r group names; do
  case $group in '' | '#'*) continue ;; esac
  if [ $# -eq 0 ] || [[ " $* " == *" $group "* ]]; then
    read -ra words <<<"$names"
    wanted+=("${words[@]}")
  fi
done <"$list"

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Missing packages: ${missing[*]}; install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
