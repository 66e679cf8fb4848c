#!/usr/bin/env bash
# Every file name of the programs reaches the system through
# platform::PathFromUtf8 (std::filesystem, the standard library's file
# streams) or the Windows side's own UTF-16 paths: on Windows a
# std::filesystem::path or a stream made from a narrow string reads it in the
# ANSI code page, and a Cyrillic or emoji name is then another name, or none.
# check-names.sh SOURCE_DIR lists each line of the programs' sources that
# makes a path or opens a file some other way, and fails if there is one.
set -euo pipefail
cd "$1"
# The one place that turns UTF-8 into a path, and its declaration; Qt's own
# names are QStrings, Unicode on every system.
allowed='^(platform/StandardStreams(_posix|_win32)?\.(cpp|h)|gui/qt/[^:]*):'
# A path made or passed (a constructor, a declaration with a value, any
# std::filesystem function) without PathFromUtf8 on the line; the standard
# streams constructed with or opening a name; the C library's fopen.
made='(filesystem|fs)::(path|u8path)[[:space:]]*[({]|(filesystem|fs)::path[[:space:]]+[[:alnum:]_]+[[:space:]]*[({=]|(filesystem|fs)::[a-z_]+[[:space:]]*\(|[io]?fstream[[:space:]]+[[:alnum:]_]+[[:space:]]*\(|[io]?fstream[[:space:]]*\(|\.open[[:space:]]*\([^)]|[^_[:alnum:]]_?w?fopen[[:space:]]*\('
found=$(grep -rnE "$made" --include='*.cpp' --include='*.h' apps gui checksums road platform hashes ciphers |
  grep -Ev "$allowed" | grep -v 'PathFromUtf8(' | grep -Ev '^[^:]+:[0-9]+:[[:space:]]*//' || true)
if [ -n "$found" ]; then
  echo "A name that does not go through platform::PathFromUtf8:" >&2
  echo "$found" >&2
  exit 1
fi
