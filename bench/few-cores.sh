#!/usr/bin/env bash
# The ten digests of one page-cached file on few cores: whole digestsum
# processes pinned with taskset to 1, 2, 4 and 15 cores, each set of contenders
# run in alternation (A B C A B C ..., medians), and the ratios of the issue's
# table: ten digests against RIPEMD-160 alone (the slowest single chain), and on
# one core the ten together against the ten one after another (the sum of the
# ten single-digest processes' medians).
#
# Usage: bench/few-cores.sh [BUILD_DIR] [BASE_DIGESTSUM]
#   BUILD_DIR defaults to build/release (built first); BASE_DIGESTSUM, when
#   given, is an older digestsum run beside it in the same rounds ("before").
# Environment: FEW_CORES_RUNS (rounds, 5), FEW_CORES_SIZE (MiB, 512),
#   FEW_CORES_SETS (the core counts, "1 2 4 15"), FEW_CORES_DIR (/tmp/few-cores).
# Writes bench/results/few-cores.md.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
base=${2:-}
[ "$build" = build/release ] && cmake --build --preset release --target digestsum >/dev/null
digestsum="$(pwd)/$build/apps/digestsum/digestsum"
runs=${FEW_CORES_RUNS:-5}
size=${FEW_CORES_SIZE:-512}
sets=${FEW_CORES_SETS:-1 2 4 15}
work=${FEW_CORES_DIR:-/tmp/few-cores}
out=bench/results/few-cores.md
mkdir -p "$work" bench/results
file="$work/file-${size}m.bin"
[ -f "$file" ] || head -c "${size}M" /dev/urandom >"$file"
cat "$file" >/dev/null  # into the page cache

ten="haval md4 md5 ripemd128 ripemd160 sha1 sha256 sha384 sha512 tiger"

# Seconds of one run of the command line given, on the cores given.
once() {
  local cpus=$1
  shift
  local start end
  start=$(date +%s%N)
  taskset -c "$cpus" "$@" >/dev/null
  end=$(date +%s%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f\n", (e - s) / 1e9 }'
}

# alternate CPUS NAME=COMMAND...: every command once per round, in turn; prints
# "NAME MEDIAN" lines.
alternate() {
  local cpus=$1
  shift
  local -a names=() commands=()
  local pair
  for pair in "$@"; do
    names+=("${pair%%=*}")
    commands+=("${pair#*=}")
  done
  local dir
  dir=$(mktemp -d "$work/times.XXXX")
  local i r
  for i in "${!commands[@]}"; do once "$cpus" ${commands[$i]} >/dev/null; done  # warm-up
  for r in $(seq "$runs"); do
    for i in "${!commands[@]}"; do once "$cpus" ${commands[$i]} >>"$dir/$i"; done
  done
  for i in "${!commands[@]}"; do
    echo "${names[$i]} $(sort -n "$dir/$i" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')"
  done
  rm -rf "$dir"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

{
  echo "# Ten digests on few cores: $(date -u +%F), $(nproc) cores ($(lscpu | sed -n 's/^Model name: *//p'))"
  echo
  echo "One page-cached file of $size MiB; whole processes pinned with taskset;"
  echo "the contenders of each row alternated, $runs rounds, medians in seconds."
  echo "\"before\" is $( [ -n "$base" ] && echo "$base" || echo "not run" )."
  echo
  echo "| cores | who | ten digests | RIPEMD-160 alone | ten / RIPEMD-160 | one after another | ten / one after another |"
  echo "|---|---|---|---|---|---|---|"
} >"$out"

for n in $sets; do
  cpus="0-$((n - 1))"
  [ "$n" = 1 ] && cpus=0
  whos="after${base:+ before}"
  contenders=()
  for who in $whos; do
    bin=$digestsum
    [ "$who" = before ] && bin=$base
    contenders+=("$who/ten=$bin $file" "$who/ripemd160=$bin -a ripemd160 $file")
    if [ "$n" = 1 ]; then
      for a in $ten; do contenders+=("$who/$a=$bin -a $a $file"); done
    fi
  done
  declare -A t=()
  while read -r name median; do t[$name]=$median; done < <(alternate "$cpus" "${contenders[@]}")
  for who in $whos; do
    sum="" seq=""
    if [ "$n" = 1 ]; then
      sum=0
      for a in $ten; do sum=$(echo "$sum + ${t[$who/$a]}" | bc); done
      seq=$(ratio "${t[$who/ten]}" "$sum")
      echo "One core, $who, each digest alone (s): $(for a in $ten; do printf '%s %s; ' "$a" "${t[$who/$a]}"; done)" \
        >>"$work/singles-$who.txt"
    fi
    echo "| $n | $who | ${t[$who/ten]} | ${t[$who/ripemd160]} | $(ratio "${t[$who/ten]}" "${t[$who/ripemd160]}") | $sum | $seq |" >>"$out"
  done
  unset t
done
echo >>"$out"
for who in after before; do
  [ -f "$work/singles-$who.txt" ] && cat "$work/singles-$who.txt" >>"$out" && rm "$work/singles-$who.txt"
done
echo >>"$out"
cat "$out"
