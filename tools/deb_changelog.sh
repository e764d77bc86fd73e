#!/usr/bin/env bash
# deb_changelog.sh SRC: makes SRC/debian/changelog follow the project's version, which is set in
# one place, the project() line of SRC/CMakeLists.txt. When the changelog's newest entry is of an
# earlier version, an entry for the project's version goes on top (its maintainer that of the
# entry before, its date SOURCE_DATE_EPOCH's or now); a later one is refused. make deb runs it on
# its copy of the sources.
set -euo pipefail

src=$1
version=$(sed -n 's/^project(kestrova VERSION \([0-9.]*\) .*/\1/p' "$src/CMakeLists.txt")
[ -n "$version" ] || { echo "make deb: no version on the project() line of $src/CMakeLists.txt" >&2; exit 1; }
logged=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
[ "$logged" = "$version" ] && exit 0
if dpkg --compare-versions "$version" lt "$logged"; then
  echo "make deb: the project's version $version is older than debian/changelog's newest, $logged" >&2
  exit 1
fi
maintainer=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Maintainer)
when=$(LC_ALL=C date -u -R -d "@${SOURCE_DATE_EPOCH:-$(date +%s)}")
{
  printf 'kestrova (%s) unstable; urgency=medium\n\n' "$version"
  printf '  * Kestrova %s.\n\n' "$version"
  printf ' -- %s  %s\n\n' "$maintainer" "$when"
  cat "$src/debian/changelog"
} >"$src/debian/changelog.new"
mv "$src/debian/changelog.new" "$src/debian/changelog"
echo "make deb: debian/changelog's newest entry is $logged; the package is $version, with an entry of its own on top"
