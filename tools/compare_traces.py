#!/usr/bin/env python3
"""Compares two folders of game traces (LevelN.trace.jsonl from --demo or --trace) level by level.

For each level it tells whether the traces are identical; if not, the largest difference of the
player's position and velocity, the first frame where a position differs, and whether the game's
events (hits, keys, unlocks, circuits, warps, collects, scenes, ratio changes, and every other
event but the frame samples and log lines) are the same events on the same frames. The pictures
(LevelN.png) are compared byte for byte when both folders have them.

    tools/compare_traces.py REFERENCE_DIR CANDIDATE_DIR

Exits 1 when an event moved or a level is missing from one side, 0 otherwise.
"""
import json
import sys
from pathlib import Path

# Lines that carry no game outcome: frame samples are compared as numbers, logs as nothing.
NOT_EVENTS = {"frame", "log"}


def read(path):
    frames, events = {}, []
    with open(path) as f:
        for line in f:
            line = line.strip()
            if not line:
                continue
            e = json.loads(line)
            kind = e.get("ev")
            if kind == "frame":
                frames[e["f"]] = e
            elif kind not in NOT_EVENTS:
                events.append(json.dumps(e, sort_keys=True))
    return frames, events


def compare(ref_path, new_path):
    if ref_path.read_bytes() == new_path.read_bytes():
        return "identical", True
    ref_frames, ref_events = read(ref_path)
    new_frames, new_events = read(new_path)
    worst_pos = worst_vel = 0.0
    first = None
    for f in sorted(set(ref_frames) | set(new_frames)):
        a, b = ref_frames.get(f), new_frames.get(f)
        if a is None or b is None:
            first = f if first is None else first
            worst_pos = float("inf")
            continue
        d = max(abs(a["x"] - b["x"]), abs(a["y"] - b["y"]))
        v = max(abs(a["vx"] - b["vx"]), abs(a["vy"] - b["vy"]))
        if (d > 0 or v > 0) and first is None:
            first = f
        worst_pos, worst_vel = max(worst_pos, d), max(worst_vel, v)
    same_events = ref_events == new_events
    text = "differs: largest position difference %.3g, velocity %.3g, first at frame %s; " % (
        worst_pos, worst_vel, first)
    if same_events:
        text += "events the same (%d)" % len(ref_events)
    else:
        ra, na = set(ref_events), set(new_events)
        gone = [e for e in ref_events if e not in na][:3]
        came = [e for e in new_events if e not in ra][:3]
        text += "EVENTS DIFFER: only in reference %s; only in candidate %s" % (gone, came)
    return text, same_events


def level_key(p):
    digits = "".join(ch for ch in p.name if ch.isdigit())
    return (int(digits) if digits else 0, p.name)


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    ref, new = Path(sys.argv[1]), Path(sys.argv[2])
    ok = True
    identical = 0
    traces = sorted(ref.glob("*.trace.jsonl"), key=level_key)
    for ref_trace in traces:
        level = ref_trace.name[: -len(".trace.jsonl")]
        new_trace = new / ref_trace.name
        if not new_trace.exists():
            print("%s: missing from %s" % (level, new))
            ok = False
            continue
        text, same = compare(ref_trace, new_trace)
        ok &= same
        identical += text == "identical"
        ref_png, new_png = ref / (level + ".png"), new / (level + ".png")
        if ref_png.exists() and new_png.exists():
            text += "; picture " + (
                "identical" if ref_png.read_bytes() == new_png.read_bytes() else "DIFFERS")
        print("%s: %s" % (level, text))
    for extra in sorted(set(p.name for p in new.glob("*.trace.jsonl")) -
                        set(p.name for p in traces)):
        print("%s: missing from %s" % (extra, ref))
        ok = False
    print("%d of %d levels identical" % (identical, len(traces)))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
