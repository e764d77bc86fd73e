#!/usr/bin/env python3
"""Two commands timed in turn (A B A B ...), each run's CPU time (user + system, from the
kernel's accounting of the finished process) and wall time; prints each one's median and the
median of the ratios A/B pair by pair, so that the comparison holds while the machine's load
drifts.

  bench/pair_commands.py --runs 30 --label "kestrova-mkdb --version" \\
      -- build/kestrova-mkdb --version -- ../old/build/kestrova-mkdb --version
"""
import argparse, os, statistics, subprocess, sys, time


def one_run(command, cwd):
    started = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=cwd)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - started
    return usage.ru_utime + usage.ru_stime, wall, usage.ru_maxrss, status


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--runs", type=int, default=30)
    ap.add_argument("--warmup", type=int, default=2)
    ap.add_argument("--label", default="command")
    ap.add_argument("--cwd", default=None)
    ap.add_argument("commands", nargs=argparse.REMAINDER, help="-- A ... -- B ...")
    args = ap.parse_args()
    words = args.commands
    if words[:1] == ["--"]:
        words = words[1:]
    if "--" not in words:
        ap.error("two commands, each after --")
    split = words.index("--")
    a, b = words[:split], words[split + 1:]
    for _ in range(args.warmup):
        one_run(a, args.cwd)
        one_run(b, args.cwd)
    runs = {"A": [], "B": []}
    for _ in range(args.runs):
        runs["A"].append(one_run(a, args.cwd))
        runs["B"].append(one_run(b, args.cwd))
    for name, command in (("A", a), ("B", b)):
        cpu = statistics.median(r[0] for r in runs[name]) * 1000
        wall = statistics.median(r[1] for r in runs[name]) * 1000
        print(f"{name} {' '.join(command)}: CPU {cpu:.2f} ms, wall {wall:.2f} ms (medians)")
    cpu_ratio = statistics.median(ra[0] / rb[0] for ra, rb in zip(runs["A"], runs["B"]) if rb[0] > 0)
    wall_ratio = statistics.median(ra[1] / rb[1] for ra, rb in zip(runs["A"], runs["B"]))
    print(f"{args.label}: A/B CPU {cpu_ratio:.2f}, wall {wall_ratio:.2f} (median of {args.runs} pairs, "
          f"load average {open('/proc/loadavg').read().split()[0]})")


if __name__ == "__main__":
    sys.exit(main())
