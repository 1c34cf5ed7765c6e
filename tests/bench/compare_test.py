#!/usr/bin/env python3
"""bench/compare.py hands the other tools no path outside its scratch folder.

A stand-in for rmlint records what it was given; it writes nothing, so that a broken command line
cannot harm this machine while the test runs."""
import os
import shutil
import stat
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench"))
import compare  # noqa: E402

FAKE_RMLINT = """#!/bin/sh
stdout=$(readlink /proc/$$/fd/1)
printf '%s\\n' "$@" "$stdout" > "$FAKE_LOG"
"""


class CompareTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="compare-test-")
        self.addCleanup(shutil.rmtree, self.scratch, ignore_errors=True)

    def test_no_tool_is_given_a_path_outside_the_scratch_folder(self):
        table = compare.tools("/opt/gemmary-cli", self.scratch)
        for tool in table:
            cmd = compare.command(table, tool, "/data/tree", self.scratch)
            for arg in cmd[1:]:
                path = arg.split(":", 1)[-1]
                if path.startswith("/") and path != "/data/tree":
                    self.assertTrue(path.startswith(self.scratch + "/"), "%s: %s" % (tool, arg))

    def test_a_tool_prints_into_a_file_of_the_scratch_folder(self):
        bin_dir = os.path.join(self.scratch, "bin")
        os.mkdir(bin_dir)
        fake = os.path.join(bin_dir, "rmlint")
        with open(fake, "w") as f:
            f.write(FAKE_RMLINT)
        os.chmod(fake, stat.S_IRWXU)
        log = os.path.join(self.scratch, "log")
        os.environ["FAKE_LOG"] = log
        os.environ["PATH"] = bin_dir + os.pathsep + os.environ.get("PATH", "")
        work = os.path.join(self.scratch, "work")
        os.mkdir(work)

        cmd = compare.command(compare.tools("gemmary-cli", work), "rmlint", "/data/tree", work)
        compare.run_once(cmd, work, "")
        with open(log) as f:
            seen = f.read().split("\n")
        output = next(a for a in seen if a.startswith("fdupes:")).split(":", 1)[1]
        self.assertTrue(output.startswith(work + "/"), output)
        stdout = [l for l in seen if l][-1]
        self.assertTrue(stdout.startswith(work + "/"), stdout)


if __name__ == "__main__":
    unittest.main()
