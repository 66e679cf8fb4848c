#!/usr/bin/env bash
# The 32-bit x86 compressions against the peers' 32-bit builds on this
# machine (bench/X86_32Peers.cpp): builds the digests for i686 Linux with
# Debian's cross compiler (build/cross-i686, as scripts/cross-kat.sh does) and
# links the i386 libcrypto and libgcrypt that wine32 installs; runs on one core.
#   bench/x86-32.sh [CPU]     (default CPU 2)
set -euo pipefail
cd "$(dirname "$0")/.."
cpu="${1:-2}"
dir=build/cross-i686
lib=/usr/lib/i386-linux-gnu
for f in "$lib/libcrypto.so.3" "$lib/libgcrypt.so.20" /lib/ld-linux.so.2; do
  [ -e "$f" ] || { echo "x86-32.sh: $f is missing (scripts/install-deps.sh windows-i686 installs it with wine32)" >&2; exit 1; }
done
cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686.cmake \
  -DCMAKE_BUILD_TYPE=Release -DDIGESTPAD_GUI=OFF -DDIGESTPAD_BENCHMARKS=OFF \
  -DBUILD_TESTING=OFF >/dev/null
cmake --build "$dir" --target digestpad_hashes >/dev/null
i686-linux-gnu-g++ -std=c++20 -O2 -I. -Ihashes/x86 bench/X86_32Peers.cpp \
  "$dir/hashes/libdigestpad_hashes.a" "$dir/platform/libdigestpad_platform.a" \
  "$lib/libcrypto.so.3" "$lib/libgcrypt.so.20" -Wl,-rpath,"$lib" \
  -Wl,--dynamic-linker=/lib/ld-linux.so.2 -o "$dir/x86_32_peers"
taskset -c "$cpu" "$dir/x86_32_peers"
