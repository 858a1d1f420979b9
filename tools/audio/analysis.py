"""Measurements that stand in for listening: level, spectrum balance, loop seam, silence."""

import numpy as np

from synth import RATE, db, rms

# Spectrum bands reported for every sound: (name, low Hz, high Hz).
BANDS = (("sub", 20, 60), ("bass", 60, 250), ("lowmid", 250, 1000), ("mid", 1000, 4000),
         ("high", 4000, 12000), ("air", 12000, 20000))

SILENT_DB = -50.0  # an RMS below this is taken as silence


def peak_db(x):
    return db(float(np.max(np.abs(x)))) if np.size(x) else -240.0


def rms_db(x):
    return db(rms(x))


def band_levels(x):
    """Share of the energy in each band of BANDS, in dB relative to the whole sound."""
    mono = np.asarray(x, dtype=float)
    if mono.ndim == 2:
        mono = mono.mean(axis=1)
    power = np.abs(np.fft.rfft(mono)) ** 2
    freqs = np.fft.rfftfreq(mono.size, 1.0 / RATE)
    total = float(power.sum()) or 1e-30
    return {name: 10.0 * np.log10(max(float(power[(freqs >= lo) & (freqs < hi)].sum()) / total,
                                      1e-12))
            for name, lo, hi in BANDS}


def spectral_centroid(x):
    mono = np.asarray(x, dtype=float)
    if mono.ndim == 2:
        mono = mono.mean(axis=1)
    power = np.abs(np.fft.rfft(mono)) ** 2
    freqs = np.fft.rfftfreq(mono.size, 1.0 / RATE)
    return float((power * freqs).sum() / max(float(power.sum()), 1e-30))


def seam_roughness(x):
    """How rough the join is when the sound loops, against the sound itself.

    A click is a spike in the second difference of the signal. This is the largest second
    difference across the seam (the last frames followed by the first ones) divided by the
    99.9th percentile of the second differences anywhere in the sound: up to about 1 the
    seam is as smooth as the music around it; a click gives many times that."""
    x = np.asarray(x, dtype=float)
    if x.ndim == 1:
        x = x[:, None]
    d2 = np.abs(x[2:] - 2 * x[1:-1] + x[:-2])
    reference = float(np.percentile(d2, 99.9)) or 1e-12
    joined = np.concatenate([x[-3:], x[:3]])
    seam = np.abs(joined[2:] - 2 * joined[1:-1] + joined[:-2])
    return float(seam.max()) / reference


def seam_step(x):
    """Largest jump between the last and the first frame, as a fraction of full scale."""
    x = np.asarray(x, dtype=float)
    return float(np.max(np.abs(x[0] - x[-1])))


def edge_levels(x, length=0.002):
    """Level (dBFS) of the very first frame and peak of the last `length` seconds: a one-shot
    must start on zero (its attack may follow at once) and must have died away at its end,
    or it clicks when played."""
    n = max(1, int(length * RATE))
    return peak_db(x[:1]), peak_db(x[-n:])


def activity(x, window=0.1):
    """Fraction of `window`-second blocks whose RMS is above SILENT_DB: a stem that sounds
    only now and then is thin on its own."""
    n = int(window * RATE)
    blocks = len(x) // n
    if blocks == 0:
        return 0.0
    levels = [rms_db(x[i * n:(i + 1) * n]) for i in range(blocks)]
    return float(np.mean(np.array(levels) > SILENT_DB))


def describe(x):
    """A one-line summary for the tool's report."""
    bands = band_levels(x)
    text = " ".join(f"{k} {v:6.1f}" for k, v in bands.items())
    return (f"peak {peak_db(x):6.1f} dBFS  rms {rms_db(x):6.1f} dBFS  "
            f"centroid {spectral_centroid(x):6.0f} Hz  bands(dB) {text}")
