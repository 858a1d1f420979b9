#!/usr/bin/env python3
"""Regenerates every sound of the game into content/sounds/ (stems into content/sounds/stems/).

    python3 tools/audio/generate.py            # write into the repository's content/sounds
    python3 tools/audio/generate.py --out DIR  # write somewhere else (a trial run)

The output is deterministic: the same code writes the same files. After writing, the files
are read back and checked (check_stems.py); the run fails if any check fails.
"""

import argparse
import itertools
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from numpy_python import ensure_numpy  # noqa: E402

ensure_numpy()

import numpy as np  # noqa: E402

import analysis  # noqa: E402
import check_stems  # noqa: E402
import effects  # noqa: E402
import level_music  # noqa: E402
import oggfile  # noqa: E402
import synth  # noqa: E402
import tracks  # noqa: E402
import wavfile  # noqa: E402

REPO = os.path.dirname(os.path.dirname(HERE))
DEFAULT_OUT = os.path.join(REPO, "content", "sounds")

# The summed stems peak here, whatever is muted.
# A decibel and a half below the checks' -0.5 dBFS ceiling: the Ogg encoder's output overshoots
# the peaks of what it was given, by up to a decibel on the sum of the four stems.
MIX_PEAK_DB = -2.0
# The menu and comic tracks: about as loud as the full level mix, and never above its peak.
TRACK_RMS_DB = {"menu": -19.0, "comic": -19.0}
TRACK_FILES = {"menu": "menu.ogg", "comic": "comic.ogg"}
STEM_ORDER = ("x2", "x4", "x8", "x16")


def stem_gain(stems):
    """One gain for all four stems such that the loudest of every combination of them (not
    only the four the ratios use) peaks at MIX_PEAK_DB: muting can never push the mix into
    clipping, and the stems keep their balance."""
    worst = 0.0
    for count in range(1, len(STEM_ORDER) + 1):
        for combo in itertools.combinations(STEM_ORDER, count):
            total = sum(stems[name] for name in combo)
            worst = max(worst, float(np.max(np.abs(total))))
    return 10 ** (MIX_PEAK_DB / 20.0) / worst


def seamless(decoded):
    """Whether a decoded loop joins its end to its start as smoothly as the checks ask, with a
    tenth to spare."""
    return analysis.seam_roughness(decoded) <= 0.9 * check_stems.SEAM_LIMIT


def write_stems(out, log):
    stems = level_music.render()
    gain = stem_gain(stems)
    os.makedirs(os.path.join(out, "stems"), exist_ok=True)
    dither = np.random.default_rng(7)
    g = level_music.GRID
    log(f"level music: {g.bars} bars at {g.bpm():.1f} BPM, {g.frames} frames "
        f"({g.frames / synth.RATE:.3f} s), stem gain {synth.db(gain):+.1f} dB")
    for name in STEM_ORDER:
        path = os.path.join(out, "stems", f"{name}.ogg")
        q = oggfile.write_loop(path, wavfile.quantise(stems[name] * gain, dither), seamless)
        log(f"  wrote {os.path.relpath(path, out)} (Ogg Vorbis quality {q})")


def write_tracks(out, log):
    for name, render, grid in tracks.TRACKS:
        x = render()
        gain = min(10 ** (TRACK_RMS_DB[name] / 20.0) / synth.rms(x),
                   10 ** (MIX_PEAK_DB / 20.0) / float(np.max(np.abs(x))))
        path = os.path.join(out, TRACK_FILES[name])
        q = oggfile.write_loop(path, wavfile.quantise(x * gain, np.random.default_rng(8)), seamless)
        log(f"  wrote {TRACK_FILES[name]}: {grid.bars} bars at {grid.bpm():.0f} BPM, "
            f"{grid.frames / synth.RATE:.2f} s (Ogg Vorbis quality {q})")


def write_effects(out, log):
    for i, (file_name, what, render, peak) in enumerate(effects.EFFECTS):
        x = render(np.random.default_rng(100 + i))
        x *= 10 ** (peak / 20.0) / float(np.max(np.abs(x)))
        wavfile.write(os.path.join(out, file_name), wavfile.quantise(x))
        log(f"  wrote {file_name}: {what}, {x.shape[0] / synth.RATE:.2f} s")


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=DEFAULT_OUT, help="folder to write (content/sounds)")
    parser.add_argument("--quiet", action="store_true", help="print only problems")
    args = parser.parse_args(argv)
    log = (lambda *_: None) if args.quiet else print
    out = os.path.abspath(args.out)
    os.makedirs(out, exist_ok=True)
    write_stems(out, log)
    log("tracks:")
    write_tracks(out, log)
    log("effects:")
    write_effects(out, log)
    log("")
    # Music used to ship as WAV: those files would only be dead weight beside the Ogg ones.
    for old in [os.path.join("stems", f"{n}.wav") for n in STEM_ORDER] + \
            [f.replace(".ogg", ".wav") for f in TRACK_FILES.values()]:
        if os.path.exists(os.path.join(out, old)):
            os.remove(os.path.join(out, old))
            log(f"removed {old} (the music ships as Ogg Vorbis)")
    return check_stems.check(out, log)


if __name__ == "__main__":
    sys.exit(main())
