#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the benchmarks need.
# Quiet and quick when everything is present; runs apt-get only for what is missing.
#   scripts/install-deps.sh [PRESET...]
# The Windows presets (windows-i686, windows-x64) need the cross compilers,
# wine, GoogleTest's sources and the packers, and of the Linux list only the
# build tools: given alone, they install no more (wine's 32-bit half needs the
# i386 architecture, which is added to dpkg for them only). No preset, or any
# other one, installs the Linux list.
set -euo pipefail

packages=(build-essential cmake ninja-build pkg-config clang-format)
linux_packages=(
  # The fuzz targets: clang with libFuzzer and the sanitizers' run-time.
  clang-14 libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev
  # Qt's SVG plugin draws the windows' icons.
  libqt6svg6
  libssl-dev libgcrypt20-dev libmhash-dev librhash-dev nettle-dev php-cli
  libcrypto++-dev libtomcrypt-dev
  # Cross builds of the digests and their known-answer runner (scripts/cross-kat.sh).
  g++-s390x-linux-gnu g++-i686-linux-gnu qemu-user-static
  # bench/road.sh: timing, the peer on the command line, the plot.
  hyperfine rhash gnuplot-nox
  xvfb xauth imagemagick xdotool fonts-dejavu-core
  # Window fonts: a face no wider than Tahoma where Tahoma is missing, and glyphs
  # for the control pictures that stand for control bytes in a ciphertext box.
  fonts-liberation fonts-dejavu-extra fonts-freefont-ttf
  # Qt's own dialogs and buttons in Russian.
  qt6-translations-l10n
  # The Debian package and the checks of what it installs (scripts/package.sh):
  # dependencies, desktop entries, manual pages, shell completion.
  dpkg-dev fakeroot lintian desktop-file-utils groff-base man-db bash-completion
)

windows=false
linux=$([ $# -eq 0 ] && echo true || echo false)
for preset in "$@"; do
  case "$preset" in
    windows-*) windows=true ;;
    *) linux=true ;;
  esac
done
if $linux; then
  packages+=("${linux_packages[@]}")
fi
if $windows; then
  packages+=(
    # The posix thread model: std::thread and std::jthread on winpthreads.
    g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
    # GoogleTest's sources, built for the target; wine runs the tests.
    googletest wine wine64 wine32:i386
    # Wine's own Tahoma (and Marlett for its window frames) for the windows,
    # which the tests open in an X server of their own.
    fonts-wine xvfb xauth
    # The zip and the setup program of the Windows programs
    # (scripts/package-windows.sh) and their checks (packaging/windows/);
    # bench/windows.sh's arithmetic.
    zip unzip bc nsis
  )
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if $windows && [[ " ${missing[*]} " == *":i386 "* ]] &&
  ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "Adding the i386 architecture (for wine32)"
  $sudo dpkg --add-architecture i386
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
