#!/usr/bin/env python3
"""Peak memory of a search whose saved File Mask is a very long mask list.

Usage: bench/mask_memory.py [--cli PATH] [--baseline PATH] [--entries N] [--threads T,...]

Writes a profile whose "File Mask" holds N entries (default 1,000,000, about 14 MB: plain names,
"*.ext" masks, folder masks and exclusions in turn) into a temporary home, and runs
`gemmary-cli list` with it on a small tree of 40 folders, on each thread count of --threads. The
same runs with the mask "*.*" give the program's own memory, so that the last column is what the
mask list costs per entry. --baseline names another gemmary-cli (an older build) to run beside it.
Prints a Markdown table.
"""
import argparse
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def entry(i):
    kind = i % 4
    if kind == 0:
        return "photo%07d.jpg" % i
    if kind == 1:
        return "*.x%06d" % i
    if kind == 2:
        return "d%05d/*.txt" % (i // 4)
    return "~tmp%06d?.log" % i


def write_profile(home, mask, tree):
    folder = os.path.join(home, "config", "Brellow Software Inc.")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "Gemmary.conf"), "w") as f:
        # Quoted: unquoted, the INI format would end the value at the first ";".
        f.write("[Settings]\nDrives=%s\nFile%%20Mask=\"%s\"\n" % (tree, mask))


def peak_kib(cmd, home):
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_CACHE_HOME=os.path.join(home, "cache"))
    pid = os.fork()
    if pid == 0:
        fd = os.open(os.devnull, os.O_WRONLY)
        os.dup2(fd, 1)
        os.dup2(fd, 2)
        os.execvpe(cmd[0], cmd, env)
    _, status, usage = os.wait4(pid, 0)
    if status != 0:
        sys.exit("failed: " + " ".join(cmd))
    return usage.ru_maxrss


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cli", default=os.path.join(ROOT, "build", "bench", "src", "gemmary-cli"))
    ap.add_argument("--baseline", default="")
    ap.add_argument("--entries", type=int, default=1_000_000)
    ap.add_argument("--threads", default="1,8")
    args = ap.parse_args()

    with tempfile.TemporaryDirectory(prefix="gemmary-mask-") as work:
        tree = os.path.join(work, "tree")
        for d in range(40):
            sub = os.path.join(tree, "d%05d" % d)
            os.makedirs(sub)
            for f in range(5):
                with open(os.path.join(sub, "f%d.txt" % f), "w") as out:
                    out.write("x")
        home = os.path.join(work, "home")
        mask = ";".join(entry(i) for i in range(args.entries))
        clis = [("this build", args.cli)] + ([("baseline", args.baseline)] if args.baseline else [])
        print("| build | threads | profile | peak with \"*.*\" | peak with the list | per entry |")
        print("|---|---|---|---|---|---|")
        for name, cli in clis:
            for threads in [int(t) for t in args.threads.split(",")]:
                cmd = [cli, "list", "--threads", str(threads)]
                write_profile(home, "*.*", tree)
                base = peak_kib(cmd, home)
                write_profile(home, mask, tree)
                size = os.path.getsize(os.path.join(home, "config", "Brellow Software Inc.", "Gemmary.conf"))
                peak = peak_kib(cmd, home)
                print("| %s | %d | %.1f MB | %.0f MiB | %.0f MiB | %.0f B |" % (
                    name, threads, size / 1e6, base / 1024, peak / 1024, (peak - base) * 1024 / args.entries))


if __name__ == "__main__":
    main()
