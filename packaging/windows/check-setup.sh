#!/usr/bin/env bash
# Checks the setup program from scripts/package-windows.sh under wine, in a
# prefix of its own: a silent install puts the four programs in
# %LOCALAPPDATA%\Programs\Digestpad, the Start-menu shortcuts, "Digestpad" in
# Explorer's menu of any file and the entry of Apps & features, and nothing on
# PATH unless asked (/PATH); Digestpad started by that menu's command shows a Cyrillic and emoji
# file's digests; a second install replaces the first where it is (also in a
# folder of the user's choice); a silent uninstall leaves nothing of it behind
# but the user's settings.
#   packaging/windows/check-setup.sh SETUP.exe WINDOW-TEXTS.exe
# (WINDOW-TEXTS: tests/WindowTexts.cpp of a windows-i686 build)
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then  # Digestpad's window needs an X server
  exec xvfb-run -a "$0" "$@"
fi
setup=$(realpath "$1")
texts=$(realpath "$2")
here=$(dirname "$(realpath "$0")")
version=$(sed -n 's/^project(digestpad VERSION \([0-9.]*\).*/\1/p' "$here/../../CMakeLists.txt")
export LC_ALL=C.UTF-8 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Beside the build, not in /tmp (see check-zip.sh).
mkdir -p "$here/../../build"
work=$(mktemp -d "$(realpath "$here/../../build")/check-setup.XXXXXX")
export WINEPREFIX="$work/wine"
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"
wineboot --init </dev/null >/dev/null 2>&1
wineserver -p </dev/null >/dev/null 2>&1 || true  # one server for every step (it may be up)
fail() { echo "FAIL: $*" >&2; exit 1; }
w() { wine "$@" </dev/null; }
echo_env() { w cmd /c echo "%$1%" | tr -d '\r'; }
# The registry by reg export, in UTF-16 (reg query prints in the console's
# code page, which has no Cyrillic here).
reg_entry() {  # reg_entry KEY LEFT: the data of the line LEFT=... of KEY's own values
  rm -f key.reg
  w reg export "$1" key.reg /y >/dev/null 2>&1 || return 0
  iconv -f UTF-16 -t UTF-8 key.reg | tr -d '\r' |
    KEY="[HKEY_CURRENT_USER${1#HKCU}]" LEFT="$2=" awk '
      part { sub(/^ +/, "") }
      { line = line $0 }
      /\\$/ { sub(/\\$/, "", line); part = 1; next }
      { part = 0 }
      line ~ /^\[/ { own = (toupper(line) == toupper(ENVIRON["KEY"])) }
      own && index(line, ENVIRON["LEFT"]) == 1 { print substr(line, length(ENVIRON["LEFT"]) + 1) }
      { line = "" }' |
    perl -MEncode -ne 'chomp;
      if (s/^hex\(2\)://) {  # REG_EXPAND_SZ: UTF-16LE bytes, ending in a zero
        my $text = decode("UTF-16LE", pack("C*", map { hex } split /,/));
        $text =~ s/\0+$//;
        print encode("UTF-8", $text), "\n";
      } else {
        s/^dword:// or (s/^"(.*)"$/$1/ and s/\\(["\\])/$1/g);
        print "$_\n";
      }'
}
reg_value() {  # reg_value KEY NAME: the value's data, or nothing
  reg_entry "$1" "\"$2\""
}
reg_default() {  # reg_default KEY: the data of the key's default value
  reg_entry "$1" @
}
menu='HKCU\Software\Classes\*\shell\Digestpad'
uninstall='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Digestpad'
programs=(Digestpad.exe Cloakpad.exe digestsum.exe cloakcrypt.exe uninstall.exe)

local_app=$(echo_env LOCALAPPDATA)
start_menu="$(winepath -u "$(echo_env APPDATA)")/Microsoft/Windows/Start Menu/Programs"
settings="$(winepath -u "$(echo_env APPDATA)")/Digestpad"

installed() {  # installed WINDOWS-FOLDER: everything a silent install makes
  local dir
  dir=$(winepath -u "$1")
  for p in "${programs[@]}" README.txt LICENSE.txt; do
    [ -f "$dir/$p" ] || fail "$p is not in $1"
  done
  for l in Digestpad.lnk Cloakpad.lnk; do
    [ -f "$start_menu/$l" ] || fail "no Start-menu shortcut $l"
  done
  [ "$(reg_value "$uninstall" DisplayName)" = Digestpad ] || fail "Apps & features: no name"
  [ "$(reg_value "$uninstall" DisplayVersion)" = "$version" ] || fail "Apps & features: no version"
  [ "$(reg_value "$uninstall" Publisher)" = Digestpad ] || fail "Apps & features: no publisher"
  [ "$(reg_value "$uninstall" InstallLocation)" = "$1" ] || fail "installed elsewhere than $1"
  [ -n "$(reg_value "$uninstall" EstimatedSize)" ] || fail "Apps & features: no size"
  [ "$(reg_value "$uninstall" DisplayIcon)" = "$1\\Digestpad.exe,0" ] || fail "no icon"
  [ "$(reg_value "$uninstall" QuietUninstallString)" = "\"$1\\uninstall.exe\" /S" ] ||
    fail "no silent uninstall"
  [ "$(reg_default "$menu")" = Digestpad ] || fail "no Explorer menu entry"
  [ "$(reg_default "$menu\\command")" = "\"$1\\Digestpad.exe\" \"%1\"" ] ||
    fail "no Explorer menu command"
}

on_path() {  # on_path WINDOWS-FOLDER: whether the user's PATH holds it
  case ";$(reg_value 'HKCU\Environment' Path);" in
    *";$1;"*) return 0 ;;
  esac
  return 1
}

uninstalled() {  # uninstalled WINDOWS-FOLDER: nothing left but the settings
  local dir
  dir=$(winepath -u "$1")
  w "$1\\uninstall.exe" /S
  # The uninstaller goes on from a copy of itself, to remove the original.
  for _ in $(seq 600); do
    [ -e "$dir" ] || break
    sleep 0.1
  done
  [ ! -e "$dir" ] || fail "$1 is left: $(ls -A "$dir")"
  [ ! -e "$start_menu/Digestpad.lnk" ] && [ ! -e "$start_menu/Cloakpad.lnk" ] ||
    fail "a shortcut is left"
  ! w reg query "$uninstall" >/dev/null 2>&1 || fail "the Apps & features entry is left"
  ! w reg query "$menu" >/dev/null 2>&1 || fail "the Explorer menu entry is left"
  [ -f "$settings/kept.ini" ] || fail "the user's settings went with it"
}

# The default folder; Digestpad by Explorer's menu command.
w "$setup" /S
default="$local_app\\Programs\\Digestpad"
installed "$default"
! on_path "$default" || fail "put on PATH unasked"
printf 'digests through the menu' > 'файл 😀.txt'
file=$(winepath -w "$work/файл 😀.txt")
w "$default\\Digestpad.exe" "$file" &
shown=$(w "$texts" "файл 😀.txt" --close | tr -d '\r') || fail "no Digestpad window for the file"
wait
for sum in sha256sum md5sum; do
  digest=$($sum 'файл 😀.txt' | awk '{print $1}' | tr a-f A-F)
  grep -qx "$digest" <<<"$shown" || fail "Digestpad does not show the file's $sum: $shown"
done
mkdir -p "$settings"
echo '[kept]' > "$settings/kept.ini"
# Over the installed version: in place, one entry.
w "$setup" /S
installed "$default"
uninstalled "$default"

# A folder of the user's choice, kept by the next install; on PATH when asked.
chosen='C:\Программы\Digestpad'
w "$setup" /S /PATH "/D=$chosen"
installed "$chosen"
on_path "$chosen" || fail "not on PATH: $(reg_value 'HKCU\Environment' Path)"
w "$setup" /S
installed "$chosen"
[ ! -e "$(winepath -u "$default")" ] || fail "the upgrade went to the default folder"
uninstalled "$chosen"
! on_path "$chosen" || fail "left on PATH"
echo "$(basename "$setup"): installs, shows a file's digests and uninstalls silently"
