# Sourced by the scripts that boot the package test's Debian root under a real systemd
# (systemd-nspawn -b on a throwaway overlay, its own network with loopback only). The script
# sourcing it sets ROOT (the root folder) and WORK (its scratch folder, which gets nspawn.log)
# and defines `cannot MESSAGE`, which ends it.
NSPAWN=
PID1=
CONTAINER_STATE=
CGROUPS=()

# own_cgroups MACHINE: on a host whose cgroups no systemd manages (cgroup v1 under another PID 1,
# as in a bare virtual machine), nspawn puts every container's systemd in the same cgroups
# (/payload), where one container's units remove the cgroups of another's units of the same
# name and its socket then accepts no more calls. Each container gets cgroups of its own in
# every hierarchy (CGROUPS), made here and removed by container_stop.
own_cgroups() {
  local hierarchy dir
  [ "$(cat /proc/1/comm 2>/dev/null)" != systemd ] || return 0
  [ "$(stat -fc %T /sys/fs/cgroup 2>/dev/null)" = tmpfs ] || return 0
  for hierarchy in /sys/fs/cgroup/*; do
    [ -f "$hierarchy/cgroup.procs" ] && [ ! -L "$hierarchy" ] || continue
    dir=$hierarchy/$1
    mkdir "$dir" 2>/dev/null || continue
    if [ -f "$dir/cpuset.cpus" ]; then
      cat "$hierarchy/cpuset.cpus" >"$dir/cpuset.cpus"
      cat "$hierarchy/cpuset.mems" >"$dir/cpuset.mems"
    fi
    CGROUPS+=("$dir")
  done
}

# container_boot MACHINE SHARE: boots ROOT as MACHINE with the folder SHARE read-only at
# /mnt/share, then waits until its systemd has booted; CONTAINER_STATE is then what
# `systemctl is-system-running` said ("running" or "degraded" when all went well).
container_boot() {
  own_cgroups "$1"
  (
    for dir in "${CGROUPS[@]}"; do echo "$BASHPID" >"$dir/cgroup.procs"; done
    exec systemd-nspawn -b -D "$ROOT" --volatile=overlay --private-network --register=no \
      --keep-unit --system-call-filter=bpf --console=passive --machine="$1" \
      --bind-ro="$2:/mnt/share" </dev/null >"$WORK/nspawn.log" 2>&1
  ) &
  NSPAWN=$!
  for _ in $(seq 300); do
    PID1=$(pgrep -P "$NSPAWN" -x systemd || true)
    [ -n "$PID1" ] && break
    kill -0 "$NSPAWN" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$PID1" ] || { tail -n 20 "$WORK/nspawn.log" >&2; cannot "systemd-nspawn did not boot $ROOT"; }
  # Until systemd has its control socket, then until it has booted; "offline" until systemd
  # has made /run/systemd/system, early in its boot.
  for _ in $(seq 300); do
    CONTAINER_STATE=$(inside systemctl is-system-running --wait 2>&1 || true)
    [[ "$CONTAINER_STATE" == *"Failed to connect"* || "$CONTAINER_STATE" == offline ]] || break
    sleep 0.1
  done
}

# inside COMMAND...: run in the container, with a plain environment.
inside() {
  nsenter -t "$PID1" -a env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 HOME=/root "$@"
}

# container_stop: asks the container to stop, waits up to 30 s, then kills it; a container
# killed while it was still booting can leave its systemd behind, so that goes too.
container_stop() {
  if [ -n "$NSPAWN" ] && kill -0 "$NSPAWN" 2>/dev/null; then
    kill -TERM "$NSPAWN" 2>/dev/null || true
    for _ in $(seq 300); do kill -0 "$NSPAWN" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$NSPAWN" 2>/dev/null || true
    wait "$NSPAWN" 2>/dev/null || true
  fi
  if [ -n "$PID1" ] && kill -0 "$PID1" 2>/dev/null; then
    kill -KILL "$PID1" 2>/dev/null || true
  fi
  # The container's cgroups, deepest first, once its last processes are gone (a few seconds).
  local dir
  for dir in "${CGROUPS[@]}"; do
    for _ in $(seq 100); do
      find "$dir" -depth -type d -exec rmdir {} + 2>/dev/null
      [ -d "$dir" ] || break
      sleep 0.1
    done
  done
  CGROUPS=()
}
