"""A caller of the dead-line test: connects to HOST PORT (by telnet, or with `web` before them
by a WebSocket call to kestrova-web), answers the character-set question as a UTF-8 terminal,
says Y to colour and goes on to the database menu (where the clock ticks), prints "at the
menu", then stays on the line without a word until it is killed."""

import socket
import sys
import time

import no_room_caller

WAIT_SECONDS = 30


def read_until(sock, seen, wanted):
    """Reads (answering cursor reports) until `wanted` is in what came; all that came."""
    deadline = time.monotonic() + WAIT_SECONDS
    while wanted not in seen and time.monotonic() < deadline:
        sock.settimeout(max(deadline - time.monotonic(), 0.1))
        try:
            data = sock.recv(4096)
        except socket.timeout:
            break
        if not data:
            break
        if b"\x1b[6n" in data:
            sock.sendall(b"\x1b[1;2R")
        seen += data
    return seen


def web_call(host, port):
    sock, began = no_room_caller.call(port, host)
    if began != "served":
        print(f"no colour question: {began}", flush=True)
        return
    for key in (b"Y", b"x"):
        no_room_caller.send_frame(sock, key)
        no_room_caller.next_frame(sock, b"\x1b[")  # the door's answer, whatever it is
    no_room_caller.send_frame(sock, b"x")
    at_menu = no_room_caller.next_frame(sock, b".HMS") == "served"
    print("at the menu" if at_menu else "no database menu", flush=True)
    while True:
        time.sleep(3600)


def main():
    if sys.argv[1] == "web":
        return web_call(sys.argv[2], int(sys.argv[3]))
    host, port = sys.argv[1], int(sys.argv[2])
    sock = socket.create_connection((host, port), timeout=WAIT_SECONDS)
    seen = read_until(sock, b"", b"color monitor")
    if b"color monitor" not in seen:
        print("no colour question", flush=True)
        return
    # Y for colour, then past the two opening screens to the database menu.
    for key in (b"Y", b"x", b"x"):
        sock.sendall(key)
        seen = read_until(sock, b"", b"\x1b[")
    seen = read_until(sock, seen, b".HMS")
    print("at the menu" if b".HMS" in seen else "no database menu", flush=True)
    while True:
        time.sleep(3600)


main()
