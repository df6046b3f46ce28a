"""The committed pictures are exactly what the art pipeline draws from its sources: a fresh run
into an empty tree reproduces every file byte for byte, and writes nothing else."""
import filecmp
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = sys.argv.pop(1) if len(sys.argv) > 1 else "."
OUTPUTS = ("packs", os.path.join("page", "assets"), os.path.join("src", "win32", "app.ico"))


def files_under(base, rel):
    path = os.path.join(base, rel)
    if os.path.isfile(path):
        return {rel}
    return {os.path.relpath(os.path.join(d, f), base) for d, _, fs in os.walk(path) for f in fs}


class UpToDate(unittest.TestCase):
    def test_fresh_build_matches_the_commit(self):
        with tempfile.TemporaryDirectory() as fresh:
            subprocess.run([os.path.join(ROOT, "tools", "art", "build"), "--root", fresh], check=True)
            for rel in OUTPUTS:
                made, kept = files_under(fresh, rel), files_under(ROOT, rel)
                self.assertEqual(made, kept, f"{rel}: files differ")
                for name in sorted(made):
                    self.assertTrue(filecmp.cmp(os.path.join(fresh, name), os.path.join(ROOT, name), shallow=False),
                                    f"{name} is stale: run tools/art/build")


if __name__ == "__main__":
    unittest.main()
