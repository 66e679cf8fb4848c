#!/usr/bin/env bash
# Remakes the README's pictures of the windows, each started under Xvfb as a new
# user starts it (no settings of their own): docs/digestpad.png after a click on
# "Расчет", docs/digestpad-check.png with the line's SHA-256 pasted into the
# check row, docs/digestpad-run.png a second into the digests of a 4 GiB file (a
# sparse one, made in a temporary folder and deleted after), docs/digestpad-list.png
# with a SHA256SUMS of twelve files checked (one changed since, one deleted),
# opened with Ctrl+L, docs/cloakpad.png after one click on each "Encrypt" button.
#   scripts/screenshot.sh [--wine] digestpad|digestpad-check|digestpad-run|digestpad-list|cloakpad [program] [output.png]
# With --wine, the Windows build's Digestpad.exe or Cloakpad.exe under wine (in
# a fresh wine prefix, which draws the windows' frames itself) to
# docs/windows-NAME.png (digestpad, digestpad-check, digestpad-run, cloakpad);
# SCALE=150 or 200 sets the display's scaling (percent).
# Needs xvfb, xdotool and imagemagick (scripts/install-deps.sh installs them).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
wine=""
if [ "${1:-}" = --wine ]; then
  wine=yes
  shift
fi
name=${1:-}
# Digestpad's rows: the family's default set (its rows in hashes/Family.h that
# are not extra), each 24 pixels high above the line, the file button and the
# check row.
rows=$(awk '/^    Member</ {n++} /\.extra = true/ {e++} END {print n - e}' "$root/hashes/Family.h")
line_top=$((16 + 24 * rows))
case "$name" in
  digestpad | digestpad-check | digestpad-run | digestpad-list) caption=Digestpad; app=digestpad; client="495 $((line_top + 96))" ;;
  cloakpad) caption=Cloakpad; app=cloakpad; client="474 118" ;;
  *) echo "usage: scripts/screenshot.sh [--wine] digestpad|digestpad-check|digestpad-run|digestpad-list|cloakpad [program] [output.png]" >&2; exit 2 ;;
esac
if [ -n "$wine" ]; then
  program=${2:-$root/build/windows-i686/apps/$app/$caption.exe}
  output=${3:-$root/docs/windows-$name.png}
  build_hint="cmake --preset windows-i686 && cmake --build --preset windows-i686"
else
  program=${2:-$root/build/release/apps/$app/$app}
  output=${3:-$root/docs/$name.png}
  build_hint="cmake --preset release && cmake --build --preset release"
fi
scale=${SCALE:-100}
if [ ! -f "$program" ]; then
  echo "screenshot: no program at $program; build it first:" >&2
  echo "  $build_hint" >&2
  exit 1
fi

# Not in /tmp: wine maps DLLs from its prefix, which a /tmp mounted noexec refuses.
mkdir -p "$root/build"
work=$(mktemp -d "$root/build/screenshot.XXXXXX")
xvfb_pid=""
app_pid=""
# Ends the program, then Xvfb, however the script ends. Without errexit here: a
# process killed reports failure, and the rest must still run.
cleanup() {
  set +e
  [ -n "$wine" ] && wineserver -k 2>/dev/null
  for pid in $app_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "screenshot: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"

mkdir -p "$work/config"
args=()
if [ "$name" = digestpad-run ]; then
  truncate -s 4G "$work/disk.img"
  args=("$work/disk.img")
  caption=".*Digestpad"  # "0 % — Digestpad" at once
fi
if [ -n "$wine" ]; then
  # A new user's wine: its own prefix, frames drawn by wine (there is
  # no window manager), the display's scaling as asked.
  export WINEPREFIX="$work/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  wineboot --init >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  for key in 'HKCU\Control Panel\Desktop' 'HKCC\Software\Fonts'; do
    wine reg add "$key" /v LogPixels /t REG_DWORD /d $((96 * scale / 100)) /f >/dev/null 2>&1
  done
  wineserver -w
  wine "$program" "${args[@]}" >"$work/app.log" 2>&1 &
  app_pid=$!
else
  env -u QT_QPA_PLATFORM XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work" \
    LC_ALL=ru_RU.UTF-8 "$program" "${args[@]}" >"$work/app.log" 2>&1 &
  app_pid=$!
fi

window=""
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --name "^$caption\$" 2>/dev/null | head -n1) && [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "screenshot: no $caption window" >&2; cat "$work/app.log" >&2; exit 1; }

# Client coordinates at 100 % to the X window's: scaled, and past the frame
# that wine draws (as wide on the left as on the right, the caption on top).
read -r client_width client_height <<<"$client"
eval "$(xdotool getwindowgeometry --shell "$window")"
if [ -n "$wine" ]; then
  sleep 5  # a new prefix's wine maps the window before it takes clicks
  frame_x=$(((WIDTH - client_width * scale / 100) / 2))
  frame_y=$((HEIGHT - client_height * scale / 100 - frame_x))
else
  scale=100 frame_x=0 frame_y=0
fi
at() {
  local x=$(($1 * scale / 100 + frame_x)) y=$(($2 * scale / 100 + frame_y))
  shift 2
  xdotool mousemove --window "$window" "$x" "$y" "$@"
}

if [ "$name" = digestpad ] || [ "$name" = digestpad-check ]; then
  # The middle of "Расчет" (left 424, top 256 with ten rows, 64 x 22); then off
  # the buttons.
  at 456 $((line_top + 11)) click 1
  if [ "$name" = digestpad-check ]; then
    # Into the check row (left 63, top 320 with ten rows), the line's SHA-256 in
    # lower case, as sha256sum prints it. Qt ignores keys sent to a window:
    # focus, then type.
    at 270 $((line_top + 75)) click 1
    xdotool type --delay 5 "5bd7f664ebfd6669f006b849ac3e5428b5c1652b03b7f79cc081341d8725853e"
  fi
  at 490 $((line_top + 90))
elif [ "$name" = digestpad-list ]; then
  # Twelve files and their SHA256SUMS, made by digestsum; then one file changes
  # and one goes. Ctrl+L, the list's path into the dialog, Enter.
  mkdir -p "$work/list"
  for i in $(seq -w 1 12); do head -c $((10#$i * 40000)) /dev/urandom >"$work/list/photo-$i.jpg"; done
  (cd "$work/list" && "$(dirname "$program")/../digestsum/digestsum" -a sha256 photo-*.jpg >SHA256SUMS)
  echo changed >>"$work/list/photo-07.jpg"
  rm "$work/list/photo-11.jpg"
  xdotool mousemove --window "$window" 490 $((line_top + 90)) click 1
  xdotool key ctrl+l
  sleep 1
  xdotool type --delay 5 "$work/list/SHA256SUMS"
  xdotool key Return
  list=""
  for _ in $(seq 100); do
    list=$(xdotool search --onlyvisible --name "^SHA256SUMS" 2>/dev/null | head -n1) && [ -n "$list" ] && break
    sleep 0.1
  done
  [ -n "$list" ] || { echo "screenshot: no list window" >&2; cat "$work/app.log" >&2; exit 1; }
  # Until the check has ended (no percent in the title).
  for _ in $(seq 100); do
    case "$(xdotool getwindowname "$list")" in *%*) sleep 0.1 ;; *) break ;; esac
  done
  window=$list
  xdotool mousemove --window "$window" 550 10
elif [ "$name" = digestpad-run ]; then
  # A second into the run, with the mouse off the buttons.
  at 490 $((line_top + 90))
  for _ in $(seq 50); do
    case "$(xdotool getwindowname "$window")" in *%*) break ;; esac
    sleep 0.1
  done
  sleep 1
else
  # The middle of each "Encrypt" button (left 216, tops 56 and 80, 64 x 22).
  at 248 67 click 1
  at 248 91 click 1
  # Off the buttons, so that neither is drawn hovered.
  at 470 114
fi
sleep 0.5

mkdir -p "$(dirname "$output")"
import -window "$window" "$output"
echo "wrote $output"
