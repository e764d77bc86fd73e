#!/usr/bin/env python3
"""The time the character-set question adds to the start of a call: from start to the colour
question on-line, with --cp437 (nothing asked), with the question answered at once as a UTF-8
terminal would, and with no answer (the 500 ms bound). The caller is a socket pair.
Usage: bench/measure_charset.py build/kestrova build/kestrova-mkdb"""
import os, select, socket, statistics, subprocess, sys, tempfile, time

program, mkdb = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
directory = tempfile.mkdtemp()
subprocess.run([mkdb, "samples", directory], check=True, stdout=subprocess.DEVNULL)
RUNS = 20

def one(arguments, answer):
    ours, theirs = socket.socketpair()
    start = time.perf_counter()
    p = subprocess.Popen([program, "--online", "--door-file", "/nonexistent/DORINFO1.DEF"] + arguments,
                         stdin=theirs, stdout=theirs, stderr=subprocess.DEVNULL, cwd=directory)
    theirs.close()
    seen = b""
    while b"Do you have a color monitor" not in seen:
        select.select([ours], [], [], 5)
        data = ours.recv(65536)
        if not data:
            break
        seen += data
        if answer and b"\x1b[6n" in data:
            ours.sendall(answer)
    elapsed = (time.perf_counter() - start) * 1000
    ours.close()
    p.wait()
    return elapsed

for name, arguments, answer in (("--cp437, nothing asked", ["--cp437"], None),
                                ("auto, answered at once (UTF-8)", [], b"\x1b[1;2R"),
                                ("auto, answered at once (code page 437)", [], b"\x1b[1;3R"),
                                ("auto, never answered", [], None)):
    times = sorted(one(arguments, answer) for _ in range(RUNS))
    print(f"{name}: start to the colour question median {statistics.median(times):.1f} ms "
          f"(best {times[0]:.1f}, worst {times[-1]:.1f}) over {RUNS} runs")
