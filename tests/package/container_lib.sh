# Sourced by the scripts that boot the package test's Debian root under a real systemd
# (systemd-nspawn -b on a throwaway overlay, its own network with loopback only). The script
# sourcing it sets ROOT (the root folder) and WORK (its scratch folder, which gets nspawn.log)
# and defines `cannot MESSAGE`, which ends it.
NSPAWN=
PID1=
CONTAINER_STATE=

# container_boot MACHINE SHARE: boots ROOT as MACHINE with the folder SHARE read-only at
# /mnt/share, then waits until its systemd has booted; CONTAINER_STATE is then what
# `systemctl is-system-running` said ("running" or "degraded" when all went well).
container_boot() {
  systemd-nspawn -b -D "$ROOT" --volatile=overlay --private-network --register=no --keep-unit \
    --system-call-filter=bpf --console=passive --machine="$1" \
    --bind-ro="$2:/mnt/share" </dev/null >"$WORK/nspawn.log" 2>&1 &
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
}
