#!/usr/bin/env bash
# Builds the Debian package kestrova_VERSION_ARCH.deb into DIR (default build/deb) from a copy of
# the sources (dpkg-buildpackage writes its results next to the source tree), then checks it
# with lintian when lintian is there. Prints the package's path as its last line.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-$top/build/deb}" && cd "${1:-$top/build/deb}" && pwd)
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

rm -rf "$out/src" "$out"/kestrova_* "$out"/kestrova-dbgsym_*
mkdir -p "$out/src"
# Every file of the sources, without the build folders (this one among them) and git's own.
shopt -s nullglob
for part in "$top"/* "$top"/.[!.]*; do
  case "$(basename "$part")" in build* | .git) continue ;; esac
  [ "$part" -ef "$out" ] || cp -a "$part" "$out/src/"
done

# Rebuilds reuse the compiler cache (debhelper gives the build a home of its own).
if command -v ccache >/dev/null 2>&1; then
  CCACHE_DIR=$(ccache -k cache_dir 2>/dev/null || echo "${HOME:-/root}/.cache/ccache")
  export CCACHE_DIR CCACHE_BASEDIR="$out/src"
fi

(cd "$out/src" && DEB_BUILD_OPTIONS="parallel=$jobs nocheck" \
  dpkg-buildpackage -us -uc -b >"$out/build.log" 2>&1) || {
  tail -n 40 "$out/build.log" >&2
  echo "make_deb: dpkg-buildpackage failed; the whole log is $out/build.log" >&2
  exit 1
}

deb=$(ls "$out"/kestrova_*.deb)
if command -v lintian >/dev/null 2>&1; then
  # lintian leaves its ELF caches (mldbm-elf-*) in TMPDIR: one of its own, removed after it.
  lintian_tmp=$(mktemp -d "${TMPDIR:-/tmp}/kestrova-lintian.XXXXXX")
  TMPDIR=$lintian_tmp lintian --info "$deb" >"$out/lintian.txt" 2>&1 || true
  rm -rf "$lintian_tmp"
  cat "$out/lintian.txt"
fi
echo "$deb"
