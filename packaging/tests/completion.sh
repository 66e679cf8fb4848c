#!/usr/bin/env bash
# Runs the bash completion of digestsum and cloakcrypt as bash-completion runs
# it, on command lines typed so far, and checks the words it offers.
#   completion.sh COMPLETION_DIR DIGESTSUM_DIR
# (the completion asks digestsum, found on the PATH, for its algorithms)
[ -r /usr/share/bash-completion/bash_completion ] || { echo "bash-completion is not installed"; exit 77; }
# shellcheck disable=SC1091
source /usr/share/bash-completion/bash_completion
source "$1/digestsum"
source "$1/cloakcrypt"
compopt() { :; }  # only a real completion may set its options
[ -n "${2-}" ] && PATH="$2:$PATH"

status=0
# expect "LINE TYPED SO FAR" "WORDS OFFERED"
expect() {
  local line=$1
  COMP_LINE=$line COMP_POINT=${#line}
  # Words as readline splits them: "=" stands alone.
  read -ra COMP_WORDS <<<"${line//=/ = }"
  [[ $line == *" " || $line == *= ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  "_${COMP_WORDS[0]}" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  local got="${COMPREPLY[*]}"
  if [ "$got" != "$2" ]; then
    echo "'$line': offered '$got', expected '$2'"
    status=1
  fi
}

# The family's names, as --version lists their compressions.
all=$(digestsum --version | sed -n 's/^compressions: //p' | sed 's/=[^ ]*//g')
[ -n "$all" ] || { echo "digestsum --version names no digest"; exit 1; }
# The names of `all` that begin with $1, each after the prefix $2.
starting() { for name in $all; do [[ $name == "$1"* ]] && printf '%s ' "$2$name"; done | sed 's/ $//'; }
expect "digestsum -a s" "$(starting s)"
expect "digestsum -a md5,ri" "$(starting ri md5,)"
expect "digestsum --algorithm=t" "$(starting t)"
expect "digestsum --algorithm " "$all all"
expect "digestsum -a a" "all"
[[ $(starting s) == "sha1 sha256 sha384 sha512"* ]] || { echo "no SHA family: $all"; status=1; }
expect "digestsum --encoding=" "cp1251 utf-8"
expect "digestsum --ig" "--ignore-missing"
expect "digestsum --st" "--status --strict"
expect "digestsum -m " ""
expect "cloakcrypt " "rc4 gost"
expect "cloakcrypt g" "gost"
expect "cloakcrypt rc4 --pa" "--pass-file="
expect "cloakcrypt gost --h" "--hex --help"
expect "cloakcrypt --text " ""
# Files once the cipher is given, and for the pass file.
cd "$(mktemp -d)" && touch secret.txt
expect "cloakcrypt rc4 sec" "secret.txt"
expect "cloakcrypt --pass-file sec" "secret.txt"
expect "digestsum -c sec" "secret.txt"
exit $status
