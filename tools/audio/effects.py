"""The short sounds: ratio chimes, lock, hit, circuit, pickup, jump, the logo's two clips and
the interface click. All pitched ones use notes of A minor / C major, the music's key.

Each effect returns a stereo float array starting and ending on silence; generate.py sets
its peak level.
"""

import numpy as np

import instruments as ins
import synth as s
from theory import note


def _hz(name):
    return float(s.midi_hz(note(name)))


def _finish(x, length):
    """Cuts or pads a sound to `length` seconds and fades its last 40 ms, so it always ends
    on zero, and its first millisecond, so it always starts there."""
    frames = s.seconds(length)
    x = np.asarray(x, dtype=float)
    if x.shape[0] < frames:
        x = np.concatenate([x, np.zeros((frames - x.shape[0], 2))])
    x = x[:frames]
    return x * (s.end_fade(frames, 0.04) * s.start_fade(frames, 0.001))[:, None]


def _space(rng, dry, size=1.2, t60=0.9, wet=0.2):
    room = s.room_impulse(rng, size, t60)
    return s.Timeline(dry.shape[0], loop=False).add(0, dry).add(
        0, wet * s.convolve(dry, room, loop=False)).buf


def _chime(rng, names, gap):
    """Bell-and-keys notes `gap` seconds apart: the ratio chimes."""
    line = s.Timeline(s.seconds(1.0), loop=False)
    for i, name in enumerate(names):
        f = _hz(name)
        tone = s.overlay(ins.bell(f, 0.9, 0.9), 0.5 * ins.keys(f, 0.25, 0.8, brightness=1.2))
        line.add(s.seconds(i * gap), s.pan(tone, -0.25 + 0.5 * i))
    return _finish(_space(rng, line.buf, wet=0.25), 1.0)


def ratio_up(rng):
    """"7": the picture gets finer — a fourth up, E5 to A5."""
    return _chime(rng, ["E5", "A5"], 0.09)


def ratio_down(rng):
    """"8": the picture gets coarser — the same fourth down, A5 to E5."""
    return _chime(rng, ["A5", "E5"], 0.09)


def _clack(rng, pitch, velocity):
    """One mechanical click of a bolt: a wooden-ish thump, a burst of mid noise, a ping."""
    frames = s.seconds(0.12)
    t = s.time_axis(frames)
    thump = np.sin(s.phase_of(pitch * (1 + 0.7 * np.exp(-t / 0.006)))) * np.exp(-t / 0.016)
    burst = s.spectral_filter(s.noise(rng, frames), s.band(700, 4500), wrap=False)
    burst *= np.exp(-t / 0.01)
    ping = sum(np.sin(2 * np.pi * f * t) for f in (1850.0, 2960.0, 4410.0)) * np.exp(-t / 0.025)
    return velocity * (0.8 * thump + 1.4 * burst + 0.12 * ping) * s.percussive(frames, 3e-4, 1e9)


def lock(rng):
    """"9": the bolt clacks twice, then a shimmer of rising bells (C major) rings out."""
    line = s.Timeline(s.seconds(1.8), loop=False)
    line.add(0, s.pan(_clack(rng, 210.0, 0.8), -0.1))
    line.add(s.seconds(0.07), s.pan(_clack(rng, 260.0, 1.0), 0.1))
    start = s.seconds(0.13)
    for i, name in enumerate(["C6", "E6", "G6", "C7"]):
        tone = ins.bell(_hz(name), 1.1, 0.55 - 0.06 * i)
        line.add(start + s.seconds(0.045 * i), s.pan(tone, -0.5 + 0.33 * i))
    frames = s.seconds(1.2)
    t = s.time_axis(frames)
    sparkle = s.spectral_filter(s.noise(rng, frames, 2), s.band(7000, 14000), wrap=False)
    sparkle *= (0.06 * np.exp(-t / 0.3) * (1 + 0.5 * np.sin(2 * np.pi * 11 * t)))[:, None]
    sparkle *= s.start_fade(frames, 0.05)[:, None]
    line.add(start, sparkle)
    shimmer = line.buf.copy()
    # A tremolo on the tail only, so the clacks stay dry and sharp.
    t = s.time_axis(shimmer.shape[0])
    shimmer *= (1.0 - 0.25 * np.clip((t - 0.2) / 0.2, 0, 1) * (0.5 + 0.5 * np.sin(2 * np.pi * 8 * t)))[:, None]
    return _finish(_space(rng, shimmer, wet=0.3, t60=1.1), 1.8)


def hit(rng):
    """"11": a short crunch — bit-crushed noise over a dropping thud, like the picture
    breaking into coarse pixels for a moment."""
    frames = s.seconds(0.32)
    t = s.time_axis(frames)
    raw = s.noise(rng, frames)
    held = np.repeat(raw[::6], 6)[:frames]  # sample-and-hold at 8 kHz
    crushed = np.round(held * 6) / 6  # a handful of levels
    crunch = s.spectral_filter(crushed, s.band(250, 6500), wrap=False) * np.exp(-t / 0.045)
    thud_pitch = 55.0 + 120.0 * np.exp(-t / 0.04)
    thud = s.tone(thud_pitch, frames, s.triangle_harmonic, cutoff=900.0) * np.exp(-t / 0.07)
    out = s.soft_clip(1.6 * crunch + 0.9 * thud, 2.0) * s.percussive(frames, 8e-4, 1e9, 0.03)
    left = out
    right = np.concatenate([np.zeros(s.seconds(0.004)), out])[:frames]  # a little width
    return _finish(np.stack([left, right], axis=1), 0.32)


def circuit(rng):
    """"12": the current comes on — a buzzing hum that rises an octave, A1 to A2, crackles
    as it climbs and settles with a bright spark."""
    length = 1.3
    frames = s.seconds(length)
    t = s.time_axis(frames)
    rise = np.clip(t / 0.85, 0, 1)
    shape = rise * rise * (3 - 2 * rise)
    f = _hz("A1") * 2.0 ** shape
    cutoff = 350.0 + 2600.0 * shape
    buzz = s.tone(f, frames, s.saw_harmonic, cutoff=cutoff, order=2)
    fifth = s.tone(f * 1.5, frames, s.square_harmonic, cutoff=cutoff, order=2)
    flutter = 1.0 + 0.35 * np.sin(2 * np.pi * 100.0 * t)  # the mains-like throb
    env = s.adsr(frames, 0.18, 0.5, 0.9, 0.35, length - 0.35)
    hum = (buzz + 0.35 * fifth) * flutter * env
    line = s.Timeline(frames, loop=False)
    line.add(0, s.stereo(0.7 * hum))
    # Crackles, more of them as the voltage climbs.
    for when in np.sort(rng.uniform(0.1, 0.85, 14) ** 0.7 * 0.85):
        n = s.seconds(0.006)
        pop = s.spectral_filter(s.noise(rng, n), s.band(2000, 9000), wrap=False)
        pop *= s.percussive(n, 2e-4, 0.0015, 0.001) * rng.uniform(0.3, 0.7)
        line.add(s.seconds(when), s.pan(pop, rng.uniform(-0.6, 0.6)))
    spark = ins.bell(_hz("A6"), 0.5, 0.35) + ins.bell(_hz("E6"), 0.5, 0.25)
    line.add(s.seconds(0.86), s.pan(spark, 0.2))
    return _finish(_space(rng, line.buf, wet=0.15), length)


def pickup(rng):
    """"14": a bright rising arpeggio, C6 E6 G6 C7, the last note ringing with an echo."""
    line = s.Timeline(s.seconds(1.1), loop=False)
    steps = ["C6", "E6", "G6", "C7"]
    for i, name in enumerate(steps):
        last = i == len(steps) - 1
        length = 0.4 if last else 0.07
        f = _hz(name)
        frames = s.seconds(length + 0.05)
        lead = s.tone(f, frames, s.pulse_harmonic(0.25), cutoff=7000.0)
        lead *= s.adsr(frames, 0.002, 0.1, 0.6, 0.05, length)
        tone = 0.35 * lead + ins.bell(f, length + 0.3, 0.8)[:frames]
        line.add(s.seconds(0.055 * i), s.pan(tone, -0.3 + 0.2 * i))
    dry = line.buf
    wet = s.echo(dry, s.seconds(0.11), 0.3, 3, loop=False)[:dry.shape[0]]
    return _finish(_space(rng, dry + 0.3 * wet, wet=0.2), 1.1)


def jump(rng):
    """"15": a soft blip sliding up a fifth, A4 to E5."""
    frames = s.seconds(0.16)
    t = s.time_axis(frames)
    f = _hz("A4") * 1.5 ** np.clip(t / 0.05, 0, 1)
    blip = s.tone(f, frames, s.triangle_harmonic, cutoff=2200.0)
    blip *= s.percussive(frames, 0.004, 0.05, 0.02)
    return _finish(s.pan(blip, 0.0), 0.16)


def logo_enter(rng):
    """The logo appears: a breath of air that opens into an A minor (add 9) chord of bells
    over a pad."""
    length = 2.6
    frames = s.seconds(length)
    t = s.time_axis(frames)
    line = s.Timeline(frames, loop=False)
    # The whoosh: noise through a band whose centre sweeps up, swelling into the chord.
    air = s.noise(rng, frames, 2)
    centre = 300.0 * 10 ** np.clip(t / 0.7, 0, 1)
    whoosh = np.zeros((frames, 2))
    for lo in (200.0, 500.0, 1200.0, 3000.0):
        part = s.spectral_filter(air, s.band(lo, lo * 2.2), wrap=False)
        weight = np.exp(-((np.log(centre) - np.log(lo * 1.5)) ** 2) / 0.5)
        whoosh += part * weight[:, None]
    whoosh *= (np.clip(t / 0.55, 0, 1) ** 2 * np.exp(-np.clip(t - 0.55, 0, None) / 0.25))[:, None]
    line.add(0, 0.5 * whoosh)
    bloom = s.seconds(0.55)
    for i, name in enumerate(["A4", "C5", "E5", "A5", "B5"]):
        line.add(bloom + s.seconds(0.06 * i), s.pan(ins.bell(_hz(name), 1.9, 0.7), -0.5 + 0.25 * i))
    chord = ins.pad(rng, [note(n) for n in "A3 E4 G4 C5".split()], 0.9, 1.2)
    line.add(bloom - s.seconds(0.2), 0.9 * chord)
    return _finish(_space(rng, line.buf, size=2.0, t60=1.6, wet=0.35), length)


def logo_exit(rng):
    """The logo leaves: three falling bells, E6 C6 A5, over air sweeping down; done within
    the second before the next scene."""
    length = 0.9
    frames = s.seconds(length)
    t = s.time_axis(frames)
    line = s.Timeline(frames, loop=False)
    air = s.noise(rng, frames, 2)
    whoosh = np.zeros((frames, 2))
    centre = 3000.0 * 10 ** (-np.clip(t / 0.6, 0, 1))
    for lo in (200.0, 500.0, 1200.0, 3000.0):
        part = s.spectral_filter(air, s.band(lo, lo * 2.2), wrap=False)
        weight = np.exp(-((np.log(centre) - np.log(lo * 1.5)) ** 2) / 0.5)
        whoosh += part * weight[:, None]
    whoosh *= (np.clip(t / 0.08, 0, 1) * np.exp(-t / 0.25))[:, None]
    line.add(0, 0.35 * whoosh)
    for i, name in enumerate(["E6", "C6", "A5"]):
        line.add(s.seconds(0.07 * i), s.pan(ins.bell(_hz(name), 0.75, 0.6), 0.4 - 0.4 * i))
    return _finish(_space(rng, line.buf, size=0.8, t60=0.6, wet=0.25), length)


def click(rng):
    """An interface button: a tiny wooden tick with a hint of pitch (C7)."""
    frames = s.seconds(0.05)
    t = s.time_axis(frames)
    tick = s.spectral_filter(s.noise(rng, frames), s.band(1800, 8000), wrap=False)
    tick *= np.exp(-t / 0.0015)
    ping = np.sin(2 * np.pi * _hz("C7") * t) * np.exp(-t / 0.008)
    out = (0.8 * tick + 0.5 * ping) * s.percussive(frames, 2e-4, 1e9, 0.01)
    return _finish(s.pan(out, 0.0), 0.05)


# File name (under content/sounds), what it is, the function and its peak in dBFS. The peaks
# put the effects at an even loudness with each other: the frequent ones (jump, click) sit
# lower so they never tire the ear.
EFFECTS = (
    ("ratio_up.wav", 'key "7": ratio up, a rising two-note chime', ratio_up, -4.0),
    ("ratio_down.wav", 'key "8": ratio down, a falling two-note chime', ratio_down, -4.0),
    ("lock.wav", 'key "9": a lock opens, clack and shimmer', lock, -3.0),
    ("hit.wav", 'key "11": the player is hit, a short crunch', hit, -3.0),
    ("circuit.wav", 'key "12": a circuit connects, a rising electric hum', circuit, -5.0),
    ("pickup.wav", 'key "14": a key or collectible is taken, a bright arpeggio', pickup, -4.0),
    ("jump.wav", 'key "15": a jump, a soft blip', jump, -9.0),
    ("logo_enter.wav", "the logo appears", logo_enter, -3.0),
    ("logo_exit.wav", "the logo leaves", logo_exit, -4.0),
    ("click.wav", "an interface button is pressed", click, -12.0),
)
