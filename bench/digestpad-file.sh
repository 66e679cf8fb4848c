#!/usr/bin/env bash
# Digestpad's file button on few cores: the window, headless, computing a
# page-cached file of 1 GiB (bench/DigestpadFileBench.cpp), pinned with taskset
# to 2 and 4 cores, beside the same program built from an older commit, the
# two alternated (A B A B ..., medians).
#
# Usage: bench/digestpad-file.sh [BUILD_DIR] [BASE_COMMIT]
#   BUILD_DIR defaults to build/release (built first); BASE_COMMIT, when given,
#   is built once into $DIGESTPAD_FILE_DIR/base-COMMIT ("before").
# Environment: DIGESTPAD_FILE_RUNS (rounds, 5), DIGESTPAD_FILE_SETS ("2 4"),
#   DIGESTPAD_FILE_DIR (/tmp/digestpad-file).
# Writes bench/results/digestpad-file.md.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build/release}
base=${2:-}
[ "$build" = build/release ] && cmake --build --preset release --target digestpad_file_bench >/dev/null
after="$root/$build/bench/digestpad_file_bench"
runs=${DIGESTPAD_FILE_RUNS:-5}
sets=${DIGESTPAD_FILE_SETS:-2 4}
work=${DIGESTPAD_FILE_DIR:-/tmp/digestpad-file}
out=bench/results/digestpad-file.md
mkdir -p "$work/config" bench/results
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work" QT_QPA_PLATFORM=offscreen

before=""
if [ -n "$base" ]; then
  commit=$(git rev-parse --short "$base")
  before="$work/base-$commit/digestpad_file_bench"
  if [ ! -x "$before" ]; then
    src="$work/base-$commit/src"
    rm -rf "$src" && mkdir -p "$src"
    git archive "$commit" | tar -x -C "$src"
    cp bench/DigestpadFileBench.cpp "$src/bench/"
    sed -n '/^# Digestpad.s file button, timed/,$p' bench/CMakeLists.txt >>"$src/bench/CMakeLists.txt"
    cmake -S "$src" -B "$src/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
      -DDIGESTPAD_BENCHMARKS=ON >/dev/null
    cmake --build "$src/build" --target digestpad_file_bench -j 8 >/dev/null
    cp "$src/build/bench/digestpad_file_bench" "$before"
    rm -rf "$src"
  fi
fi

file="$work/file-1g.bin"
[ -f "$file" ] || head -c 1G /dev/urandom >"$file"
cat "$file" >/dev/null  # into the page cache

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

{
  echo "# Digestpad's file button: $(date -u +%F), $(nproc) cores ($(lscpu | sed -n 's/^Model name: *//p'))"
  echo
  echo "The window headless (offscreen), a page-cached file of 1 GiB computed as a chosen"
  echo "one is; seconds from the start of the run to the digests shown, $runs rounds"
  echo "alternated, medians. \"before\": ${base:-not run}."
  echo
  echo "| cores | after (s) | before (s) | after / before |"
  echo "|---|---|---|---|"
} >"$out"
for n in $sets; do
  cpus="0-$((n - 1))"
  : >"$work/after.txt"
  : >"$work/before.txt"
  for r in $(seq 0 "$runs"); do
    a=$(taskset -c "$cpus" "$after" "$file" 2>/dev/null)
    b=""
    [ -n "$before" ] && b=$(taskset -c "$cpus" "$before" "$file" 2>/dev/null)
    if [ -n "$b" ] && [ "${a#* }" != "${b#* }" ]; then
      echo "digests differ between the two programs" >&2
      exit 1
    fi
    [ "$r" = 0 ] && continue  # warm-up
    echo "${a%% *}" >>"$work/after.txt"
    [ -n "$b" ] && echo "${b%% *}" >>"$work/before.txt"
  done
  ta=$(median <"$work/after.txt")
  tb=""
  ratio=""
  if [ -n "$before" ]; then
    tb=$(median <"$work/before.txt")
    ratio=$(awk -v a="$ta" -v b="$tb" 'BEGIN { printf "%.2f", a / b }')
  fi
  echo "| $n | $ta | $tb | $ratio |" >>"$out"
done
cat "$out"
