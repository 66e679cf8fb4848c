#!/usr/bin/env bash
# The digests past the ten as whole processes on a page-cached 1 GiB file,
# against the tools users have for them, interleaved: each round runs every
# contender of one digest once, in turn, and the median of the rounds is kept
# (hyperfine's runs of one command come one after another, and the clock of a
# shared machine moves between them).
#
# Usage: bench/family.sh [BUILD_DIR] [ROUNDS]   (defaults build/release, 7)
# Prints a Markdown table: seconds (median), MB/s, and the ratio to the fastest peer.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
rounds=${2:-7}
digestsum="$(pwd)/$build/apps/digestsum/digestsum"
work=${FAMILY_BENCH_DIR:-/tmp/family-bench}
mkdir -p "$work"
file="$work/1GiB"
[ -f "$file" ] || head -c $((1 << 30)) /dev/urandom >"$file"
cat "$file" >/dev/null  # into the page cache

# digest|contender|command
contenders=(
  "sha224|digestsum|$digestsum -a sha224 $file"
  "sha224|sha224sum|sha224sum $file"
  "sha224|openssl|openssl dgst -sha224 $file"
  "sha3-256|digestsum|$digestsum -a sha3-256 $file"
  "sha3-256|openssl|openssl dgst -sha3-256 $file"
  "sha3-256|rhash|rhash --sha3-256 $file"
  "sha3-512|digestsum|$digestsum -a sha3-512 $file"
  "sha3-512|openssl|openssl dgst -sha3-512 $file"
  "sha3-512|rhash|rhash --sha3-512 $file"
  "blake2b|digestsum|$digestsum -a blake2b $file"
  "blake2b|b2sum|b2sum $file"
  "blake2b|openssl|openssl dgst -blake2b512 $file"
  "blake2s|digestsum|$digestsum -a blake2s $file"
  "blake2s|openssl|openssl dgst -blake2s256 $file"
  "blake2s|rhash|rhash --blake2s $file"
)

python3 - "$rounds" "${contenders[@]}" <<'PY'
import statistics, subprocess, sys, time
rounds = int(sys.argv[1])
rows = [c.split("|", 2) for c in sys.argv[2:]]
digests = list(dict.fromkeys(r[0] for r in rows))
times = {}
for digest in digests:
    mine = [r for r in rows if r[0] == digest]
    for round_ in range(rounds + 1):
        # Each round in another order, so that no contender always follows another.
        order = mine[round_ % len(mine):] + mine[:round_ % len(mine)]
        for _, who, command in order:
            start = time.perf_counter()
            subprocess.run(command.split(), check=True, stdout=subprocess.DEVNULL)
            if round_ > 0:
                times.setdefault((digest, who), []).append(time.perf_counter() - start)
size = 1 << 30
print(f"1 GiB page-cached, whole processes, median of {rounds} interleaved rounds\n")
print("| Digest | contender | seconds | MB/s | / fastest peer |")
print("|---|---|---|---|---|")
for digest in digests:
    med = {who: statistics.median(t) for (d, who), t in times.items() if d == digest}
    peer = min(t for who, t in med.items() if who != "digestsum")
    for who, t in med.items():
        print(f"| {digest} | {who} | {t:.3f} | {size / t / 1e6:.0f} | {peer / t:.2f} |")
PY
