#!/usr/bin/env bash
# make-device-names.sh DIR: a folder of files whose names Win32 takes for
# devices (nul, CON, aux.txt), cuts (a trailing dot or space) or reads as a
# stream (c:d), as WSL, Samba and \\?\ tools make them; each file holds its
# own name. The Windows tests read it through wine's Z: drive.
set -euo pipefail
dir="$1"
rm -rf "$dir"
mkdir -p "$dir/папка 😀"
for name in nul CON aux.txt 'trail.' 'trail ' 'c:d'; do
  printf '%s' "$name" >"$dir/$name"
done
printf 'nul' >"$dir/папка 😀/nul"
