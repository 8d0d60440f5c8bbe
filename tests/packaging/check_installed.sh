#!/usr/bin/env bash
# Checks an installed Vorbel: a tree with usr/ in it, made by `cmake --install --prefix TREE/usr`
# or unpacked from the Debian package.
#   - every file is in its place;
#   - the AppStream metadata passes `appstreamcli validate`, and with its desktop entry and icons
#     `appstreamcli validate-tree`;
#   - the desktop entry passes desktop-file-validate;
#   - each manual page renders at 80 columns with no warning from man;
#   - each manual page lists exactly the options of its program's --help (man_options_test.sh);
#   - bash completion completes options, curve and layer names (completion_test.sh);
#   - --version, the manual pages, the metainfo's release and the changelog name one version.
#
#   check_installed.sh TREE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tree=$(realpath "$1")
usr=$tree/usr
app_id=io.github.vorbel.Vorbel

fail() {
  echo "check_installed: FAIL: $*" >&2
  exit 1
}

for path in bin/vorbel bin/vorbel-render \
  share/man/man1/vorbel.1.gz share/man/man1/vorbel-render.1.gz \
  share/bash-completion/completions/vorbel share/bash-completion/completions/vorbel-render \
  share/applications/vorbel.desktop share/metainfo/$app_id.metainfo.xml \
  share/icons/hicolor/scalable/apps/vorbel.svg share/icons/hicolor/64x64/apps/vorbel.png \
  share/doc/vorbel/copyright share/doc/vorbel/changelog.Debian.gz \
  share/lintian/overrides/vorbel; do
  [ -f "$usr/$path" ] || fail "$usr/$path is missing"
done

appstreamcli validate --no-net "$usr/share/metainfo/$app_id.metainfo.xml" ||
  fail "appstreamcli validate"
appstreamcli validate-tree --no-net "$tree" >/dev/null || fail "appstreamcli validate-tree"
desktop-file-validate "$usr/share/applications/vorbel.desktop" || fail "desktop-file-validate"

for program in vorbel vorbel-render; do
  page=$usr/share/man/man1/$program.1.gz
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man warns about $page:"$'\n'"$warnings"
  "$here/man_options_test.sh" "$usr/bin/$program" "$page"
done

"$here/completion_test.sh" "$usr/share/bash-completion/completions/vorbel-render" "$usr/bin"

version=$("$usr/bin/vorbel" --version)
version=${version#vorbel }
for program in vorbel vorbel-render; do
  zcat "$usr/share/man/man1/$program.1.gz" | grep -q "^\.TH .* \"vorbel $version\" " ||
    fail "the page $program(1) is not of version $version"
done
grep -q "<release version=\"$version\"" "$usr/share/metainfo/$app_id.metainfo.xml" ||
  fail "the metainfo has no release $version"
zcat "$usr/share/doc/vorbel/changelog.Debian.gz" | head -n1 | grep -q "^vorbel ($version-" ||
  fail "the changelog's last entry is not of version $version"
echo "check_installed: $tree holds vorbel $version, every check passed"
