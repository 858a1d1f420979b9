#!/usr/bin/env python3
"""Checks the shipped sounds without listening, and prints what it measured.

    python3 tools/audio/check_stems.py [SOUNDS_DIR]    # default: content/sounds

The four stems (stems/x2, x4, x8, x16.ogg, Ogg Vorbis) must be 48 kHz stereo, exactly equally
long, 16 to 35 s, each audible on its own; the mix each ratio plays (16: all four, 8: without
x16, 4: without x16 and x8, 2: x2 alone) must sound and must not clip, and neither may any
other combination; the full mix peaks near -1 dBFS; every stem and mix loops without a
click. The menu and comic tracks must loop cleanly too, and every effect must start and end
on silence and last less than the five seconds a scene effect lives. Exits 1 on a failure.
"""

import itertools
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from numpy_python import ensure_numpy  # noqa: E402

ensure_numpy()

import numpy as np  # noqa: E402

import analysis as a  # noqa: E402
import oggfile  # noqa: E402
import wavfile  # noqa: E402
from synth import RATE  # noqa: E402

STEMS = ("x2", "x4", "x8", "x16")
# What sounds at each ratio (the stems the ratio leaves unmuted).
RATIO_MIXES = (("16", STEMS), ("8", ("x2", "x4", "x8")), ("4", ("x2", "x4")), ("2", ("x2",)))

MIN_SECONDS, MAX_SECONDS = 16.0, 35.0
STEM_MIN_RMS_DB = -45.0      # each stem on its own is clearly audible
STEM_MIN_ACTIVITY = 0.75     # and sounds for most of the loop
MIX_CEILING_DB = -0.5        # no mix comes near clipping (the target is -1 dBFS)
FULL_MIX_FLOOR_DB = -2.0     # the full mix is normalised to about -1 dBFS
SEAM_LIMIT = 1.5             # seam roughness: up to ~1 is as smooth as the music itself
EDGE_SILENCE_DB = -50.0      # a one-shot's first frame and its last 2 ms
EFFECT_MAX_SECONDS = 5.0
LOOPS = ("menu.ogg", "comic.ogg")
EFFECTS = ("ratio_up.wav", "ratio_down.wav", "lock.wav", "hit.wav", "circuit.wav",
           "pickup.wav", "jump.wav", "logo_enter.wav", "logo_exit.wav", "click.wav")


class Report:
    def __init__(self, log):
        self.log = log
        self.failures = []

    def expect(self, ok, what):
        if not ok:
            self.failures.append(what)
            self.log(f"  FAIL {what}")
        return ok


def _load(path, report):
    try:
        reader = oggfile.read if path.endswith(".ogg") else wavfile.read
        x, rate, channels = reader(path)
    except (wavfile.WavError, oggfile.OggError) as e:
        report.expect(False, str(e))
        return None
    name = os.path.basename(path)
    ok = report.expect(rate == RATE, f"{name}: {rate} Hz, expected {RATE}")
    ok &= report.expect(channels == 2, f"{name}: {channels} channels, expected stereo")
    ok &= report.expect(x.shape[0] > 0, f"{name}: no frames")
    return x if ok else None


def check_stems(folder, report):
    log = report.log
    stems = {}
    for name in STEMS:
        x = _load(os.path.join(folder, "stems", f"{name}.ogg"), report)
        if x is not None:
            stems[name] = x
    if len(stems) != len(STEMS):
        return
    lengths = {name: x.shape[0] for name, x in stems.items()}
    if not report.expect(len(set(lengths.values())) == 1,
                         f"stems differ in length (frames): {lengths}"):
        return
    frames = lengths["x2"]
    secs = frames / RATE
    log(f"stems: {frames} frames each ({secs:.3f} s)")
    report.expect(MIN_SECONDS <= secs <= MAX_SECONDS,
                  f"stems last {secs:.2f} s, expected {MIN_SECONDS:.0f} to {MAX_SECONDS:.0f} s")
    for name, x in stems.items():
        seam = a.seam_roughness(x)
        active = a.activity(x)
        log(f"  {name:>3}  {a.describe(x)}  seam {seam:.2f}  sounding {100 * active:.0f}%")
        report.expect(a.rms_db(x) > STEM_MIN_RMS_DB,
                      f"stem {name} is silent on its own (rms {a.rms_db(x):.1f} dBFS)")
        report.expect(active >= STEM_MIN_ACTIVITY,
                      f"stem {name} sounds only {100 * active:.0f}% of the loop")
        report.expect(seam <= SEAM_LIMIT, f"stem {name} clicks at the loop point ({seam:.2f})")
    log("ratio mixes:")
    for ratio, names in RATIO_MIXES:
        mix = sum(stems[n] for n in names)
        seam = a.seam_roughness(mix)
        log(f"  {ratio:>3}  {a.describe(mix)}  seam {seam:.2f}")
        report.expect(a.rms_db(mix) > STEM_MIN_RMS_DB, f"the mix at ratio {ratio} is silent")
        report.expect(seam <= SEAM_LIMIT, f"the mix at ratio {ratio} clicks at the loop point")
    worst = (-240.0, ())
    for count in range(1, len(STEMS) + 1):
        for combo in itertools.combinations(STEMS, count):
            worst = max(worst, (a.peak_db(sum(stems[n] for n in combo)), combo))
    log(f"  loudest combination: {'+'.join(worst[1])} at {worst[0]:.2f} dBFS")
    report.expect(worst[0] <= MIX_CEILING_DB,
                  f"stems {'+'.join(worst[1])} peak at {worst[0]:.2f} dBFS (clipping risk)")
    full = a.peak_db(sum(stems.values()))
    report.expect(full >= FULL_MIX_FLOOR_DB,
                  f"the full mix peaks at {full:.2f} dBFS, expected about -1 dBFS")


def check_loops(folder, report):
    report.log("music tracks:")
    for name in LOOPS:
        x = _load(os.path.join(folder, name), report)
        if x is None:
            continue
        seam = a.seam_roughness(x)
        report.log(f"  {name:<15} {x.shape[0] / RATE:6.2f} s  {a.describe(x)}  seam {seam:.2f}")
        report.expect(seam <= SEAM_LIMIT, f"{name} clicks at the loop point ({seam:.2f})")
        report.expect(a.peak_db(x) <= MIX_CEILING_DB, f"{name} peaks at {a.peak_db(x):.2f} dBFS")
        report.expect(a.rms_db(x) > STEM_MIN_RMS_DB, f"{name} is silent")


def check_effects(folder, report):
    report.log("effects:")
    for name in EFFECTS:
        x = _load(os.path.join(folder, name), report)
        if x is None:
            continue
        secs = x.shape[0] / RATE
        head, tail = a.edge_levels(x)
        report.log(f"  {name:<15} {secs:5.2f} s  {a.describe(x)}  "
                   f"edges {head:6.1f}/{tail:6.1f} dBFS")
        report.expect(secs < EFFECT_MAX_SECONDS, f"{name} lasts {secs:.2f} s")
        report.expect(head <= EDGE_SILENCE_DB and tail <= EDGE_SILENCE_DB,
                      f"{name} does not start and end on silence ({head:.1f}/{tail:.1f} dBFS)")
        report.expect(a.peak_db(x) <= MIX_CEILING_DB, f"{name} peaks at {a.peak_db(x):.2f} dBFS")
        report.expect(a.rms_db(x) > STEM_MIN_RMS_DB - 10, f"{name} is silent")


def check(folder, log=print):
    """Runs every check on the sounds in `folder`; returns the exit code (0 when all pass)."""
    report = Report(log)
    check_stems(folder, report)
    check_loops(folder, report)
    check_effects(folder, report)
    if report.failures:
        print(f"{len(report.failures)} check(s) failed:", file=sys.stderr)
        for f in report.failures:
            print(f"  {f}", file=sys.stderr)
        return 1
    log("all sound checks passed")
    return 0


def main(argv):
    folder = argv[1] if len(argv) > 1 else os.path.join(
        os.path.dirname(os.path.dirname(HERE)), "content", "sounds")
    if not os.path.isdir(folder):
        print(f"error: {folder}: no such folder", file=sys.stderr)
        return 2
    return check(folder)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
