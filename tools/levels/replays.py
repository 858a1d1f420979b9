#!/usr/bin/python3
"""Compiles every level's solution plans into the shipped replays.

For each tools/levels/plans/levelN.plan and levelN_collect.plan this runs replay_plan.py for
the scene LevelN, starting from a save in which the ratios of the earlier levels' pickups are
open (read from their maps), but for those the level's own pickups open, and writes
content/replays/levelN[_collect].replay.

Run: /usr/bin/python3 tools/levels/replays.py [--binary build/resolute] [levelN.plan ...]
"""
import argparse
import glob
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)

import replay_plan  # noqa: E402


def pickups(level, content):
    """The ratios the pickups of a level's map unlock."""
    path = os.path.join(content, "levels", f"level{level}.tmj")
    if not os.path.exists(path):
        return []
    with open(path) as f:
        doc = json.load(f)
    out = []

    def walk(layers):
        for layer in layers:
            walk(layer.get("layers", []))
            for o in layer.get("objects", []):
                if o.get("type") == "ResolutionRatio":
                    for p in o.get("properties", []):
                        if p["name"] == "resolutionRationumber":
                            out.append(int(p["value"]))
    walk(doc.get("layers", []))
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "resolute"))
    ap.add_argument("--content", default=os.path.join(ROOT, "content"))
    ap.add_argument("plans", nargs="*")
    a = ap.parse_args()
    plans = a.plans or sorted(glob.glob(os.path.join(HERE, "plans", "level*.plan")))
    status = 0
    for plan in plans:
        m = re.fullmatch(r"level(\d+)(_collect)?\.plan", os.path.basename(plan))
        if not m:
            print(f"skipped {plan}: plans are named levelN.plan or levelN_collect.plan", file=sys.stderr)
            continue
        level = int(m.group(1))
        # A level with a pickup is played by someone who has not opened that ratio yet.
        own = set(pickups(level, a.content))
        unlocked = sorted({r for earlier in range(1, level) for r in pickups(earlier, a.content)} - own,
                          reverse=True)
        out_path = os.path.join(a.content, "replays", os.path.basename(plan)[:-5] + ".replay")
        out = []
        try:
            replay_plan.compile_plan(plan, f"Level{level}", a.binary, unlocked, 1200, out)
        except replay_plan.PlanError as e:
            print(f"error: {e}", file=sys.stderr)
            status = 1
            continue
        with open(out_path, "w") as f:
            f.write("\n".join(out) + "\n")
        print(f"{os.path.relpath(out_path, ROOT)}: {sum(1 for l in out if not l.startswith('#'))} lines"
              f" (from a save with {', '.join(f'{r}x' for r in unlocked) or 'only 16x'} open)")
    return status


if __name__ == "__main__":
    sys.exit(main())
