#!/usr/bin/env bash
# digestsum.exe under wine against the Linux build on the same machine: ten
# digests of a 1 GiB file (page-cached), and each digest alone with the 32-bit
# build, in interleaved rounds (Linux, win32, win64, Linux, ...), medians of
# wall-clock seconds. Wine's server is kept running, so that a start costs
# what a process start costs, not a server's.
#   bench/windows.sh [ROUNDS]     (default 5; needs build/release, build/windows-i686, -x64)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds="${1:-5}"
file="${BENCH_FILE:-build/bench-1GiB.bin}"
[ -f "$file" ] || head -c 1073741824 /dev/urandom > "$file"
cat "$file" > /dev/null
linux=build/release/apps/digestsum/digestsum
export WINEDEBUG=-all
for p in windows-i686 windows-x64; do
  WINEPREFIX="$PWD/build/$p/wine" scripts/wine-run.sh "$PWD/build/$p/wine" cmd.exe /c exit
  WINEPREFIX="$PWD/build/$p/wine" wineserver -p120 </dev/null >/dev/null 2>&1 || true
done
win() { WINEPREFIX="$PWD/build/windows-$1/wine" wine "build/windows-$1/apps/digestsum/digestsum.exe" "${@:2}"; }
seconds() {  # seconds COMMAND...: wall-clock time of one run
  local start end
  start=$(date +%s.%N)
  "$@" > /dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

declare -A times
for ((r = 0; r < rounds; ++r)); do
  times[linux]+="$(seconds "$linux" "$file") "
  times[win32]+="$(seconds win i686 "$file") "
  times[win64]+="$(seconds win x64 "$file") "
done
l=$(tr ' ' '\n' <<<"${times[linux]}" | grep . | median)
echo "| Ten digests of 1 GiB ($rounds rounds) | median [s] | against Linux |"
echo "|:---|---:|---:|"
for k in linux win32 win64; do
  m=$(tr ' ' '\n' <<<"${times[$k]}" | grep . | median)
  printf '| %s | %.2f | %.2fx |\n' "$k" "$m" "$(echo "$m / $l" | bc -l)"
done
echo
echo "| One digest of 1 GiB | Linux [s] | win32 [s] | win32 / Linux |"
echo "|:---|---:|---:|---:|"
for a in haval md4 md5 ripemd128 ripemd160 sha1 sha256 sha384 sha512 tiger; do
  lt="" wt=""
  for ((r = 0; r < (rounds + 1) / 2; ++r)); do
    lt+="$(seconds "$linux" -a "$a" "$file") "
    wt+="$(seconds win i686 -a "$a" "$file") "
  done
  lm=$(tr ' ' '\n' <<<"$lt" | grep . | median)
  wm=$(tr ' ' '\n' <<<"$wt" | grep . | median)
  printf '| %s | %.2f | %.2f | %.2fx |\n' "$a" "$lm" "$wm" "$(echo "$wm / $lm" | bc -l)"
done
