#!/usr/bin/env bash
# Checks a Windows zip from scripts/package-windows.sh against the Linux build of
# the same tree, running its programs under wine in a prefix of its own: the
# digests of files of 0 B, 1 B, 64 KiB + 1 and 4 GiB + 1 (sparse), of a file with
# a Cyrillic and emoji name and of standard input; -c on its own list (CR LF)
# and on sha256sum's; cloakcrypt on data full of LF, CR and Ctrl-Z bytes, both
# ways, against the Linux build.
#   packaging/windows/check-zip.sh ZIP LINUX_BUILD_DIR
set -euo pipefail
zip=$(realpath "$1")
linux=$(realpath "$2")/apps
here=$(dirname "$(realpath "$0")")
# The files made here have UTF-8 names, and wine turns its arguments and file
# names into Unix ones by the locale's character set.
export LC_ALL=C.UTF-8
# The work folder, wine prefix and all, lies beside the build, not in /tmp: wine
# maps its DLLs from the prefix, which a /tmp mounted noexec refuses ("could not
# load kernel32.dll"), and a tmpfs may not hold the 4 GiB file.
mkdir -p "$here/../../build"
work=$(mktemp -d "$(realpath "$here/../../build")/check-zip.XXXXXX")
trap 'WINEPREFIX="$work/wine" wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"
unzip -q "$zip"
bin=$(ls -d digestpad-*/)
run() { "$here/../../scripts/wine-run.sh" "$work/wine" "$bin$1.exe" "${@:2}"; }
fail() { echo "FAIL: $*" >&2; exit 1; }
same() {  # same WHAT: the two files a and b are equal
  cmp -s a b || { diff <(od -c a | head) <(od -c b | head) >&2 || true; fail "$1"; }
}

: > empty
printf x > one
head -c 65537 /dev/urandom > odd
truncate -s $((4 * 1024 * 1024 * 1024 + 1)) sparse
printf 'name in any script' > 'файл-😀.txt'
for f in empty one odd sparse 'файл-😀.txt'; do
  run digestsum "$f" > a
  "$linux/digestsum/digestsum" "$f" > b
  same "digestsum $f"
done
run digestsum < odd > a
"$linux/digestsum/digestsum" < odd > b
same "digestsum < odd"

run digestsum -a sha256 odd one 'файл-😀.txt' | sed 's/$/\r/' > own.sha256
run digestsum -c own.sha256 > a
printf 'odd: OK\none: OK\nфайл-😀.txt: OK\n' > b
same "digestsum -c of its own list"
sha256sum odd one 'файл-😀.txt' > SHA256SUMS
run digestsum -c SHA256SUMS > a
same "digestsum -c of sha256sum's list"

printf 'pass phrase\r\n' > pass
# Three bytes in four are LF, CR or Ctrl-Z, which a text-mode stream would change.
head -c 300000 /dev/urandom | tr '\000-\077' '\n' | tr '\100-\177' '\r' | tr '\200-\277' '\032' > data
for cipher in rc4 gost; do
  run cloakcrypt "$cipher" --pass-file pass < data > a
  "$linux/cloakcrypt/cloakcrypt" "$cipher" --pass-file pass < data > b
  same "cloakcrypt $cipher agrees with Linux"
  run cloakcrypt "$cipher" -d --pass-file pass a > b
  cp data a
  same "cloakcrypt $cipher round trip"
done
echo "$(basename "$zip"): the same outputs as the Linux build"
