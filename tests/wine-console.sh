#!/usr/bin/env bash
# wine-console.sh WINE-RUN PREFIX DIGESTSUM: digestsum.exe on wine's console
# (a pseudo-terminal here, through script(1)) names a missing Cyrillic and
# Greek file in its message as the characters they are, not as their UTF-8
# bytes read in the console's code page. (Wine's console keeps a character
# per cell and shows an emoji's two halves as two U+FFFD, standard output's
# too: an emoji on a console is Windows' own business.)
set -euo pipefail
# A UTF-8 locale whatever the caller's: printf %q in the C locale writes the
# name as $'\320...', which the /bin/sh that script(1) may run takes literally.
export LC_ALL=C.UTF-8
run="$1" prefix="$2" program="$3"
name='нет-αβ.txt'
# Wine's console on a fresh prefix now and then fails to start the program
# ("ShellExecuteEx failed"): that, and that alone, is tried once more.
for attempt in 1 2; do
  shown=$(cd "$(mktemp -d)" &&
    script -qec "$(printf '%q ' "$run" "$prefix" "$program" "$name")" /dev/null </dev/null | tr -d '\r' || true)
  case "$shown" in
    *"ShellExecuteEx failed"*) [ "$attempt" = 1 ] && sleep 1 && continue ;;
  esac
  break
done
case "$shown" in
  *"digestsum: $name: No such file or directory"*) ;;
  *)
    echo "the console showed: $shown" >&2
    exit 1
    ;;
esac
