#!/usr/bin/env bash
# digestsum for every size, in one run: many small files, 64 KiB and 4 MiB
# files, a tree with -r, and -c of a long list, against sha256sum, md5sum,
# rhash and hashdeep, one process each and run in parallel by
# `xargs -P N` (N the usable CPUs); the same on two cores; memory; and a plot
# of files per second against file size.
#
# Usage: bench/road-sizes.sh [BUILD_DIR]   (default build/release, built first)
# Writes bench/results/road-sizes.md and docs/road-sizes.png. Needs hyperfine,
# rhash, hashdeep, gnuplot and python3. ROAD_SIZES_RUNS (default 5) runs per
# command; ROAD_SIZES_QUICK=1 leaves out the plot and the two-core rows.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build/release}
[ "$build" = build/release ] && cmake --build --preset release --target digestsum >/dev/null
ours="$root/$build/apps/digestsum/digestsum"
work=${ROAD_SIZES_DIR:-/tmp/road-sizes}
runs=${ROAD_SIZES_RUNS:-5}
quick=${ROAD_SIZES_QUICK:-0}
out=bench/results/road-sizes.md
mkdir -p "$work" bench/results docs
cd "$work"

# A folder of COUNT files of SIZE bytes (or, for SIZE "mixed", 1 to 2048 bytes).
make_files() {
  local dir=$1 count=$2 size=$3
  [ -f "$dir/.done" ] && return
  rm -rf "$dir" && mkdir -p "$dir"
  python3 - "$dir" "$count" "$size" <<'PY'
import os, random, sys
folder, count, size = sys.argv[1], int(sys.argv[2]), sys.argv[3]
random.seed(7)
block = os.urandom(64 << 20) if size != "mixed" and int(size) <= (64 << 20) else None
for i in range(count):
    n = random.randint(1, 2048) if size == "mixed" else int(size)
    data = os.urandom(n) if block is None or n > len(block) else block[i % 97:i % 97 + n] if n + 97 <= len(block) else block[:n]
    with open(os.path.join(folder, "%06d" % i), "wb") as f:
        f.write(data)
PY
  touch "$dir/.done"
}
make_files k1 10000 1024
make_files mixed 10000 mixed
make_files k64 5000 65536
make_files m4 500 4194304
make_files c100k 100000 64
[ -f big-1g.bin ] || head -c 1G /dev/urandom >big-1g.bin
[ -f c100k.sha256 ] || (cd c100k && find . -type f ! -name .done -print0 | sort -z |
  xargs -0 sha256sum) >c100k.sha256
cat k1/* mixed/* k64/* m4/* big-1g.bin >/dev/null
find c100k -type f -exec cat {} + >/dev/null

cpus=$(nproc)
rhash8="rhash --md4 --md5 --ripemd160 --sha1 --sha256 --sha384 --sha512 --tiger"
files() { echo "find $1 -type f ! -name .done -print0 | sort -z"; }
par() { echo "$(files "$1") | xargs -0 -P $2 -n 300 $3 >/dev/null"; }
one() { echo "$(files "$1") | xargs -0 -n 100000 $2 >/dev/null"; }

# row TITLE OURS-NAME OURS-CMD [PEER-NAME PEER-CMD]...: one hyperfine run over
# every command, and a table row per peer: the medians and ours / peer.
row() {
  local title=$1
  shift
  local args=()
  while [ $# -gt 0 ]; do args+=(-n "$1" "$2"); shift 2; done
  hyperfine --warmup 1 --runs "$runs" --export-json "$work/row.json" "${args[@]}" >/dev/null
  python3 - "$title" "$work/row.json" >>"$root/$out" <<'PY'
import json, sys
title, path = sys.argv[1], sys.argv[2]
results = json.load(open(path))["results"]
ours = results[0]
for peer in results[1:]:
    print("| %s | %.3f s | %s | %.3f s | %.2f× |" % (title, ours["median"], peer["command"],
                                                   peer["median"], ours["median"] / peer["median"]))
PY
}

{
  echo "# digestsum for every size: $(date -u +%F), $cpus CPUs ($(lscpu | sed -n 's/^Model name: *//p')), page-cached"
  echo
  echo "Medians of $runs runs (hyperfine, the commands of a row one after another); lower is better."
  echo
  echo "| work | ours | peer | peer's time | ours / peer |"
  echo "|---|---|---|---|---|"
} >"$root/$out"

table() {  # PREFIX (taskset or empty) N
  local t=$1 n=$2
  row "10 000 × 1 KiB, -a sha256" ours "$t $ours -a sha256 k1/*" \
    "sha256sum" "$t $(one k1 sha256sum)" "xargs -P $n sha256sum" "$t $(par k1 "$n" sha256sum)"
  row "10 000 × 1–2048 B, ten digests" ours "$t $ours mixed/*" \
    "rhash, eight" "$t $(one mixed "$rhash8")" "xargs -P $n rhash, eight" "$t $(par mixed "$n" "$rhash8")"
  row "5 000 × 64 KiB, -a sha256" ours "$t $ours -a sha256 k64/*" \
    "sha256sum" "$t $(one k64 sha256sum)" "xargs -P $n sha256sum" "$t $(par k64 "$n" sha256sum)"
  row "500 × 4 MiB, -a sha256" ours "$t $ours -a sha256 m4/*" \
    "sha256sum" "$t $(one m4 sha256sum)" "xargs -P $n sha256sum" "$t $(par m4 "$n" sha256sum)"
  row "-r, 10 000 × 1 KiB, -a md5" ours "$t $ours -r -a md5 k1" \
    "xargs -P $n md5sum" "$t $(par k1 "$n" md5sum)" "rhash -r --md5" "$t rhash -r --md5 k1" \
    "hashdeep -r -c md5" "$t hashdeep -r -c md5 k1"
  split -n "l/$n" -d c100k.sha256 "$work/part-"
  row "-c, 100 000 entries of 64 B" ours "cd c100k && $t $ours -c ../c100k.sha256 >/dev/null" \
    "sha256sum -c" "cd c100k && $t sha256sum -c ../c100k.sha256 >/dev/null" \
    "list split $n ways, sha256sum -c" \
    "cd c100k && ls $work/part-* | $t xargs -P $n -n 1 sha256sum -c >/dev/null"
  rm -f "$work"/part-*
  row "1 GiB, ten digests" ours "$t $ours big-1g.bin" "digestsum -a ripemd160" "$t $ours -a ripemd160 big-1g.bin"
}
table "" "$cpus"
if [ "$quick" = 0 ]; then
  echo -e "\n## Two cores (taskset -c 0,1; peers with xargs -P 2)\n" >>"$root/$out"
  echo "| work | ours | peer | peer's time | ours / peer |" >>"$root/$out"
  echo "|---|---|---|---|---|" >>"$root/$out"
  table "taskset -c 0,1" 2
fi

# Memory: the most resident at any time, in MiB.
rss() { /usr/bin/time -f %M -o "$work/rss.txt" "$@" >/dev/null 2>&1 || true; tail -1 "$work/rss.txt"; }
junk="$work/junk.txt"
[ -f "$junk" ] || yes "not a checksum line at all" | head -n 10000000 >"$junk"
{
  echo -e "\n## Memory (maximum resident set size)\n"
  echo "| work | -j | MiB |"
  echo "|---|---|---|"
  for j in default 1 4 15 64; do
    opt=$([ $j = default ] && echo "" || echo "-j $j")
    echo "| -r over 10 000 × 1 KiB | $j | $(( $(rss "$ours" $opt -r -a sha256 k1) / 1024 )) |"
    echo "| 500 × 4 MiB, -a sha256 | $j | $(( $(rss "$ours" $opt -a sha256 m4/*) / 1024 )) |"
    echo "| 500 × 4 MiB, ten digests | $j | $(( $(rss "$ours" $opt m4/*) / 1024 )) |"
  done
  echo "| -c, 100 000 entries | default | $(( $(cd c100k && rss "$ours" -c ../c100k.sha256) / 1024 )) |"
  echo "| -c, 10 million junk lines | default | $(( $(rss "$ours" -c "$junk") / 1024 )) |"
  echo "| sha256sum -c, 100 000 entries | — | $(( $(cd c100k && rss sha256sum -c ../c100k.sha256) / 1024 )) |"
} >>"$root/$out"

if [ "$quick" = 0 ]; then
  # Files per second against file size: 2 GiB or 20 000 files of each size, whichever is
# fewer. The xargs peers are those of the tables (-n 300): fewer than 300 files are one
# process, so beyond 1 MiB they show one process's pace.
  : >"$work/sizes.dat"
  for size in 1 64 1024 16384 262144 1048576 4194304 16777216 67108864; do
    count=$(( (2 << 30) / size )); [ $count -gt 20000 ] && count=20000; [ $count -lt 16 ] && count=16
    make_files "s$size" "$count" "$size"
    cat "s$size"/* >/dev/null
    hyperfine --warmup 1 --runs 3 --export-json "$work/size.json" \
      -n ours "$ours -a sha256 s$size/*" -n sha256sum "$(one "s$size" sha256sum)" \
      -n "xargs sha256sum" "$(par "s$size" "$cpus" sha256sum)" \
      -n "xargs rhash" "$(par "s$size" "$cpus" "rhash --sha256")" >/dev/null
    python3 - "$size" "$count" "$work/size.json" >>"$work/sizes.dat" <<'PY'
import json, sys
size, count, path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
print(size, *("%.1f" % (count / r["median"]) for r in json.load(open(path))["results"]))
PY
  done
  echo -e "\n## Files per second, -a sha256 (docs/road-sizes.png)\n" >>"$root/$out"
  echo "| size (bytes) | digestsum | sha256sum | xargs -P $cpus sha256sum | xargs -P $cpus rhash |" >>"$root/$out"
  echo "|---|---|---|---|---|" >>"$root/$out"
  awk '{ printf "| %s | %s | %s | %s | %s |\n", $1, $2, $3, $4, $5 }' "$work/sizes.dat" >>"$root/$out"
  gnuplot <<GP
set terminal pngcairo size 800,480 font "DejaVu Sans,11"
set output "$root/docs/road-sizes.png"
set title "SHA-256 of many page-cached files ($cpus CPUs)"
set xlabel "file size (bytes)"
set ylabel "files per second"
set logscale xy
set grid
set key top right
plot "$work/sizes.dat" using 1:2 with linespoints lw 2 pt 7 title "digestsum", \
     "" using 1:3 with linespoints lw 2 title "sha256sum", \
     "" using 1:4 with linespoints lw 2 title "xargs -P $cpus sha256sum", \
     "" using 1:5 with linespoints lw 2 title "xargs -P $cpus rhash --sha256"
GP
fi
echo "Wrote $out"
cat "$root/$out"
