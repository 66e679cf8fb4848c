#!/usr/bin/env bash
# Checks the manual pages, desktop entries and changelog that the package
# installs, with the tools that Debian and the desktops read them with:
#   docs.sh man PAGE...              groff reads each page without a warning
#   docs.sh desktop ENTRY...         desktop-file-validate finds no error
#   docs.sh version VERSION CHANGELOG PAGE...
#       the changelog's newest entry and each page's title line are of VERSION
#   docs.sh options PROGRAM PAGE COMPLETION
#       every option that PROGRAM --help lists is in its manual page and its
#       bash completion
# Exits 77 (skipped) when the tool a check needs is missing.
set -euo pipefail
kind=$1
shift
need() { command -v "$1" >/dev/null || { echo "$1 is not installed"; exit 77; }; }

case $kind in
  man)
    need groff
    status=0
    for page in "$@"; do
      warnings=$(groff -ww -man -Tutf8 -z "$page" 2>&1)
      [ -z "$warnings" ] || { echo "$page:"; echo "$warnings"; status=1; }
    done
    exit $status
    ;;
  desktop)
    need desktop-file-validate
    desktop-file-validate --no-hints "$@"
    ;;
  version)
    need dpkg-parsechangelog
    project=$1 changelog=$2
    shift 2
    status=0
    version=$(dpkg-parsechangelog -l "$changelog" -S Version)
    [ "$version" = "$project" ] ||
      { echo "$changelog ends at $version; the project is $project: add an entry"; status=1; }
    for page in "$@"; do
      grep -q "^\.TH .* \"Digestpad $project\"" "$page" ||
        { echo "$page: its .TH line is not of Digestpad $project"; status=1; }
    done
    exit $status
    ;;
  options)
    program=$1 page=$2 completion=$3
    # The options that a help line starts with, up to the gap before the
    # description: "  -a, --algorithm=ALGO  ...", "  -b, --binary, -t, --text".
    options=$("$program" --help | sed -nE 's/^ +(-[^ ].*)$/\1/p' | sed -E 's/  .*//' |
              grep -oE -- '(^|[ ,])--?[a-zA-Z][a-z0-9-]*' | grep -oE -- '--?[a-zA-Z][a-z0-9-]*' |
              sort -u || true)
    [ -n "$options" ] || { echo "no options found in $program --help"; exit 1; }
    status=0
    for option in $options; do
      roff=${option//-/\\-}
      grep -qF -- "$roff" "$page" || { echo "$(basename "$page") lacks $option"; status=1; }
      grep -qE -- "(^|[ \"])$option([ =\"]|$)" "$completion" ||
        { echo "completion $(basename "$completion") lacks $option"; status=1; }
    done
    exit $status
    ;;
  *)
    echo "docs.sh: unknown check $kind" >&2
    exit 2
    ;;
esac
