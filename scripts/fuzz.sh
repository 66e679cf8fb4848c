#!/usr/bin/env bash
# Builds the libFuzzer targets (preset fuzz: clang, ASan, UBSan) and runs each
# for SECONDS (default 15), starting from its seeds in fuzz/corpus/NAME. Fails on
# the first finding, whose input is left in build/fuzz/findings/.
#   scripts/fuzz.sh [SECONDS] [NAME...]    NAME: sumfile cp1251 digests cloakcrypt digestsum
# New inputs that reach new code are kept in build/fuzz/corpus/NAME, so a longer
# run later goes on from there; the seeds in the repository are not changed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-15}"
shift || true
targets=("${@:-sumfile cp1251 digests cloakcrypt digestsum}")
read -r -a targets <<<"${targets[*]}"

scripts/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${FUZZ_JOBS:-$(nproc)}"

mkdir -p build/fuzz/findings
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
for name in "${targets[@]}"; do
  echo "== fuzz_$name for ${seconds}s"
  corpus="build/fuzz/corpus/$name"
  mkdir -p "$corpus"
  build/fuzz/fuzz/fuzz_"$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=4096 -print_final_stats=1 -artifact_prefix="build/fuzz/findings/$name-" \
    "$corpus" "fuzz/corpus/$name" 2>&1 | grep -v '^#[0-9]' || {
    echo "fuzz_$name found a fault: build/fuzz/findings/$name-*" >&2
    exit 1
  }
done
