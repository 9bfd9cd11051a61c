#!/usr/bin/env bash
# Builds the Debian package and checks it: file list, dependency line, menu entry, and the
# programs run from a scratch root the package was unpacked into (dpkg -x).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/package.sh >/dev/null 2>&1 || scripts/package.sh
debs=(build/hefeng_*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "expected one package, found: ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}
fail() { echo "check-package: $*" >&2; exit 1; }

# Files: only under the package's own paths, and the ones a user needs all there.
allowed='^\./usr/(bin/(hefeng|hefeng-cli)?|share/(applications/(hefeng\.desktop)?|icons/(hicolor/([0-9]+x[0-9]+/(apps/(hefeng\.png)?)?|scalable/(apps/(hefeng\.svg)?)?)?)?|doc/(hefeng/[A-Za-z0-9._-]*)?|man/(man1/((hefeng|hefeng-cli)\.1\.gz)?)?)?)?$'
contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
stray=$(grep -Ev "$allowed" <<<"$contents" || true)
[ -z "$stray" ] || fail "files outside the package's paths: $stray"
for f in ./usr/bin/hefeng ./usr/bin/hefeng-cli ./usr/share/applications/hefeng.desktop \
         ./usr/share/icons/hicolor/scalable/apps/hefeng.svg ./usr/share/icons/hicolor/48x48/apps/hefeng.png \
         ./usr/share/icons/hicolor/256x256/apps/hefeng.png ./usr/share/doc/hefeng/README.md \
         ./usr/share/doc/hefeng/copyright ./usr/share/doc/hefeng/changelog.gz \
         ./usr/share/man/man1/hefeng.1.gz ./usr/share/man/man1/hefeng-cli.1.gz; do
  grep -qxF "$f" <<<"$contents" || fail "missing $f"
done

# Control fields: the libraries found by dpkg-shlibdeps plus what is loaded without linking.
[ "$(dpkg-deb --field "$deb" Package)" = hefeng ] || fail "package name"
version=$(dpkg-deb --field "$deb" Version)
depends=$(dpkg-deb --field "$deb" Depends)
depends_names=$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends")
for p in libqt6core6 libqt6gui6 libqt6widgets6 libsqlite3-0 libzip4 libc6 libstdc++6 fonts-arphic-ukai fonts-arphic-uming qt6-qpa-plugins; do
  grep -qxF "$p" <<<"$depends_names" || fail "Depends lacks $p: $depends"
done
recommends=$(dpkg-deb --field "$deb" Recommends)
for p in fonts-noto-cjk qt6-translations-l10n; do
  grep -qw -- "$p" <<<"$recommends" || fail "Recommends lacks $p: $recommends"
done

# Debian's package checker: no error and no warning, no tag left out.
lintian --fail-on error,warning "$deb" || fail "lintian"

# Unpacked into a scratch root: the menu entry is valid and the programs run from there.
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
desktop="$root/usr/share/applications/hefeng.desktop"
desktop-file-validate "$desktop" || fail "invalid menu entry"
grep -qx 'Name=禾丰股市分析' "$desktop" || fail "menu entry name"
grep -qx 'Categories=Office;Finance;' "$desktop" || fail "menu entry categories"
# The manual pages are the programs' Chinese help and render as such.
for exe in hefeng hefeng-cli; do
  page=$(env -i PATH="$PATH" LC_ALL=C.UTF-8 MANWIDTH=120 man -l "$root/usr/share/man/man1/$exe.1.gz" 2>/dev/null)
  grep -q "用法：$exe \[--appdir 目录\]" <<<"$page" || fail "manual page of $exe"
done
for exe in hefeng hefeng-cli; do
  if ldd "$root/usr/bin/$exe" | grep -q 'not found'; then fail "$exe: unresolved libraries"; fi
done
[ "$("$root/usr/bin/hefeng-cli" --version)" = "hefeng-cli $version" ] || fail "hefeng-cli --version"
[ "$("$root/usr/bin/hefeng" --version)" = "hefeng $version" ] || fail "hefeng --version"
# Installed under /usr the data lives in the per-user directory, created by the first writer.
mkdir "$root/home"
where=$(env -u HEFENG_APPDIR -u XDG_DATA_HOME HOME="$root/home" "$root/usr/bin/hefeng-cli" where)
[ "$where" = "$root/home/.local/share/hefeng" ] || fail "where printed $where"
env -u HEFENG_APPDIR -u XDG_DATA_HOME HOME="$root/home" "$root/usr/bin/hefeng-cli" init >/dev/null
[ -f "$where/shname.tbl" ] || fail "init did not prepare $where"
echo "package ok: $deb ($(stat -c %s "$deb") bytes), Depends: $depends"
