#!/usr/bin/env bash
# Installs the build under a staging folder (DESTDIR) and checks that every part
# lands where Debian and the desktops look for it, with the right modes.
#   install-tree.sh CMAKE BUILD_DIR WORK_DIR WITH_WINDOWS(ON|OFF)
set -euo pipefail
cmake=$1 build=$2 work=$3 windows=$4
rm -rf "$work"
DESTDIR="$work" "$cmake" --install "$build" --prefix /usr/local >/dev/null
root="$work/usr/local"

expected=(
  755:bin/digestsum 755:bin/cloakcrypt
  644:share/man/man1/digestsum.1.gz 644:share/man/man1/cloakcrypt.1.gz
  644:share/bash-completion/completions/digestsum
  644:share/bash-completion/completions/cloakcrypt
  644:share/doc/digestpad/copyright 644:share/doc/digestpad/changelog.gz
)
if [ "$windows" = ON ]; then
  expected+=(
    755:bin/digestpad 755:bin/cloakpad
    644:share/man/man1/digestpad.1.gz 644:share/man/man1/cloakpad.1.gz
    644:share/applications/digestpad.desktop 644:share/applications/cloakpad.desktop
    644:share/applications/digestpad-lists.desktop 644:share/mime/packages/digestpad-lists.xml
    644:share/icons/hicolor/scalable/apps/digestpad.svg
    644:share/icons/hicolor/scalable/apps/cloakpad.svg
  )
fi
status=0
for entry in "${expected[@]}"; do
  mode=${entry%%:*} file=$root/${entry#*:}
  if [ ! -f "$file" ]; then
    echo "missing: ${entry#*:}"; status=1
  elif [ "$(stat -c %a "$file")" != "$mode" ]; then
    echo "mode $(stat -c %a "$file"), not $mode: ${entry#*:}"; status=1
  fi
done
# Nothing more, and nothing outside the prefix.
found=$(cd "$work" && find . -type f | wc -l)
if [ "$found" -ne "${#expected[@]}" ]; then
  echo "installed $found files, expected ${#expected[@]}:"; (cd "$work" && find . -type f | sort)
  status=1
fi
# The manual pages are gzip files that man can read.
for page in "$root"/share/man/man1/*.1.gz; do
  gzip -t "$page" || { echo "not gzip: $page"; status=1; }
done
# The installed programs run from their new place.
"$root/bin/digestsum" --version >/dev/null || { echo "digestsum does not run"; status=1; }
"$root/bin/cloakcrypt" --version >/dev/null || { echo "cloakcrypt does not run"; status=1; }
exit $status
