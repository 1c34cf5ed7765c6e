#!/usr/bin/env python3
"""The walk alone, on one thread and on all, beside `find DIR -type f`; and, with --search, the whole
search (no checksum cache) on all processors and on two, beside jdupes and rdfind.

Usage: bench/walk.py [--cli PATH] [--baseline PATH] [--work DIR] [--runs N] [--files N] [--search]

The tree is rescan.py's: N files (default 1,000,000) of 1 B to 8 KiB in folders of 20 (about 50,000
folders), built once under WORK (default $XDG_CACHE_HOME/gemmary-bench) and reused. The page cache
is warmed by one run of each command first. `gemmary-cli list` walks and prints the paths: nothing
is read but the folders. --baseline names another gemmary-cli (an older build) to time beside it.
Prints a Markdown table: best wall time of RUNS, the largest peak memory, and bytes per file.
"""
import argparse
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
import rescan  # noqa: E402  (the tree generator)


def run_with_usage(cmd):
    """Wall time (s) and peak memory (KiB) of one run, its output thrown away."""
    start = time.monotonic()
    pid = os.fork()
    if pid == 0:
        fd = os.open(os.devnull, os.O_WRONLY)
        os.dup2(fd, 1)
        os.dup2(fd, 2)
        os.execvp(cmd[0], cmd)
    _, status, usage = os.wait4(pid, 0)
    elapsed = time.monotonic() - start
    if status != 0:
        sys.exit("failed: " + " ".join(cmd))
    return elapsed, usage.ru_maxrss


def best_of(cmd, runs):
    run_with_usage(cmd)  # warms the page cache
    results = [run_with_usage(cmd) for _ in range(runs)]
    return min(r[0] for r in results), max(r[1] for r in results)


def main():
    cache = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    ap = argparse.ArgumentParser()
    ap.add_argument("--cli", default=os.path.join(ROOT, "build", "bench", "src", "gemmary-cli"))
    ap.add_argument("--baseline", default="")
    ap.add_argument("--work", default=os.path.join(cache, "gemmary-bench"))
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--files", type=int, default=1_000_000)
    ap.add_argument("--search", action="store_true")
    args = ap.parse_args()

    os.makedirs(args.work, exist_ok=True)
    top = rescan.ensure_tree(args.work, args.files)
    cli = os.path.abspath(args.cli)

    rows = []
    if args.baseline:
        rows.append(("baseline list", [os.path.abspath(args.baseline), "list", "--no-profile", top]))
    rows.append(("list, 1 thread", [cli, "list", "--no-profile", "--threads", "1", top]))
    rows.append(("list, all threads", [cli, "list", "--no-profile", top]))
    rows.append(("find -type f", ["find", top, "-type", "f"]))
    if args.search:
        two = ["taskset", "-c", "0,1"]
        search = [cli, "search", "--no-profile", "--no-cache", "--format", "csv", top]
        if args.baseline:
            baseline = [os.path.abspath(args.baseline)] + search[1:]
            rows.append(("baseline search, all processors", baseline))
            rows.append(("baseline search, 2 processors", two + baseline))
        rows.append(("search, all processors", search))
        rows.append(("search, 2 processors", two + search))
        for tool in (["jdupes", "-r", "-q", top], ["rdfind", "-makeresultsfile", "false", top]):
            if shutil.which(tool[0]):
                rows.append((tool[0] + ", all processors", tool))
                rows.append((tool[0] + ", 2 processors", two + tool))

    load = os.getloadavg()[0]
    measured = [(name, best_of(cmd, args.runs)) for name, cmd in rows]
    print("tree: %d files; load average %.1f at the start, %.1f at the end; %d processors"
          % (args.files, load, os.getloadavg()[0], os.cpu_count()))
    print()
    print("| run | wall s (best of %d) | peak MB | bytes per file |" % args.runs)
    print("|---|---|---|---|")
    for name, (wall, kib) in measured:
        print("| %s | %.2f | %.0f | %.0f |" % (name, wall, kib / 1024, kib * 1024 / args.files))


if __name__ == "__main__":
    main()
