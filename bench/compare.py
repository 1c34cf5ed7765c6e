#!/usr/bin/env python3
"""Times gemmary-cli search against jdupes, fdupes, rdfind and rmlint on generated trees.

Usage: bench/compare.py [--cli PATH] [--work DIR] [--cache DIR] [--runs N] [--taskset CPUS]
                        [--trees small,samesize,large,tiny,million,bigfiles] [--tools ...] [--cold]

Each tree is made once under --work (kept between runs); the two big ones, `million` (1,000,000
files of 1 B to 8 KiB in 50,000 folders, the tree of rescan.py) and `bigfiles` (200 files of 16 to
256 MiB, about 17 GiB), under --cache. Every tool runs once to warm the page cache, then --runs
times; the best wall time and the largest peak memory are reported, with gemmary's ratio to the
best other tool.

--cold drops the page cache before every run instead (as root; the table says when it could not).
The floors `cat1` and `cat8` (every file read by cat, with one reader and with eight) are tools
like the others; they are left out of the best peer and gemmary is measured against them apart.
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def make_small(top, rng):
    """100,000 small files in 1,000 folders, sizes from a narrow range (many equal sizes),
    a tenth of them copies of another file."""
    files = []
    for i in range(100_000):
        folder = os.path.join(top, "d%03d" % (i % 1000), "e%d" % (i % 7))
        path = os.path.join(folder, "f%06d.dat" % i)
        if files and rng.random() < 0.10:
            data = open(rng.choice(files), "rb").read()
        else:
            data = rng.randbytes(rng.randint(100, 4000))
        write(path, data)
        if len(files) < 5000:
            files.append(path)


def make_samesize(top, rng):
    """3,000 different files of the same size (256 KiB), plus 30 pairs of copies."""
    size = 256 * 1024
    for i in range(3000):
        write(os.path.join(top, "s%02d" % (i % 30), "f%05d.bin" % i), rng.randbytes(size))
    for i in range(30):
        data = rng.randbytes(size)
        write(os.path.join(top, "copies", "a%02d.bin" % i), data)
        write(os.path.join(top, "copies", "b%02d.bin" % i), data)


def make_large(top, rng):
    """About 2 GiB of large files (24 of 48 to 120 MiB), a third of them copied."""
    paths = []
    for i in range(24):
        size = rng.randint(48, 120) * 1024 * 1024
        path = os.path.join(top, "big", "f%02d.bin" % i)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            left = size
            while left:
                n = min(left, 8 << 20)
                f.write(os.urandom(n))
                left -= n
        paths.append(path)
    for i, path in enumerate(paths[::3]):
        dst = os.path.join(top, "copy", "c%02d.bin" % i)
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        shutil.copyfile(path, dst)


def make_tiny(top, rng):
    """200,000 different files of 5 bytes each: one bucket of equal sizes, no copies."""
    for i in range(200_000):
        write(os.path.join(top, "t%03d" % (i % 200), "f%06d" % i), i.to_bytes(5, "little"))


def make_million(top, rng):
    """1,000,000 files of 1 B to 8 KiB in folders of 20, a fifth of them copies (rescan.py's tree)."""
    sys.path.insert(0, HERE)
    import rescan  # noqa: E402
    rescan.make_tree(top, 1_000_000)


def write_random(path, size, tail=b""):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        left = size - len(tail)
        while left:
            n = min(left, 8 << 20)
            f.write(os.urandom(n))
            left -= n
        f.write(tail)


def make_bigfiles(top, rng):
    """200 files of 16 to 256 MiB (log-uniform, about 17 GiB): 160 different ones in 16 folders,
    30 copies of some of them, and 10 that have the size and all but the last bytes of another."""
    originals = []
    for i in range(160):
        size = int(16 * 16 ** rng.random()) * 1024 * 1024
        path = os.path.join(top, "o%02d" % (i % 16), "f%03d.bin" % i)
        write_random(path, size)
        originals.append(path)
    for i, path in enumerate(rng.sample(originals, 30)):
        dst = os.path.join(top, "copies", "c%02d.bin" % i)
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        shutil.copyfile(path, dst)
    for i, path in enumerate(rng.sample(originals, 10)):
        dst = os.path.join(top, "nearly", "n%02d.bin" % i)
        size = os.path.getsize(path)
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        with open(path, "rb") as src, open(dst, "wb") as out:
            left = size - 16
            while left:
                chunk = src.read(min(left, 8 << 20))
                out.write(chunk)
                left -= len(chunk)
            out.write(os.urandom(16))


TREES = {"small": make_small, "samesize": make_samesize, "large": make_large, "tiny": make_tiny,
         "million": make_million, "bigfiles": make_bigfiles}
# Made once in the cache folder and reused by every worktree: they take long to make.
CACHED_TREES = {"million", "bigfiles"}


def ensure_tree(work, name):
    top = os.path.join(work, name)
    done = top + ".done"
    if not os.path.exists(done):
        shutil.rmtree(top, ignore_errors=True)
        print("making tree %s ..." % name, file=sys.stderr, flush=True)
        TREES[name](top, random.Random(name))
        open(done, "w").close()
    return top


def tools(cli, scratch):
    """Each tool's command line: {dir} is the tree, {out} a file of its own in the scratch folder.
    No tool is given a path outside it: rmlint replaces the file it writes (run as root, it would
    replace /dev/null with a regular file)."""
    return {
        # From scratch, as the peers search: a cache kept between runs would measure the cache.
        "gemmary": [cli, "search", "--no-profile", "--no-cache", "--format", "csv", "{dir}"],
        "jdupes": ["jdupes", "-r", "-q", "{dir}"],
        "fdupes": ["fdupes", "-r", "-q", "{dir}"],
        "rdfind": ["rdfind", "-makeresultsfile", "false", "{dir}"],
        "rmlint": ["rmlint", "-T", "df", "-o", "fdupes:{out}", "{dir}"],
        # The read floors: every file read once by cat, by one reader and by eight.
        "cat1": ["sh", "-c", 'find "$1" -type f -print0 | xargs -0 cat >/dev/null', "sh", "{dir}"],
        "cat8": ["sh", "-c", 'find "$1" -type f -print0 | xargs -0 -P 8 -n "$2" cat >/dev/null', "sh", "{dir}",
                 "{batch}"],
    }


FLOORS = {"cat1", "cat8"}


def command(table, tool, top, scratch, files=0):
    """`files`, the tree's file count, sizes the eight readers' shares of the floor."""
    out = os.path.join(scratch, tool + ".out")
    batch = str(max(1, files // 64))
    return [a.replace("{dir}", top).replace("{out}", out).replace("{batch}", batch) for a in table[tool]]


def drop_caches():
    """Empties the page cache (root only). Returns why it could not, or None."""
    try:
        os.sync()
        with open("/proc/sys/vm/drop_caches", "w") as f:
            f.write("3\n")
        return None
    except OSError as e:
        return str(e)


def count_files(top):
    return sum(len(names) for _, _, names in os.walk(top))


def run_once(cmd, cwd, taskset):
    """Runs cmd in cwd (the scratch folder); what it prints goes to a temporary file there."""
    if taskset:
        cmd = ["taskset", "-c", taskset] + cmd
    with tempfile.NamedTemporaryFile("r") as stats, \
            tempfile.NamedTemporaryFile("w", dir=cwd, prefix="output-") as output:
        start = time.monotonic()
        proc = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", stats.name] + cmd, cwd=cwd,
                              stdout=output, stderr=subprocess.STDOUT)
        wall = time.monotonic() - start
        lines = [l for l in stats.read().split("\n") if l.strip()]
        rss_kib = int(lines[-1]) if lines and lines[-1].strip().isdigit() else 0
    return wall, rss_kib, proc.returncode


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cli", default=os.path.join(ROOT, "build", "bench", "src", "gemmary-cli"))
    ap.add_argument("--work", default=os.path.join(ROOT, "bench", "out"))
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--trees", default="small,samesize,large")
    ap.add_argument("--tools", default="gemmary,jdupes,fdupes,rdfind,rmlint")
    ap.add_argument("--taskset", default="")
    ap.add_argument("--cache", default=os.path.join("/var/tmp", "gemmary-bench"),
                    help="where the big trees (%s) are made once and kept" % ", ".join(sorted(CACHED_TREES)))
    ap.add_argument("--cold", action="store_true", help="drop the page cache before every run (root)")
    args = ap.parse_args()

    os.makedirs(args.work, exist_ok=True)
    scratch = tempfile.mkdtemp(prefix="gemmary-bench-")
    table = tools(os.path.abspath(args.cli), scratch)
    wanted = args.tools.split(",")
    cold = args.cold
    if cold:
        why = drop_caches()
        if why:
            print("**page cache could not be dropped (%s): the runs below are warm**" % why)
            cold = False
    print("load average %.1f at the start; %d processors; page cache %s"
          % (os.getloadavg()[0], os.cpu_count(), "dropped before every run" if cold else "warm"))
    print()
    print("| tree | tool | wall s (best of %d) | peak MiB | gemmary ÷ tool (time, memory) |" % args.runs)
    print("|---|---|---|---|---|")
    for name in args.trees.split(","):
        if name in CACHED_TREES:
            os.makedirs(args.cache, exist_ok=True)
        top = ensure_tree(args.cache if name in CACHED_TREES else args.work, name)
        files = count_files(top) if FLOORS & set(wanted) else 0
        results = {}
        for tool in wanted:
            if shutil.which(table[tool][0]) is None:
                continue
            cmd = command(table, tool, top, scratch, files)
            if not cold:
                run_once(cmd, scratch, args.taskset)  # warm the cache
            walls, rss = [], 0
            for _ in range(args.runs):
                if cold:
                    drop_caches()
                wall, kib, rc = run_once(cmd, scratch, args.taskset)
                walls.append(wall)
                rss = max(rss, kib)
            results[tool] = (min(walls), rss / 1024.0)
            # Each row as soon as it is known: a cold run of a big tree takes minutes per tool.
            ours = results.get("gemmary")
            wall, mib = results[tool]
            ratio = ""
            if ours and tool != "gemmary":
                ratio = "%.2f, %.2f" % (ours[0] / wall, ours[1] / mib if mib else 0)
            print("| %s | %s | %.3f | %.1f | %s |" % (name, tool, wall, mib, ratio), flush=True)
        ours = results.get("gemmary")
        others = [v for k, v in results.items() if k != "gemmary" and k not in FLOORS]
        if ours and others:
            best_t = min(v[0] for v in others)
            best_m = min(v[1] for v in others)
            print("| %s | **gemmary vs best** | %.2f× best time | %.2f× best memory | |"
                  % (name, ours[0] / best_t, ours[1] / best_m), flush=True)
        floors = [v[0] for k, v in results.items() if k in FLOORS]
        if ours and floors:
            print("| %s | **gemmary vs read floor** | %.2f× the faster cat | | |"
                  % (name, ours[0] / min(floors)), flush=True)
    print()
    print("load average %.1f at the end" % os.getloadavg()[0])
    shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
