#!/usr/bin/env bash
# Keeps a manual page and its program's --help in step: every option that --help lists (a line
# starting with two spaces and "--") has an entry in the page (a .TP item under OPTIONS), and the
# page has no entry for an option --help does not list. When the program has --list-layers, every
# layer name it prints is named in the page too.
#
#   man_options_test.sh PROGRAM PAGE       (PAGE: the page's troff source, gzip-compressed or not)
#
# A new option needs its entry in man/<program>.1.in in the same change.
set -euo pipefail
program=$1
page=$2
name=${program##*/}

help_options=$("$program" --help | sed -n 's/^  \(--[a-z][a-z-]*\).*/\1/p' | sort -u)
[ -n "$help_options" ] || { echo "FAIL: $name --help lists no options" >&2; exit 1; }

# The first option named on the line after each .TP, with troff's \- read as -.
source_text=$(zcat -f "$page" | sed 's/\\-/-/g')
page_options=$(awk 'tagged { if (match($0, /--[a-z][a-z-]*/)) print substr($0, RSTART, RLENGTH) }
                    { tagged = ($0 == ".TP") }' <<<"$source_text" | sort -u)

failed=0
while read -r option; do
  echo "FAIL: $name --help lists $option, but $page has no entry for it:" \
    "add a .TP item to OPTIONS in man/$name.1.in" >&2
  failed=1
done < <(comm -23 <(echo "$help_options") <(echo "$page_options"))
while read -r option; do
  echo "FAIL: $page has an entry for $option, which $name --help does not list:" \
    "add it to the help or take it out of man/$name.1.in" >&2
  failed=1
done < <(comm -13 <(echo "$help_options") <(echo "$page_options"))

if grep -qx -- --list-layers <<<"$help_options"; then
  while read -r layer; do
    grep -qE "(^|[ (])$layer([ ,;)]|\$)" <<<"$source_text" || {
      echo "FAIL: $name --list-layers prints $layer, which $page does not name under --layers" >&2
      failed=1
    }
  done < <("$program" --list-layers)
fi

[ "$failed" -eq 0 ] || exit 1
echo "$name: --help and $page list the same options"
