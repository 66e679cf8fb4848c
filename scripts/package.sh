#!/usr/bin/env bash
# Builds the Debian package of the four programs from this tree, in a build
# folder of its own (build/package, made afresh), with Debian's hardening flags
# and without tests or benchmarks; then runs lintian on it when lintian is there.
#   scripts/package.sh            -> build/package/digestpad_<version>_<arch>.deb
# Install it with `sudo apt install ./build/package/digestpad_*.deb`, remove it
# with `sudo apt remove digestpad`.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

build=build/package
rm -rf "$build"
# The compiler and linker flags of Debian's own packages, all hardening on.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_TESTING=OFF -DDIGESTPAD_BENCHMARKS=OFF \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}"
(cd "$build" && cpack -G DEB >/dev/null)

deb=$(ls "$build"/digestpad_*.deb)
echo "built $deb"
if command -v lintian >/dev/null; then
  # Errors fail the script; warnings and notes are shown.
  lintian --info --display-info "$deb"
fi
