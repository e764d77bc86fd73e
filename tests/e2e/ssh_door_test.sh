#!/usr/bin/env bash
# Callers over SSH, as the manual sets it up: the test's own Debian sshd on a loopback port
# (its own host key and a user key made here, started and stopped by the test), with the
# manual's Match block whose ForceCommand puts the login straight into the door; Debian's ssh
# client logs in with -tt from a tmux pane, the caller's character set is found by asking the
# terminal, and the caller reaches the database menu at security level 0 and leaves.
source "$(dirname "$0")/lib.sh"

SSHD=$(command -v sshd || echo /usr/sbin/sshd)
LOGIN=$(id -un)
make_acceptance_databases "$WORK/db"
ssh-keygen -q -t ed25519 -N '' -C kestrova-test-host -f "$WORK/host_key"
ssh-keygen -q -t ed25519 -N '' -C kestrova-test-caller -f "$WORK/caller_key"
cp "$WORK/caller_key.pub" "$WORK/authorized_keys"
PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
echo "[127.0.0.1]:$PORT $(cut -d' ' -f1-2 "$WORK/host_key.pub")" >"$WORK/known_hosts"

# The Match block as the manual gives it, for the account this test runs as.
cat >"$WORK/sshd_config" <<CONFIG
ListenAddress 127.0.0.1
Port $PORT
HostKey $WORK/host_key
PidFile $WORK/sshd.pid
AuthorizedKeysFile $WORK/authorized_keys
StrictModes no
UsePAM no
PasswordAuthentication no
KbdInteractiveAuthentication no
PubkeyAuthentication yes
PermitRootLogin prohibit-password

Match User $LOGIN
    ForceCommand $KESTROVA --online --charset auto --dir $WORK/db
    PermitTTY yes
    AllowTcpForwarding no
    AllowAgentForwarding no
    AllowStreamLocalForwarding no
    X11Forwarding no
    PermitTunnel no
CONFIG

# As root, sshd wants its privilege-separation directory; made here if missing, then removed.
MADE_RUN_DIR=""
if [ "$(id -u)" -eq 0 ] && [ ! -d /run/sshd ]; then mkdir -m 0755 /run/sshd && MADE_RUN_DIR=/run/sshd; fi
"$SSHD" -D -e -f "$WORK/sshd_config" 2>"$WORK/sshd.log" &
SSHD_PID=$!
stop_sshd() {
  kill "$SSHD_PID" 2>/dev/null || true
  wait "$SSHD_PID" 2>/dev/null || true
  [ -n "$MADE_RUN_DIR" ] && rmdir "$MADE_RUN_DIR" 2>/dev/null
  cleanup
}
trap stop_sshd EXIT
for _ in $(seq 1 100); do grep -q "Server listening on 127.0.0.1 port $PORT" "$WORK/sshd.log" && break; sleep 0.1; done
if grep -q "Server listening on 127.0.0.1 port $PORT" "$WORK/sshd.log"; then
  pass "sshd listens on 127.0.0.1:$PORT"
else
  cat "$WORK/sshd.log"
  fail "sshd did not start"
  finish
fi

start_shell "$WORK"
type_line "clear; ssh -tt -F /dev/null -p $PORT -i $WORK/caller_key -o IdentitiesOnly=yes -o BatchMode=yes -o UserKnownHostsFile=$WORK/known_hosts -o StrictHostKeyChecking=yes $LOGIN@127.0.0.1; echo ssh-ended-\$?"
snap_when "Do you have a color monitor"
expect_row 12 "                   Do you have a color monitor Y or N"
snap_when "Kestrova Version 2.11" Y
expect_row 1 "                             Kestrova Version 2.11"
snap_when "Security Level, Time Limits" x
expect_row 3 " User Name      -"
expect_row 5 " Security Level -  0"
expect_row 10 "      RBBS-PC reports you do not have access to property addresses."
snap_when "Description Of Database" x
expect_rows 1 <<'ROWS'
┌─────────────────────────────────────────────────────────────────────────────┐
│Database     Homes  Date      Description Of Database              ##:##:##xm│
│------------ -----  --------  -----------------------------------------------│
ROWS
expect_row 20 "  Press <U>p <D>own to select database, ENTER to use, or Go <B>ack to the BBS"
expect_row 23 "                This database requested by Test Operator"
keys B
snap_when "ssh-ended-"
if grep -qx "ssh-ended-0" "$SNAP_TEXT"; then pass "the door ended and ssh with it (status 0)"; else fail "ssh did not end with status 0"; fi
if grep -q "Accepted publickey for $LOGIN from 127.0.0.1" "$WORK/sshd.log"; then pass "sshd let the caller in by the test's key"; else fail "no key login in the sshd log"; fi
finish
