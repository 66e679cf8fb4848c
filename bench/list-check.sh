#!/usr/bin/env bash
# digestsum -c against another build of it: 100 000 entries of 64 B, the two
# run in turn (A B A B ...), medians and their ratio; and the memory of -c over
# a 3 GB file without a line break (sparse), which a user may take for a list.
#
# Usage: bench/list-check.sh OTHER_DIGESTSUM [BUILD_DIR]   (default build/release)
# Writes bench/results/list-check.md. LIST_CHECK_RUNS (default 21) runs of each.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
other=$(realpath "$1")
build=${2:-build/release}
ours="$root/$build/apps/digestsum/digestsum"
runs=${LIST_CHECK_RUNS:-21}
work=${LIST_CHECK_DIR:-/tmp/list-check-bench}
out=bench/results/list-check.md
mkdir -p "$work" bench/results
cd "$work"

if [ ! -f c100k.sha256 ]; then
  rm -rf c100k && mkdir c100k
  python3 - <<'PY'
import os
block = os.urandom(64 * 100000)
for i in range(100000):
    with open("c100k/%06d" % i, "wb") as f:
        f.write(block[64 * i:64 * i + 64])
PY
  (cd c100k && find . -type f -print0 | sort -z | xargs -0 sha256sum) >c100k.sha256
fi
[ -f nolines.img ] || truncate -s 3G nolines.img
cat c100k.sha256 >/dev/null

# Wall time of one run in milliseconds.
once() {
  local start end
  start=$(date +%s%N)
  (cd c100k && "$1" -c ../c100k.sha256 >/dev/null)
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

once "$other" >/dev/null
once "$ours" >/dev/null
: >a.times
: >b.times
for _ in $(seq "$runs"); do
  once "$other" >>a.times
  once "$ours" >>b.times
done
a=$(median <a.times)
b=$(median <b.times)
ratio=$(awk -v a="$a" -v b="$b" 'BEGIN {printf "%.3f", b / a}')

# Peak resident memory in MiB of -c over the 3 GB file (status 1: no list).
peak() { { /usr/bin/time -f %M "$1" -c nolines.img 2>&1 >/dev/null || true; } | tail -1 | awk '{printf "%.1f", $1 / 1024}'; }
ma=$(peak "$other")
mb=$(peak "$ours")

{
  echo "# digestsum -c: this build against another"
  echo
  echo "Machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) usable CPUs (shared)."
  echo "Other build: \`$1\`. $runs runs of each, in turn."
  echo
  echo "| | other | this | this / other |"
  echo "|---|---|---|---|"
  echo "| -c, 100 000 entries of 64 B (median ms) | $a | $b | $ratio |"
  echo "| -c over a 3 GB file without a line break (peak MiB) | $ma | $mb | |"
} >"$root/$out"
cat "$root/$out"
