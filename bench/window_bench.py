#!/usr/bin/env python3
"""The game in a real window, measured as a player's machine runs it: whole processes.

For each way of presenting the frame (the default and each forced one) and each level, runs
the executable in a window at 1920x1080 with the level's recorded solution playing, and reads
the operating system's own accounting of each finished process:

  cpu ms/frame   CPU time (user + system) of a 600-frame run, less that of a 1-frame run, per
                 frame: what drawing and showing a frame costs once the game has started;
  first shown    wall time from starting the executable until its first frame is in the window:
                 the game prints the monotonic clock once that frame's present has returned
                 (--first-frame-time), less the bench's own monotonic time just before exec;
  to exit        the same 1-frame run's wall time until the process has exited (start-up, first
                 scene, first picture and shutdown), so nothing of the start is hidden;
  peak MiB       the largest resident memory of the 600-frame run.

The configurations run in turn (A B C A B C ...) so a drift of the machine's speed touches all
alike; each figure is the median of the repetitions, and every one is printed beside it.
Without a display it starts its own X server (Xvfb) at 1920x1080, 24 bits.

Several builds (--binary A,B: e.g. before and after a change) run paired the same way, each
configuration named by its build and way of presenting.

The scaling series (--scaled 1,64,256: the level bench's own small level tiled to those times
its area, written by `level_bench --write-scaled`) plays in the window the same way, with the
level bench's steady player (half a second right with a jump, half a second back), so a larger
map's frame can be compared with the smallest one's.

    bench/window_bench.py [--binary build/resolute[,other/resolute]] [--levels Level3,Level10]
                          [--scaled 1,64,256] [--reps 5] [--modes auto,cpu,gpu] [--frames 600]
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


SHOWN = re.compile(rb"first frame shown at ([0-9.]+) s")


def run(cmd, env):
    """Runs a command to its end; returns (wall s, cpu s, peak KiB, exit status, shown s).

    `shown` is the time from exec until the game said its first frame was in the window (None
    when it did not say so). time.monotonic() is CLOCK_MONOTONIC, the game's clock too."""
    with tempfile.TemporaryFile() as out:
        start = time.monotonic()
        proc = subprocess.Popen(cmd, env=env, stdout=out, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(proc.pid, 0)
        wall = time.monotonic() - start
        out.seek(0)
        said = SHOWN.search(out.read())
    shown = float(said.group(1)) - start if said else None
    return (wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss,
            os.waitstatus_to_exitcode(status), shown)


def start_display():
    """An X server of our own when there is none; returns (env, process or None)."""
    env = dict(os.environ)
    if env.get("DISPLAY"):
        return env, None
    xvfb = shutil.which("Xvfb")
    if not xvfb:
        sys.exit("window_bench: no display and no Xvfb (apt-get install xvfb)")
    for number in range(90, 140):
        if os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock"):
            continue
        server = subprocess.Popen([xvfb, f":{number}", "-screen", "0", "1920x1080x24",
                                   "-nolisten", "tcp"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists(f"/tmp/.X11-unix/X{number}"):
                env["DISPLAY"] = f":{number}"
                return env, server
            if server.poll() is not None:
                break
            time.sleep(0.05)
        server.kill()
    sys.exit("window_bench: could not start Xvfb")


def steady_replay(path, frames):
    """The level bench's steady player as a replay: right with a jump, back with a jump."""
    with open(path, "w") as out:
        out.write("# steady play: half a second right with a jump, half a second back\n")
        for f in range(0, frames, 60):
            for at, action in ((0, "move 1 0"), (8, "jump down"), (16, "jump up"),
                               (30, "move -1 0"), (38, "jump down"), (46, "jump up"),
                               (59, "move 0 0")):
                out.write(f"{f + at} {action}\n")


def scaled_content(binary, folder):
    """Writes the scaling series into folder with the level bench beside the build."""
    level_bench = os.path.join(os.path.dirname(os.path.abspath(binary)), "bench", "level_bench")
    if not os.access(level_bench, os.X_OK):
        sys.exit(f"window_bench: {level_bench} is not built (it writes the scaling series)")
    done = subprocess.run([level_bench, "--write-scaled", folder], stdout=subprocess.DEVNULL)
    if done.returncode != 0:
        sys.exit("window_bench: the level bench could not write the scaling series")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "resolute"))
    ap.add_argument("--levels", default="Level3,Level10")
    ap.add_argument("--scaled", default="1,64,256",
                    help="times the area of the scaling series to play; empty: none")
    ap.add_argument("--modes", default="auto,cpu,gpu")
    ap.add_argument("--reps", type=int, default=5)
    ap.add_argument("--frames", type=int, default=600)
    args = ap.parse_args()
    binaries = [b for b in args.binary.split(",") if b]
    for binary in binaries:
        if not os.access(binary, os.X_OK):
            sys.exit(f"window_bench: {binary} is not an executable (build first)")

    env, server = start_display()
    save = tempfile.mkdtemp(prefix="window-bench-")
    levels = [l for l in args.levels.split(",") if l]
    # Each level: (scene, extra arguments, replay or None).
    plays = {l: ([], os.path.join(ROOT, "content", "replays", l.lower() + ".replay"))
             for l in levels}
    scaled = [int(n) for n in args.scaled.split(",") if n]
    if scaled:
        folder = os.path.join(save, "scaled")
        scaled_content(binaries[0], folder)
        steady = os.path.join(save, "steady.replay")
        steady_replay(steady, args.frames + 60)
        for n in scaled:
            scene = f"Scaled{n}x"
            levels.append(scene)
            plays[scene] = (["--content", folder], steady)
    modes = [m for m in args.modes.split(",") if m]
    # (name, binary, mode), in the order they take turns.
    configs = [((f"{b} " if len(binaries) > 1 else "") + m, b, m) for b in binaries for m in modes]
    figures = {}  # (configuration, level or "game", figure) -> [values]

    def add(key, value):
        figures.setdefault(key, []).append(value)

    def first_frame(cmd, what):
        """The 1-frame run: (wall s to exit, cpu s, time shown s); ends the bench on a fault."""
        wall, cpu, _, status, shown = run(cmd + ["--frames", "1", "--first-frame-time"], env)
        if status != 0 or shown is None:
            sys.exit(f"window_bench: {what} exited with {status}"
                     + ("" if shown is not None else ", no first-frame time"))
        return wall, cpu, shown

    try:
        for rep in range(args.reps + 1):  # the first round warms the caches and is not counted
            for level in levels:
                extra, replay = plays[level]
                for name, binary, mode in configs:
                    cmd = [binary, "--scene", level, "--save-dir", save, "--present", mode] + extra
                    if os.path.exists(replay):
                        cmd += ["--replay", replay]
                    w1, c1, shown = first_frame(cmd, " ".join(cmd))
                    _, cn, peak, sn, _ = run(cmd + ["--frames", str(args.frames)], env)
                    if sn != 0:
                        sys.exit(f"window_bench: {' '.join(cmd)} exited with {sn}")
                    if rep == 0:
                        continue
                    add((name, level, "cpu"), (cn - c1) * 1000 / (args.frames - 1))
                    add((name, level, "shown"), shown * 1000)
                    add((name, level, "exit"), w1 * 1000)
                    add((name, level, "peak"), peak / 1024)
            for name, binary, mode in configs:  # the game as a player starts it: the logo first
                w1, _, shown = first_frame([binary, "--save-dir", save, "--present", mode],
                                           f"the game start ({name})")
                if rep:
                    add((name, "game", "shown"), shown * 1000)
                    add((name, "game", "exit"), w1 * 1000)
    finally:
        if server:
            server.terminate()
        shutil.rmtree(save, ignore_errors=True)

    def cell(key, fmt):
        values = figures.get(key)
        if not values:
            return "-"
        return fmt % statistics.median(values)

    print(f"\n== In a window at 1920x1080 (whole processes, median of {args.reps} paired runs) ==\n")
    header = ["build, present" if len(binaries) > 1 else "present", "level", "cpu ms/frame",
              "first shown ms", "to exit ms", "peak MiB"]
    rows = []
    for name, _, _ in configs:
        for level in levels:
            rows.append([name, level, cell((name, level, "cpu"), "%.2f"),
                         cell((name, level, "shown"), "%.0f"), cell((name, level, "exit"), "%.0f"),
                         cell((name, level, "peak"), "%.0f")])
        rows.append([name, "game start", "-", cell((name, "game", "shown"), "%.0f"),
                     cell((name, "game", "exit"), "%.0f"), "-"])
    widths = [max(len(r[i]) for r in rows + [header]) for i in range(len(header))]
    print("| " + " | ".join(h.rjust(w) for h, w in zip(header, widths)) + " |")
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for r in rows:
        print("| " + " | ".join(c.rjust(w) for c, w in zip(r, widths)) + " |")
    for what, title, fmt in (("cpu", "cpu ms/frame", "%.2f"), ("shown", "first shown ms", "%.0f"),
                             ("exit", "to exit ms", "%.0f")):
        print(f"\nevery run ({title}):")
        for (name, level, kind), values in sorted(figures.items()):
            if kind == what:
                print(f"  {name:5} {level:10} " + " ".join(fmt % v for v in values))


if __name__ == "__main__":
    main()
