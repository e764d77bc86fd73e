#!/usr/bin/env bash
# `make install`: installs what the build tree holds (cmake --install), first building as the
# tree's owner only what is missing, so that root installing a user's build leaves nothing in it
# that the user cannot replace. Usage: tools/install.sh BUILD PREFIX [CMAKE-ARGUMENT...]
set -euo pipefail

build=${1:?usage: tools/install.sh BUILD PREFIX [CMAKE-ARGUMENT...]}
prefix=${2:?usage: tools/install.sh BUILD PREFIX [CMAKE-ARGUMENT...]}
shift 2

if [ ! -f "$build/CMakeCache.txt" ]; then
  cat >&2 <<MESSAGE
make install: nothing is built in $build/ yet. Build it first as yourself:
    make build-programs    (or make run)
then install it (as root: su -c 'make install').
MESSAGE
  exit 1
fi

# The build tree's owner does every step that writes into it.
owner=$(stat -c %u "$build")
as_owner=()
if [ "$(id -u)" -eq 0 ] && [ "$owner" -ne 0 ]; then
  home=$(getent passwd "$owner" | cut -d: -f6 || true)
  as_owner=(env "HOME=${home:-/nonexistent}" setpriv --reuid="$owner"
    --regid="$(stat -c %g "$build")" --clear-groups --)
fi

# Another prefix than the tree's is built in first: the programs carry their installed paths.
built_prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
if [ "$built_prefix" != "$prefix" ]; then
  "${as_owner[@]}" cmake -S "$(dirname "$0")/.." -B "$build" "$@" -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
fi

# What cmake --install takes: the two programs, and kestrova-web where this tree builds it.
targets=(kestrova kestrova-mkdb)
known_targets=$("${as_owner[@]}" cmake --build "$build" --target help)
if grep -qx '\.\.\. kestrova-web' <<<"$known_targets"; then
  targets+=(kestrova-web)
fi
"${as_owner[@]}" cmake --build "$build" -j "${JOBS:-2}" --target "${targets[@]}" |
  { grep -v '^\[ *[0-9]*%\] Built target' || true; }

# cmake --install writes its list of installed files into the tree: the owner's file as well.
"${as_owner[@]}" rm -f "$build/install_manifest.txt"
cmake --install "$build"
if [ ${#as_owner[@]} -gt 0 ] && [ -e "$build/install_manifest.txt" ]; then
  chown --no-dereference "$owner:$(stat -c %g "$build")" "$build/install_manifest.txt"
fi
