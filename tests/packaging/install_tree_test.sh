#!/usr/bin/env bash
# Installs the build into a scratch tree, as `cmake --install` does for a user, and checks it.
#
#   install_tree_test.sh BUILD_FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
cmake --install "$1" --prefix "$tree/usr" >/dev/null
"$here/check_installed.sh" "$tree"
