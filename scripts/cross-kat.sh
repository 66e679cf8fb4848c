#!/usr/bin/env bash
# Cross-builds the digest library and its known-answer runner for big-endian
# s390x and for 32-bit x86 (no Qt, no GoogleTest) and runs the known-answer
# tables under qemu-user: the portable code exact on other byte orders and word
# sizes, and on 32-bit x86 the extension compressions that the emulated CPU has. Targets: s390x i686 (default: both).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${CROSS_JOBS:-$(nproc)}"
for target in "${@:-s390x i686}"; do
  for t in $target; do
    echo "== cross $t"
    dir="build/cross-$t"
    cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="cmake/toolchain-$t.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DDIGESTPAD_WARNINGS_AS_ERRORS=ON -DDIGESTPAD_GUI=OFF \
      -DDIGESTPAD_BENCHMARKS=OFF -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$dir" --target kat_runner -j "$jobs"
    emulator=$(sed -n 's/^set(CMAKE_CROSSCOMPILING_EMULATOR \(.*\))$/\1/p' "cmake/toolchain-$t.cmake")
    $emulator "$dir/tests/kat/kat_runner" tests/data
  done
done
