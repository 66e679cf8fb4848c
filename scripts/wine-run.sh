#!/usr/bin/env bash
# Runs a Windows program under wine in a private prefix: wine-run.sh PREFIX
# PROGRAM [ARGS...]. The Windows builds' tests run through it (their toolchain
# files name it as the emulator). The prefix is made on first use, once, even
# when many tests start at the same moment; wine's messages are off. Console
# programs need no display; only when wine cannot start without one is the
# program run inside Xvfb.
set -euo pipefail
prefix="$1"
shift
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine turns Windows names and arguments into Unix ones by the locale's
# character set: the tests' names hold Cyrillic and emoji, which only UTF-8 has.
export LC_ALL=C.UTF-8
if [ ! -f "$prefix/.ready" ]; then
  mkdir -p "$prefix"
  (
    flock 9
    if [ ! -f "$prefix/.ready" ]; then
      if wineboot --init </dev/null >/dev/null 2>&1 9>&-; then
        wineserver --wait
        touch "$prefix/.ready"
      elif [ -z "${DISPLAY:-}" ] && xvfb-run -a wineboot --init </dev/null >/dev/null 2>&1 9>&-; then
        wineserver --wait
        touch "$prefix/.ready" "$prefix/.needs-display"
      fi
    fi
  ) 9>"$prefix.lock"
fi
# A wine server that outlives each program by half a minute, so that the next
# test starts in a fraction of a second instead of a few. A new server's helper
# processes (services.exe and the like) start with its first program and
# inherit that program's standard streams: they are started here, away from
# them, since a test runner waits on its test's output until every writer is gone.
(
  flock 9
  if wineserver -p30 </dev/null >/dev/null 2>&1 9>&-; then
    wine cmd.exe /c exit </dev/null >/dev/null 2>&1 9>&- || true
  fi
) 9>"$prefix.lock"
if [ -f "$prefix/.needs-display" ] && [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a wine "$@"
fi
exec wine "$@"
