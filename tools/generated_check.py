#!/usr/bin/python3
"""Checks that the art and level generators reproduce the committed files.

Copies tools/, content/ and the bench's scaling level into a temporary folder, runs
tools/art/generate.py (everything, previews included), tools/levels/build.py and
bench/scaling/build.sh there, and compares the copy with the committed tree: every file that
the generators change, add or remove is named, and the exit status is 1 when there is one. The committed tree itself is never written.

Needs numpy and Pillow (Debian: python3-numpy, python3-pil); without them it says so and exits
with status 77, which the test suite counts as skipped.

Run: /usr/bin/python3 tools/generated_check.py [--keep]   (--keep leaves the copy for a look)
"""
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
SKIPPED = 77
# What the generators read and write; caches of the interpreter are not the project's files.
TREES = ["tools", "content", os.path.join("bench", "scaling")]
IGNORED = shutil.ignore_patterns("__pycache__", "*.pyc")


def files_under(top):
    out = set()
    for folder, dirs, names in os.walk(top):
        dirs[:] = [d for d in dirs if d != "__pycache__"]
        for n in names:
            if not n.endswith(".pyc"):
                out.add(os.path.relpath(os.path.join(folder, n), top))
    return out


def differences(committed, generated):
    """(changed, added, removed) relative paths between the two trees."""
    before, after = files_under(committed), files_under(generated)
    changed = sorted(p for p in before & after
                     if not filecmp.cmp(os.path.join(committed, p), os.path.join(generated, p),
                                        shallow=False))
    return changed, sorted(after - before), sorted(before - after)


def main(argv):
    try:
        import numpy  # noqa: F401
        import PIL  # noqa: F401
    except ImportError as e:
        print(f"skipped: the generators need numpy and Pillow ({e}); "
              "apt-get install python3-numpy python3-pil")
        return SKIPPED
    keep = "--keep" in argv
    work = tempfile.mkdtemp(prefix="resolute-generated-")
    try:
        for tree in TREES:
            shutil.copytree(os.path.join(ROOT, tree), os.path.join(work, tree), ignore=IGNORED)
        steps = [[sys.executable, os.path.join(work, "tools", "art", "generate.py")],
                 [sys.executable, os.path.join(work, "tools", "levels", "build.py"),
                  "--content", os.path.join(work, "content")],
                 ["bash", os.path.join(work, "bench", "scaling", "build.sh")]]
        for cmd in steps:
            # The generators are run from elsewhere: they must take their paths from their place.
            p = subprocess.run(cmd, cwd=tempfile.gettempdir(), capture_output=True, text=True)
            if p.returncode != 0:
                print(f"{os.path.relpath(cmd[1], work)} failed ({p.returncode}):\n{p.stdout}{p.stderr}")
                return 1
        problems = 0
        for tree in TREES:
            changed, added, removed = differences(os.path.join(ROOT, tree), os.path.join(work, tree))
            for what, paths in (("changes", changed), ("adds", added), ("removes", removed)):
                for path in paths:
                    print(f"regenerating {what} {tree}/{path}")
                    problems += 1
        if problems:
            print(f"{problems} file(s) differ from what the generators make: run tools/art/generate.py, "
                  "tools/levels/build.py and bench/scaling/build.sh and commit what they write")
            if keep:
                print(f"the regenerated copy is in {work}")
            return 1
        print("the art and level generators reproduce the committed files")
        return 0
    finally:
        if not keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
