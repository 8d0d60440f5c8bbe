#!/usr/bin/env bash
# Completes command lines of vorbel and vorbel-render in a bash of its own that has loaded
# bash-completion and the given completion script, as Tab would, and checks the replies.
#
#   completion_test.sh COMPLETION_SCRIPT FOLDER...     (the folders that hold the two programs)
set -euo pipefail
script=$(realpath "$1")
shift
path=
for folder in "$@"; do
  path+=$(realpath "$folder"):
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/config/vorbel" "$scratch/files"
echo 'r(t) = 1 + cos(t); name = My heart' >"$scratch/config/vorbel/curves.txt"
echo 'r(t) = 2; name = My circle' >"$scratch/files/mine.txt"
touch "$scratch/files/picture.png"

# complete WORD... : the replies, one a line, for a line whose last word is being completed.
# The words are as typed, quotes included; the function is the one registered for the command.
cat >"$scratch/complete.bash" <<'EOS'
source /usr/share/bash-completion/bash_completion
source "$COMPLETION_SCRIPT"
complete() {
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMP_LINE="$*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  local registration function
  registration=$(builtin complete -p "$1")
  function=${registration#*-F }
  function=${function%% *}
  "$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}"
}
EOS

failed=0
# check EXPECTED WORD... : EXPECTED holds the replies joined by "|".
check() {
  local expected=$1 actual
  shift
  actual=$(cd "$scratch/files" && env -i HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" \
    PATH="$path/usr/bin:/bin" COMPLETION_SCRIPT="$script" \
    bash --norc --noprofile -c 'source "$0"; complete "$@"' "$scratch/complete.bash" "$@" |
    paste -sd '|')
  if [ "$actual" != "$expected" ]; then
    echo "FAIL: completing [$*] gave [$actual], expected [$expected]" >&2
    failed=1
  fi
}

# Curve names: as typed, then ignoring letter case; names with spaces and quotes are one reply.
check 'Cardiod' vorbel-render --curve Car
check 'Cardiod' vorbel-render --curve=Car
check 'Cardiod' vorbel --curve car
check 'Wacky 1' vorbel-render --curve wa
check "Fermat's Spiral|Fermat's Spiral (2)" vorbel-render --curve '"Fermat'"'"'s'
check "Fermat's Spiral (2)" vorbel-render --curve "Fermat\\'s\\ Spiral\\ ("
# Typed curves: vorbel's own file, or the file --curves names.
check 'My heart' vorbel --curve My
check 'My circle' vorbel --curves mine.txt --curve My
check 'My circle' vorbel-render --curves=mine.txt --curve My
check 'My circle' vorbel-render --curves \~/files/mine.txt --curve My
check '' vorbel-render --curve My
# Layer lists: the last name after a comma; none and all only alone.
check 'curve,pedal' vorbel-render --layers curve,ped
check 'all' vorbel --layers al
check '' vorbel-render --layers curve,al
check 'inverse-pedal|inverse|involute' vorbel-render --layers inv
# Options from --help, each once; files after an option whose value is a FILE.
check '--list-points|--list-curves|--list-layers' vorbel-render --list
check 'picture.png' vorbel-render --list-points pic
check '--version' vorbel --vers
check '--frames' vorbel-render --fra
check '--set' vorbel --se
check '' vorbel-render --help --he
check 'picture.png' vorbel-render --png pic
check '' vorbel-render --zoom ''

[ "$failed" -eq 0 ] || exit 1
echo "completion: every line completed as expected"
