#!/usr/bin/env bash
# Builds digestsum.exe and cloakcrypt.exe, and the windows Digestpad.exe and
# Cloakpad.exe (on the Win32 API, gui/win32/), for Windows with MinGW-w64
# (static: no DLL but Windows' own), in build folders of their own made afresh and
# without tests, and packs each build as a zip with a README.txt for Windows
# users and LICENSE.txt (both with CR LF line ends); the 32-bit programs, the
# ones for every Windows, also as a setup program (packaging/windows/setup.nsi):
#   scripts/package-windows.sh [win32] [win64]   (default: both)
#   -> build/package/digestpad-<version>-win32.zip, ...-win64.zip,
#      build/package/digestpad-<version>-setup.exe (with win32)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh windows-i686 windows-x64

version=$(sed -n 's/^project(digestpad VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
mkdir -p build/package
for flavour in "${@:-win32 win64}"; do
  for f in $flavour; do
    case "$f" in
      win32) arch=i686 ;;
      win64) arch=x86_64 ;;
      *) echo "unknown flavour '$f' (win32 or win64)" >&2; exit 2 ;;
    esac
    build="build/package-$f"
    rm -rf "$build"
    cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="cmake/toolchain-mingw-$arch.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DDIGESTPAD_WARNINGS_AS_ERRORS=ON -DDIGESTPAD_GUI=ON \
      -DDIGESTPAD_BENCHMARKS=OFF -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$build" --target digestsum cloakcrypt digestpad cloakpad -j "${JOBS:-$(nproc)}"

    stage="$build/digestpad-$version-$f"
    mkdir -p "$stage"
    for program in digestsum cloakcrypt digestpad/Digestpad cloakpad/Cloakpad; do
      folder=${program%/*}
      program=${program#*/}
      "$arch-w64-mingw32-strip" -o "$stage/$program.exe" "$build/apps/$folder/$program.exe"
      # Self-contained: only DLLs that every Windows has.
      others=$(objdump -p "$stage/$program.exe" | sed -n 's/^\s*DLL Name: //p' |
        grep -viE '^(kernel32|msvcrt|shell32|user32|advapi32|gdi32|comctl32|comdlg32)\.dll$' ||
        true)
      if [ -n "$others" ]; then
        echo "$program.exe needs DLLs that Windows lacks: $others" >&2
        exit 1
      fi
      # One version resource for all four (cmake/WindowsProgram.cmake): the
      # same company, copyright and version.
      resource=$(strings -el "$stage/$program.exe")
      for pair in "CompanyName:Digestpad" "LegalCopyright:MIT licence" "ProductVersion:$version"; do
        if ! grep -A1 -x "${pair%%:*}" <<<"$resource" | grep -qx "${pair#*:}"; then
          echo "$program.exe has no ${pair%%:*} ${pair#*:}" >&2
          exit 1
        fi
      done
      # The windows stay small: each under 3 MB (Digestpad links the whole family,
      # whose tags and list names its check row and list window read: 2.4 MB).
      case "$program" in
        Digestpad | Cloakpad)
          if [ "$(stat -c %s "$stage/$program.exe")" -ge $((3 * 1024 * 1024)) ]; then
            echo "$program.exe is 3 MB or more" >&2
            exit 1
          fi
          ;;
      esac
    done
    sed "s/@VERSION@/$version/g; s/@FLAVOUR@/$f/g; s/\$/\r/" packaging/windows/README.txt \
      > "$stage/README.txt"
    sed 's/$/\r/' LICENSE > "$stage/LICENSE.txt"
    zip="build/package/digestpad-$version-$f.zip"
    rm -f "$zip"
    (cd "$build" && zip -q -X -r "../../$zip" "digestpad-$version-$f")
    echo "built $zip"
    if [ "$f" = win32 ]; then
      setup="build/package/digestpad-$version-setup.exe"
      makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$(realpath "$stage")" \
        -DICON="$(realpath data/windows/digestpad.ico)" -DOUTFILE="$(realpath build/package)/${setup##*/}" \
        packaging/windows/setup.nsi
      echo "built $setup"
    fi
  done
done
