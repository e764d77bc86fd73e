"""Callers of the no-room test. `door KESTROVA DIR LOG COMMAND...`: a telnet caller on a socket
pair to the door that COMMAND... (a user switch and a task limit) starts, answering the
character-set question as a UTF-8 terminal; prints the door's exit status and the text it showed.
`web PORT`: a WebSocket call to kestrova-web on 127.0.0.1:PORT; prints the close frame's code and
reason. `hold PORT N`: N calls held open at once, as many as are served."""

import base64
import os
import re
import socket
import struct
import subprocess
import sys

WAIT_SECONDS = 30


def door(kestrova, databases, log, command):
    ours, theirs = socket.socketpair()
    started = subprocess.Popen(
        command + [kestrova, "--telnet", "--dir", databases, "--log", log],
        stdin=theirs, stdout=theirs)
    theirs.close()
    ours.settimeout(WAIT_SECONDS)
    seen = b""
    while True:
        try:
            data = ours.recv(4096)
        except ConnectionResetError:
            break  # the door ended with the key unread
        if not data:
            break
        if b"\x1b[6n" in data:
            ours.sendall(b"\x1b[1;2R")
        seen += data
        if b"few minutes." in seen:
            try:
                ours.sendall(b" ")  # a key: the notice need not stay its while
            except OSError:
                pass  # the door has ended already
    print("exit status", started.wait(timeout=WAIT_SECONDS))
    text = re.sub(rb"\xff[\xfb-\xfe].|\x1b\[[0-9;?]*[A-Za-z]", b" ", seen)
    print(" ".join(text.decode("cp437").split()))


def hold(port, calls):
    """Makes `calls` calls one after another, each held open once its door speaks; prints how
    many were served, then what ended the first that was not."""
    held = []
    for _ in range(calls):
        sock, first = call(port)
        if first != "served":
            print(f"served {len(held)}, then: {first}")
            return
        held.append(sock)
    print(f"served {len(held)}")


def web(port):
    print(call(port)[1])


def call(port, host="127.0.0.1"):
    """A call's socket and how it began: "served" (the door asked its first question) or why it
    closed."""
    sock = socket.create_connection((host, port), timeout=WAIT_SECONDS)
    key = base64.b64encode(os.urandom(16)).decode()
    sock.sendall(
        f"GET /call HTTP/1.1\r\nHost: {host}:{port}\r\nOrigin: http://{host}:{port}\r\n"
        f"Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
        "Sec-WebSocket-Version: 13\r\n\r\n".encode())
    header = b""
    try:
        while b"\r\n\r\n" not in header:
            data = sock.recv(1)
            if not data:
                return sock, "no answer to the handshake"
            header += data
    except socket.timeout:
        return sock, "no answer to the handshake"
    return sock, next_frame(sock)


def next_frame(sock, wanted=b"color monitor"):
    """"served" once the door's output has said `wanted` (by default its first question: its
    thread is running then), or what the close frame says. The door's character-set question is
    answered as a UTF-8 terminal."""
    said = b""
    while True:
        stream = b""
        try:
            while len(stream) < 2 or len(stream) < frame_length(stream):
                data = sock.recv(1)
                if not data:
                    return "closed without a close frame"
                stream += data
        except socket.timeout:
            return "no frame"
        payload = stream[len(stream) - payload_length(stream):]
        if stream[0] & 0x0F == 8:
            code = struct.unpack("!H", payload[:2])[0] if len(payload) >= 2 else None
            return f"close {code} {payload[2:].decode()}"
        if b"\x1b[6n" in payload:
            send_frame(sock, b"\x1b[1;2R")
        said += payload
        if wanted in said:
            return "served"


def send_frame(sock, data):
    """A binary frame from the caller, masked as a client's must be."""
    mask = os.urandom(4)
    sock.sendall(bytes([0x82, 0x80 | len(data)]) + mask +
                 bytes(b ^ mask[i % 4] for i, b in enumerate(data)))


def payload_length(frame):
    length = frame[1] & 0x7F
    if length == 126:
        return struct.unpack("!H", frame[2:4])[0]
    if length == 127:
        return struct.unpack("!Q", frame[2:10])[0]
    return length


def frame_length(stream):
    """The whole frame's length (the server's frames are not masked), once its header is in."""
    length = stream[1] & 0x7F
    header = 2 + (2 if length == 126 else 8 if length == 127 else 0)
    if len(stream) < header:
        return header + 1
    return header + payload_length(stream)


if __name__ == "__main__":
    if sys.argv[1] == "door":
        door(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:])
    elif sys.argv[1] == "hold":
        hold(int(sys.argv[2]), int(sys.argv[3]))
    else:
        web(int(sys.argv[2]))
