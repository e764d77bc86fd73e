#!/usr/bin/env bash
# The telnet units under a real systemd, booted in a container (systemd-nspawn over this
# machine's /usr, everything else fresh): a caller on kestrova-telnet.socket who stays on the
# line past the service's RuntimeMaxSec (shortened by a drop-in) is ended by systemd, and the
# instance then leaves no failed unit behind; the call log and systemd's reason are in the
# journal.
source "$(dirname "$0")/lib.sh"

UNIT_DIR=$(dirname "$KESTROVA")/systemd
# Skipped (status 77) for a user who is not root; as root without systemd-nspawn, a failure.
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: booting a container with systemd-nspawn needs root"
  exit 77
fi
if ! command -v systemd-nspawn >/dev/null; then
  fail "needs systemd-nspawn (systemd-container) to boot a container"
  finish
fi

# The units as built, with the program's path pointed at this build inside the container.
mkdir -p "$WORK/units" "$WORK/out" "$WORK/databases"
"$SAMPLES" samples "$WORK/databases" >/dev/null
sed 's|^ExecStart=[^ ]*/kestrova |ExecStart=/opt/kestrova/kestrova |' \
  "$UNIT_DIR/kestrova-telnet@.service" >"$WORK/units/kestrova-telnet@.service"
cp "$UNIT_DIR/kestrova-telnet.socket" "$WORK/units/"
printf '[Service]\nRuntimeMaxSec=5s\n' >"$WORK/units/runtime.conf"

# A caller that answers the character-set question as a UTF-8 terminal, waits for the colour
# question and then types nothing until the line closes.
cat >"$WORK/caller.py" <<'PYTHON'
import socket, time
sock = socket.create_connection(("127.0.0.1", 23), timeout=30)
seen, start = b"", time.monotonic()
while b"color monitor" not in seen and time.monotonic() - start < 20:
    data = sock.recv(4096)
    if not data:
        break
    if b"\x1b[6n" in data:
        sock.sendall(b"\x1b[1;2R")
    seen += data
print("the colour question" if b"color monitor" in seen else "no colour question")
while sock.recv(4096):
    pass
print("the line closed")
PYTHON

# What runs in the container once it has booted; its findings go to /run/host-out.
cat >"$WORK/check.sh" <<'SH'
#!/bin/sh
out=/run/host-out
useradd --system --user-group --no-create-home --home-dir /var/lib/kestrova kestrova
systemctl start kestrova-telnet.socket
python3 /opt/check/caller.py >"$out/caller" 2>&1
for _ in $(seq 1 100); do
  [ -z "$(systemctl list-units --all --no-legend --plain 'kestrova-telnet@*.service')" ] && break
  sleep 0.1
done
systemctl list-units --all --no-legend --plain 'kestrova-telnet@*.service' >"$out/instances"
systemctl list-units --failed --all --no-legend --plain 'kestrova-telnet@*' >"$out/failed"
journalctl --no-pager -o cat -u 'kestrova-telnet@*' >"$out/journal"
echo done >"$out/finished"
systemctl poweroff
SH
chmod +x "$WORK/check.sh"
printf '[Unit]\nAfter=multi-user.target\n[Service]\nType=oneshot\nExecStart=/opt/check/check.sh\n' \
  >"$WORK/units/kestrova-check.service"

timeout 150 systemd-nspawn --quiet --volatile=yes --directory=/ --register=no --keep-unit \
  --machine="kestrova-unit-$$" --private-network \
  --bind-ro="$KESTROVA:/opt/kestrova/kestrova" \
  --bind-ro="$WORK/databases:/var/lib/kestrova" \
  --bind-ro="$WORK/check.sh:/opt/check/check.sh" --bind-ro="$WORK/caller.py:/opt/check/caller.py" \
  --bind="$WORK/out:/run/host-out" \
  --bind-ro="$WORK/units/kestrova-telnet@.service:/etc/systemd/system/kestrova-telnet@.service" \
  --bind-ro="$WORK/units/runtime.conf:/etc/systemd/system/kestrova-telnet@.service.d/runtime.conf" \
  --bind-ro="$WORK/units/kestrova-telnet.socket:/etc/systemd/system/kestrova-telnet.socket" \
  --bind-ro="$WORK/units/kestrova-check.service:/etc/systemd/system/kestrova-check.service" \
  --boot systemd.firstboot=off systemd.wants=kestrova-check.service \
  </dev/null >"$WORK/boot.log" 2>&1 || true

if [ -f "$WORK/out/finished" ]; then pass "the container booted and ran the check"; else
  fail "the check did not finish"
  tail -n 30 "$WORK/boot.log"
  finish
fi
expect_file() {
  if [ "$(cat "$WORK/out/$1")" = "$2" ]; then pass "$3"; else fail "$3: [$(cat "$WORK/out/$1")]"; fi
}
expect_file caller "the colour question
the line closed" "the caller reached the door and systemd ended the call"
expect_file instances "" "no instance left behind"
expect_file failed "" "no failed instance"
if grep -q "reached runtime time limit" "$WORK/out/journal"; then pass "ended by RuntimeMaxSec"; else fail "not ended by the time limit: $(cat "$WORK/out/journal")"; fi
if grep -q 'node 1: start, caller "", level 0, minutes left 0' "$WORK/out/journal"; then
  pass "the call log in the journal"
else
  fail "no call log in the journal"
fi
finish
