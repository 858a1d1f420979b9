#!/usr/bin/python3
"""Turns a hand-written plan of a level's solution into a replay with exact frame numbers.

A replay names the frame of every input, which is tedious to find by hand. A plan says what to
do and when, in terms of what the game shows; this tool plays the plan headless with the built
game, step by step, and reads the trace to find the frames:

    ; Level 1: over the steps, through the trench, double jump the wall
    move 1 0                  input now (any replay action: move X Y, jump down, jump up,
    jump down                 scaleup, scaledown, key down NAME, ...)
    wait 12                   the next input comes 12 frames later
    jump up
    until x >= 12.2           the next input comes on the frame after the first one at which
                              the player's x is at least 12.2 (x, y, vx, vy; >=, <=, >, <)
    until grounded            ... after Pix stands again (idle, move or land state)
    until state PlayerInAirState
    until ratio 8             ... after the ratio became 8
    until pref L2             ... after the preference L2 was written (the exit was reached)
    until collect             ... after the collectible was taken (also: until hit)
    until scene Level2        ... after the scene Level2 became active (the plan's goal)
    expect scene Level2       fail unless that happened by the end of the replay (+ 600 frames)
    expect no hit             fail if Pix was hit
    expect collect            fail unless the collectible was taken

Run: /usr/bin/python3 tools/levels/replay_plan.py PLAN OUT.replay --scene Level1
         [--binary build/resolute] [--unlock 8,4] [--limit FRAMES]
--unlock starts from a save in which those ratios are open, as the levels before this one
leave it (the level's own pickup opens its ratio as the replay plays).
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
GROUNDED = {"PlayerIdleState", "PlayerMoveState", "PlayerLandState"}
# Nothing drawn feeds back into play: a run without drawing plays the same game, faster.
SIZE = ["--no-draw"]


class PlanError(Exception):
    pass


def fnv1a(data):
    h = 2166136261
    for b in data:
        h = ((h ^ b) * 16777619) & 0xFFFFFFFF
    return h


def write_save(folder, unlocked):
    """A preference file with these ratios open, in the store's own format."""
    os.makedirs(folder, exist_ok=True)
    keys = sorted(f"{r}x" for r in set(unlocked) | {16})
    body = "resolute-prefs 1\n" + "".join(f"{k}=1\n" for k in keys)
    with open(os.path.join(folder, "prefs.txt"), "w") as f:
        f.write(body + "checksum fnv1a-32 %08x\n" % fnv1a(body.encode()))


def run(binary, scene, lines, frames, unlocked):
    with tempfile.TemporaryDirectory() as tmp:
        replay = os.path.join(tmp, "r.replay")
        trace = os.path.join(tmp, "t.jsonl")
        save = os.path.join(tmp, "save")
        write_save(save, unlocked)
        with open(replay, "w") as f:
            f.write("\n".join(lines) + "\n")
        cmd = [binary, "--headless", "--scene", scene, "--replay", replay, "--trace", trace,
               "--trace-frames", "--save-dir", save, "--frames", str(frames)] + SIZE
        p = subprocess.run(cmd, capture_output=True, text=True)
        if p.returncode != 0:
            raise PlanError(f"the game failed ({p.returncode}): {p.stderr.strip()}")
        events = []
        with open(trace) as f:
            for line in f:
                try:
                    events.append(json.loads(line))
                except ValueError:
                    pass
        return events


def condition(text, where):
    """A test over the game's state at the end of a frame."""
    m = re.fullmatch(r"(x|y|vx|vy)\s*(>=|<=|>|<)\s*(-?[\d.]+)", text)
    if m:
        key, op, v = m.group(1), m.group(2), float(m.group(3))
        ops = {">=": lambda a: a >= v, "<=": lambda a: a <= v, ">": lambda a: a > v, "<": lambda a: a < v}
        return ("frame", lambda st: key in st and ops[op](st[key]))
    if text == "grounded":
        return ("state", lambda st: st.get("state") in GROUNDED)
    m = re.fullmatch(r"state (\w+)", text)
    if m:
        return ("state", lambda st: st.get("state") == m.group(1))
    m = re.fullmatch(r"ratio (\d+)", text)
    if m:
        return ("ratio", lambda st: st.get("ratio") == int(m.group(1)))
    m = re.fullmatch(r"pref (\w+)", text)
    if m:
        return ("pref", lambda st: m.group(1) in st.get("prefs", ()))
    if text in ("collect", "hit"):
        return (text, lambda st: st.get(text, False))
    m = re.fullmatch(r"scene (\w+)", text)
    if m:
        return ("scene", lambda st: st.get("scene") == m.group(1) and st.get("scene_changed"))
    raise PlanError(f"{where}: cannot read the condition \"{text}\"")


def states(events):
    """The game's state after each frame: position, velocity, player state, ratio, scene."""
    st = {"state": None, "ratio": None, "scene": None, "prefs": set()}
    by_frame = {}
    first_scene = True
    for e in events:
        f = e.get("f", 0)
        ev = e.get("ev")
        if ev == "state":
            st["state"] = e.get("name")
        elif ev == "ratio":
            st["ratio"] = e.get("cur")
        elif ev == "scene":
            st["scene_changed"] = not first_scene
            first_scene = False
            st["scene"] = e.get("name")
        elif ev == "pref":
            st["prefs"] = st["prefs"] | {e.get("key")}
        elif ev in ("collect", "hit"):
            st[ev] = True
        elif ev == "frame":
            for k in ("x", "y", "vx", "vy"):
                if k in e:
                    st[k] = e[k]
            by_frame[f] = dict(st)
    return by_frame


def compile_plan(plan_path, scene, binary, unlocked, limit, out):
    """Fills out with the replay's lines; on a PlanError it holds the lines found so far."""
    with open(plan_path) as f:
        plan = f.read().split("\n")
    out += [f"# Solution of {scene}, compiled from {os.path.relpath(plan_path, ROOT)} by tools/levels/replay_plan.py"]
    lines = []  # the replay lines so far
    frame = 0
    expects = []
    for n, raw in enumerate(plan, 1):
        where = f"{plan_path}:{n}"
        text = raw.split(";", 1)[0].strip()
        if not text:
            continue
        word, _, rest = text.partition(" ")
        if word == "wait":
            frame += int(rest)
        elif word == "until":
            kind, test = condition(rest, where)
            events = run(binary, scene, lines, frame + limit, unlocked)
            by_frame = states(events)
            hit = next((f for f in sorted(by_frame) if f >= frame and test(by_frame[f])), None)
            if hit is None:
                last = by_frame[max(by_frame)] if by_frame else {}
                raise PlanError(f"{where}: \"{rest}\" never happened within {limit} frames of frame {frame} "
                                f"(at the end: x {last.get('x')}, y {last.get('y')}, state {last.get('state')})")
            frame = hit + 1
            out.append(f"# {text}: frame {hit}")
        elif word == "expect":
            expects.append((where, rest))
        else:
            line = f"{frame} {text}"
            lines.append(line)
            out.append(line)
    # The expectations, over the whole replay.
    events = run(binary, scene, lines, frame + 600, unlocked)
    for where, rest in expects:
        if rest == "no hit":
            hits = [e["f"] for e in events if e.get("ev") == "hit"]
            if hits:
                raise PlanError(f"{where}: Pix was hit at frame {hits[0]}")
        elif rest.startswith("scene "):
            name = rest[6:]
            if not any(e.get("ev") == "scene" and e.get("name") == name for e in events[1:]):
                raise PlanError(f"{where}: the scene {name} was never reached")
        elif rest.startswith("collect"):
            if not any(e.get("ev") == "collect" for e in events):
                raise PlanError(f"{where}: the collectible was not taken")
        else:
            raise PlanError(f"{where}: cannot read the expectation \"{rest}\"")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("plan")
    ap.add_argument("out")
    ap.add_argument("--scene", required=True)
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "resolute"))
    ap.add_argument("--unlock", default="", help="ratios open before the level, e.g. 8,4")
    ap.add_argument("--limit", type=int, default=1200)
    a = ap.parse_args()
    out = []
    try:
        unlocked = [int(x) for x in a.unlock.split(",") if x.strip()]
        compile_plan(a.plan, a.scene, a.binary, unlocked, a.limit, out)
    except PlanError as e:
        with open(a.out + ".partial", "w") as f:
            f.write("\n".join(out) + "\n")
        print(f"error: {e}\n(the lines found so far are in {a.out}.partial)", file=sys.stderr)
        return 1
    with open(a.out, "w") as f:
        f.write("\n".join(out) + "\n")
    print(f"{a.out}: {sum(1 for l in out if not l.startswith('#'))} lines")
    return 0


if __name__ == "__main__":
    sys.exit(main())
