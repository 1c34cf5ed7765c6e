#!/usr/bin/env python3
"""Second search of an unchanged tree, with the checksum cache: warm and cold page cache.

Usage: bench/rescan.py [--cli PATH] [--work DIR] [--runs N] [--files N] [--cold]

Builds (once) a tree of N files (default 1,000,000) of 1 B to 8 KiB in folders of 20 (about 50,000
folders), a fifth of them copies of another file, under WORK/million. Then, with a cache of its own
under WORK/cache:
  - warm: best of RUNS for a search without the cache (--no-cache), a first search (empty cache)
    and a second search (full cache);
  - --cold (root only): the page cache is dropped before the second search, which must open no
    file of the tree; what it read from the disk is given from its rusage (blocks in).
Bytes read through read calls (/proc/PID/io rchar: the files' contents and the cache's pages) are
given for every search.
Prints a Markdown table. The figures depend on the machine's load, printed beside them.
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def make_tree(top, count):
    rng = random.Random(12)
    kept = []
    for i in range(count):
        folder = os.path.join(top, "d%02d" % (i // 20000), "e%05d" % (i // 20))
        if i % 20 == 0:
            os.makedirs(folder, exist_ok=True)
        if kept and rng.random() < 0.2:
            data = rng.choice(kept)
        else:
            data = rng.randbytes(rng.randint(1, 8192))
            if len(kept) < 5000:
                kept.append(data)
            else:
                kept[rng.randrange(5000)] = data
        with open(os.path.join(folder, "f%07d" % i), "wb") as f:
            f.write(data)


def ensure_tree(work, count):
    top = os.path.join(work, "million" if count == 1_000_000 else "tree%d" % count)
    done = top + ".done"
    if not os.path.exists(done):
        shutil.rmtree(top, ignore_errors=True)
        print("building %s (%d files)..." % (top, count), file=sys.stderr)
        make_tree(top, count)
        open(done, "w").close()
    return top


def read_chars(pid):
    """Bytes the finished (not yet reaped) process read through read calls, its cache's included."""
    try:
        with open("/proc/%d/io" % pid) as f:
            for line in f:
                if line.startswith("rchar:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return -1


def run_with_usage(cmd, env):
    """Wall time, peak memory (KiB), blocks read from the disk (512 B units), bytes read."""
    start = time.monotonic()
    pid = os.fork()
    if pid == 0:
        fd = os.open(os.devnull, os.O_WRONLY)
        os.dup2(fd, 1)
        os.execve(cmd[0], cmd, env)
    os.waitid(os.P_PID, pid, os.WEXITED | os.WNOWAIT)
    elapsed = time.monotonic() - start
    chars = read_chars(pid)
    _, status, usage = os.wait4(pid, 0)
    if status != 0:
        sys.exit("failed: " + " ".join(cmd))
    return elapsed, usage.ru_maxrss, usage.ru_inblock, chars


def drop_caches():
    os.sync()
    with open("/proc/sys/vm/drop_caches", "w") as f:
        f.write("3\n")


def opened_files(cli, top, env):
    """Files of the tree the search opens (folders left out), by strace."""
    log = os.path.join(env["XDG_CACHE_HOME"], "strace.log")
    subprocess.run(["strace", "-f", "-qq", "-e", "trace=openat", "-o", log, cli, "search", "--no-profile", top],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=dict(env, ASAN_OPTIONS="detect_leaks=0"),
                   check=True)
    count = 0
    with open(log) as f:
        for line in f:
            if top in line and "O_DIRECTORY" not in line:
                count += 1
    return count


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", default=os.path.join(ROOT, "build", "bench", "src", "gemmary-cli"))
    parser.add_argument("--work", default=os.path.join(HERE, "out"))
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--files", type=int, default=1_000_000)
    parser.add_argument("--cold", action="store_true")
    args = parser.parse_args()

    os.makedirs(args.work, exist_ok=True)
    top = ensure_tree(args.work, args.files)
    cache_home = os.path.join(args.work, "cache")
    env = dict(os.environ, XDG_CACHE_HOME=cache_home, LC_ALL="C.UTF-8")
    # Files changed in the last seconds are not kept; a fresh tree waits for them.
    time.sleep(6)

    def search(*extra):
        return [args.cli, "search", "--no-profile", *extra, top]

    rows = []
    load = os.getloadavg()[0]
    best = lambda results: min(results, key=lambda r: r[0])
    rows.append(("no cache", best([run_with_usage(search("--no-cache"), env) for _ in range(args.runs)])))
    firsts = []
    for _ in range(args.runs):
        shutil.rmtree(cache_home, ignore_errors=True)
        firsts.append(run_with_usage(search(), env))
    rows.append(("first (empty cache)", best(firsts)))
    rows.append(("second (full cache)", best([run_with_usage(search(), env) for _ in range(args.runs)])))
    if args.cold:
        if os.geteuid() != 0:
            sys.exit("--cold needs root (drop_caches)")
        colds = []
        for _ in range(args.runs):
            drop_caches()
            colds.append(run_with_usage(search(), env))
        rows.append(("second, cold page cache", best(colds)))
        drop_caches()
        rows.append(("no cache, cold page cache", run_with_usage(search("--no-cache"), env)))

    cache_file = os.path.join(cache_home, "gemmary", "checksums.sqlite")
    print("tree: %d files; cache file %.0f MB; load average %.1f at the start, %.1f at the end; %d processors"
          % (args.files, os.path.getsize(cache_file) / 1e6, load, os.getloadavg()[0], os.cpu_count()))
    print()
    print("| search | wall s (best of %d) | x first | peak MB | read MB (all reads) | read from disk MB |" % args.runs)
    print("|---|---|---|---|---|---|")
    first = rows[1][1][0]
    for name, (wall, rss, blocks, chars) in rows:
        print("| %s | %.2f | %.2f | %.0f | %.1f | %.1f |"
              % (name, wall, wall / first, rss / 1024, chars / 1e6, blocks * 512 / 1e6))
    if shutil.which("strace"):
        print()
        print("files of the tree opened by a second search: %d" % opened_files(args.cli, top, env))


if __name__ == "__main__":
    main()
