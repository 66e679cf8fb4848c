#!/usr/bin/env bash
# The parallel road in numbers, in one run: digestsum with all ten digests of a
# page-cached 1 GiB file against rhash with the eight it has, against digestsum
# with its slowest single digest, and against the sequential road that came
# before it (built from the commit before the parallel road); -j against -j 1 on
# 16 files of 64 MiB; the same on 2 cores; the resident memory on a 4 GiB file;
# and a plot of the ten-digest throughput against the number of workers.
#
# Usage: bench/road.sh [BUILD_DIR]   (default build/release, built first)
# Writes bench/results/road.md (the tables) and docs/road-workers.png.
# Needs hyperfine, rhash and gnuplot (scripts/install-deps.sh installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build/release}
[ "$build" = build/release ] && cmake --build --preset release --target digestsum >/dev/null
digestsum="$root/$build/apps/digestsum/digestsum"
work=${ROAD_BENCH_DIR:-/tmp/road-bench}
runs=${ROAD_BENCH_RUNS:-5}
cores=$(nproc)
mkdir -p "$work" bench/results docs
out=bench/results/road.md

# The sequential road: digestsum from the parent of the commit that brought the
# parallel road, built once. Named by its hash, since the file it added has moved
# since; a shallow clone lacks it, and the rows that compare with it are left out.
parallel_road=4385d954649fd3152254a6ee62e3c5cc7c4afc7b
old="$work/old-digestsum"
if [ ! -x "$old" ] && git cat-file -e "$parallel_road^{commit}" 2>/dev/null &&
  git cat-file -e "$parallel_road^^{commit}" 2>/dev/null; then
  src=$(mktemp -d)
  git archive "$parallel_road^" | tar -x -C "$src"
  cmake -S "$src" -B "$src/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDIGESTPAD_GUI=OFF \
    -DDIGESTPAD_BENCHMARKS=OFF -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$src/build" --target digestsum -j "$(( cores < 6 ? cores : 6 ))" >/dev/null
  cp "$src/build/apps/digestsum/digestsum" "$old"
  rm -rf "$src"
fi
sequential=()
if [ -x "$old" ]; then
  sequential=(-n "sequential road (ten digests)" "$old $big")
  sequential_two=(-n "sequential road" "taskset -c 0,1 $old $big")
else
  echo "bench/road.sh: the sequential road's commit is not in this clone (shallow?): its rows are left out" >&2
  sequential_two=()
fi

big="$work/big-1g.bin"
[ -f "$big" ] || head -c 1G /dev/urandom >"$big"
for i in $(seq -w 1 16); do
  [ -f "$work/part-$i.bin" ] || head -c 64M /dev/urandom >"$work/part-$i.bin"
done
cat "$big" "$work"/part-*.bin >/dev/null  # into the page cache

{
  echo "# The parallel road: $(date -u +%F), $cores cores ($(lscpu | sed -n 's/^Model name: *//p'))"
  echo
} >"$out"

# The slowest single digest, as digestsum -a computes it alone.
slowest="" worst=0
for a in haval md4 md5 ripemd128 ripemd160 sha1 sha256 sha384 sha512 tiger; do
  t=$( { /usr/bin/time -f %e "$digestsum" -a "$a" "$big" >/dev/null; } 2>&1 )
  if awk -v t="$t" -v w="$worst" 'BEGIN { exit !(t > w) }'; then slowest=$a worst=$t; fi
done

rhash8="rhash --md4 --md5 --ripemd160 --sha1 --sha256 --sha384 --sha512 --tiger"
echo "## One file of 1 GiB, page-cached" >>"$out"
hyperfine --warmup 1 --runs "$runs" --export-markdown "$work/one.md" \
  -n "digestsum (ten digests)" "$digestsum $big" \
  -n "rhash (eight digests)" "$rhash8 $big" \
  -n "digestsum -a $slowest (the slowest alone)" "$digestsum -a $slowest $big" \
  "${sequential[@]}"
cat "$work/one.md" >>"$out"

echo -e "\n## 16 files of 64 MiB" >>"$out"
hyperfine --warmup 1 --runs "$runs" --export-markdown "$work/many.md" \
  -n "digestsum -j 1" "$digestsum -j 1 $work/part-*.bin" \
  -n "digestsum (default -j)" "$digestsum $work/part-*.bin" \
  -n "digestsum -j 8" "$digestsum -j 8 $work/part-*.bin"
cat "$work/many.md" >>"$out"

echo -e "\n## Two cores (taskset -c 0,1), 1 GiB" >>"$out"
hyperfine --warmup 1 --runs "$runs" --export-markdown "$work/two.md" \
  -n "digestsum" "taskset -c 0,1 $digestsum $big" \
  "${sequential_two[@]}"
cat "$work/two.md" >>"$out"

# Resident memory on a 4 GiB file: a sparse one reads as zeros at memory speed.
sparse="$work/sparse-4g.bin"
truncate -s 4G "$sparse"
rss=$( { /usr/bin/time -v "$digestsum" "$sparse" >/dev/null; } 2>&1 |
  sed -n 's/.*Maximum resident set size (kbytes): //p')
echo -e "\n## Memory\n\nMaximum resident set size of \`digestsum\` (ten digests) on a 4 GiB file: $((rss / 1024)) MiB ($rss KiB)." >>"$out"
rm -f "$sparse"

# Ten-digest throughput against the number of workers (digestsum --threads).
hyperfine --warmup 1 --runs 3 --export-csv "$work/workers.csv" \
  --parameter-scan threads 1 "$cores" "$digestsum --threads={threads} $big" >/dev/null
awk -F, 'NR > 1 { printf "%s %.1f\n", $NF, 1024 / $2 }' "$work/workers.csv" >"$work/workers.dat"
echo -e "\n## Workers (ten digests of 1 GiB, MiB/s)\n\n| workers | MiB/s |\n|---|---|" >>"$out"
awk '{ printf "| %s | %s |\n", $1, $2 }' "$work/workers.dat" >>"$out"
gnuplot <<EOF
set terminal pngcairo size 800,480 font "DejaVu Sans,11"
set output "docs/road-workers.png"
set title "digestsum, ten digests of a page-cached 1 GiB file ($cores cores)"
set xlabel "workers (--threads)"
set ylabel "MiB/s"
set xrange [0.5:$cores + 0.5]
set yrange [0:*]
set xtics 1
set grid
set key off
plot "$work/workers.dat" using 1:2 with linespoints lw 2 pt 7
EOF
echo "Wrote $out and docs/road-workers.png"
cat "$out"
