#!/usr/bin/env bash
# Runs a Windows program that opens windows under wine, in an Xvfb of its own:
# wine-gui-run.sh PREFIX PROGRAM [ARGS...] (wine's edit boxes keep no text
# without a display). Every program of a wine session shares the display of
# its first, so the session ends with the program: give each program that may
# run at the same time a prefix of its own. The window tests of the Windows
# builds run through it.
set -euo pipefail
prefix="$1"
shift
status=0
xvfb-run -a "$(dirname "$0")/wine-run.sh" "$prefix" "$@" || status=$?
WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true
exit "$status"
