#!/usr/bin/env bash
# Builds the Debian package kestrova_VERSION_ARCH.deb into DIR (default build/deb) from a copy of
# the sources (dpkg-buildpackage writes its results next to the source tree), then checks it
# with lintian when lintian is there. Says what it is doing as it goes, then lintian's findings
# (one line each; `lintian --info` on the package explains them), and last the package's path.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-$top/build/deb}" && cd "${1:-$top/build/deb}" && pwd)
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

echo "make deb: copying the sources to $out/src"
rm -rf "$out/src" "$out"/kestrova_* "$out"/kestrova-dbgsym_*
mkdir -p "$out/src"
# Every file of the sources, without the build folders (this one among them) and git's own.
shopt -s nullglob
for part in "$top"/* "$top"/.[!.]*; do
  case "$(basename "$part")" in build* | .git) continue ;; esac
  [ "$part" -ef "$out" ] || cp -a "$part" "$out/src/"
done

# The package's version is the project's (CMakeLists.txt), the changelog following it.
bash "$top/tools/deb_changelog.sh" "$out/src"

# Rebuilds reuse the compiler cache (debhelper gives the build a home of its own).
if command -v ccache >/dev/null 2>&1; then
  CCACHE_DIR=$(ccache -k cache_dir 2>/dev/null || echo "${HOME:-/root}/.cache/ccache")
  export CCACHE_DIR CCACHE_BASEDIR="$out/src"
fi

echo "make deb: building the package with dpkg-buildpackage (about a minute; its log: $out/build.log)"
(cd "$out/src" && DEB_BUILD_OPTIONS="parallel=$jobs nocheck" \
  dpkg-buildpackage -us -uc -b >"$out/build.log" 2>&1) || {
  tail -n 40 "$out/build.log" >&2
  echo "make deb: dpkg-buildpackage failed; the whole log is $out/build.log" >&2
  exit 1
}

deb=$(ls "$out"/kestrova_*.deb)
if command -v lintian >/dev/null 2>&1; then
  # lintian leaves its ELF caches (mldbm-elf-*) in TMPDIR: one of its own, removed after it.
  lintian_tmp=$(mktemp -d "${TMPDIR:-/tmp}/kestrova-lintian.XXXXXX")
  echo "make deb: checking $(basename "$deb") with lintian"
  # Its findings on standard output; its notes (such as on running as root) are shown only when
  # lintian itself failed (status 2 and up: 1 is findings of errors).
  lintian_status=0
  TMPDIR=$lintian_tmp lintian "$deb" >"$out/lintian.txt" 2>"$out/lintian.err" || lintian_status=$?
  rm -rf "$lintian_tmp"
  if [ "$lintian_status" -ge 2 ]; then cat "$out/lintian.err" >&2; fi
  if [ -s "$out/lintian.txt" ]; then
    echo "make deb: lintian's findings (lintian --info $deb explains each):"
    sed 's/^/    /' "$out/lintian.txt"
  else
    echo "make deb: lintian found nothing to say"
  fi
fi
echo "$deb"
