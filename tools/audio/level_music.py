"""The level music: one 16-bar loop in A minor at 112.5 BPM, written as four stems.

    x2   foundation: synth bass and kick
    x4   percussion: snare, hats, shaker, crash
    x8   harmony: a warm pad and electric-piano stabs (section A) or arpeggios (section B)
    x16  the lead melody, with an echo and a music-box doubling in section B

The loop is two eight-bar sections, A (the theme) and B (the answer, higher), ending on E
major so the last bar leads back into the first. Every stem is rendered on a loop timeline,
and its reverb and echo are circular, so the end of each file flows into its start.
"""

import numpy as np

import instruments as ins
import synth as s
from theory import Grid, note, notes, scale_neighbour

# 25600 frames a beat is 112.5 BPM; a sixteenth is 6400 frames. 16 bars = 34.13 s.
GRID = Grid(frames_per_beat=25600, beats_per_bar=4, bars=16)

# Per bar: chord name, bass root, pad voicing (low to high; the top voice doubles the lowest
# an octave up). The voicings move by the smallest steps from chord to chord.
CHORDS = [
    ("Am", "A1", "A3 C4 E4"), ("F", "F1", "A3 C4 F4"), ("C", "C2", "G3 C4 E4"),
    ("G", "G1", "G3 B3 D4"), ("Am", "A1", "A3 C4 E4"), ("F", "F1", "A3 C4 F4"),
    ("Dm", "D2", "A3 D4 F4"), ("E", "E2", "G#3 B3 E4"),
    ("F", "F1", "A3 C4 F4"), ("G", "G1", "G3 B3 D4"), ("Em", "E2", "G3 B3 E4"),
    ("Am", "A1", "A3 C4 E4"), ("Dm", "D2", "A3 D4 F4"), ("G", "G1", "G3 B3 D4"),
    ("F", "F1", "A3 C4 F4"), ("E", "E2", "G#3 B3 E4"),
]

# The melody, bar by bar: (beat, note, length in beats). Section A states the hook (a rise
# A-C-E, a step down and back up), section B answers it in a falling sequence an octave up.
MELODY = [
    [(0, "A4", .5), (.5, "C5", .5), (1, "E5", 1), (2, "D5", .5), (2.5, "E5", 1.5)],
    [(0, "F5", 1), (1, "E5", .5), (1.5, "C5", .5), (2, "A4", 2)],
    [(0, "G4", .5), (.5, "C5", .5), (1, "E5", 1), (2, "D5", .5), (2.5, "E5", .5), (3, "G5", 1)],
    [(0, "D5", 1.5), (1.5, "B4", .5), (2, "G4", 1.5)],
    [(0, "A4", .5), (.5, "C5", .5), (1, "E5", 1), (2, "D5", .5), (2.5, "E5", 1.5)],
    [(0, "F5", 1), (1, "E5", .5), (1.5, "C5", .5), (2, "A5", 1), (3, "G5", .5), (3.5, "F5", .5)],
    [(0, "F5", .5), (.5, "E5", .5), (1, "D5", 1), (2, "A4", .5), (2.5, "D5", .5), (3, "F5", 1)],
    [(0, "E5", 1.5), (1.5, "D5", .5), (2, "C5", .5), (2.5, "B4", 1.5)],
    [(0, "A5", 1.5), (1.5, "G5", .5), (2, "F5", .5), (2.5, "E5", .5), (3, "F5", 1)],
    [(0, "G5", 1.5), (1.5, "F5", .5), (2, "E5", .5), (2.5, "D5", .5), (3, "B4", 1)],
    [(0, "E5", .5), (.5, "G5", .5), (1, "B5", 1), (2, "A5", .5), (2.5, "G5", .5), (3, "E5", 1)],
    [(0, "A5", 2), (2, "G5", .5), (2.5, "A5", .5), (3, "C6", 1)],
    [(0, "D6", 1), (1, "C6", .5), (1.5, "A5", .5), (2, "F5", 1), (3, "A5", 1)],
    [(0, "B5", 1), (1, "A5", .5), (1.5, "G5", .5), (2, "D5", 1), (3, "G5", 1)],
    [(0, "A5", .5), (.5, "G5", .5), (1, "F5", .5), (1.5, "E5", .5), (2, "F5", .5),
     (2.5, "A5", .5), (3, "C6", 1)],
    [(0, "B5", 1.5), (1.5, "G#5", .5), (2, "E5", 1), (3, "B4", .5)],
]

SECTION_B = 8  # first bar of section B

# Loudness of each stem before the joint normalisation, as RMS in dBFS: the foundation
# carries the song, the lead sits on top of the harmony, the percussion stays under both.
STEM_RMS_DB = {"x2": -15.0, "x4": -22.0, "x8": -20.0, "x16": -18.5}


def _chord_tones(index):
    return notes(CHORDS[index][2])


def _pad_voicing(index):
    tones = _chord_tones(index)
    return tones + [tones[0] + 12]


# ---- x2: bass and kick -----------------------------------------------------------------------

# A bar of bass: (beat, which note, length in beats, velocity). "R" root, "O" octave,
# "5" fifth, "P" the passing note into the next bar's root.
BASS_BAR = [(0, "R", .45, 1.0), (.75, "R", .2, .6), (1.5, "O", .4, .8), (2, "R", .45, .9),
            (2.5, "5", .4, .75), (3, "R", .45, .85), (3.5, "P", .4, .8)]


def _passing_note(index):
    """The note on the last eighth of a bar, leading to the next bar's root."""
    here = note(CHORDS[index][1])
    there = note(CHORDS[(index + 1) % len(CHORDS)][1])
    if there == here:
        return here + 7
    if there > here:
        below = there - 1
        if below % 12 in {t % 12 for t in _chord_tones(index)}:
            return below  # a leading tone of the chord (G# under A from E major)
        return scale_neighbour(there, -1)
    return scale_neighbour(there, +1)


def bass_line():
    """(start frame, length frames, MIDI note, velocity) for every bass note."""
    line = []
    for index in range(GRID.bars):
        root = note(CHORDS[index][1])
        pick = {"R": root, "O": root + 12, "5": root + 7, "P": _passing_note(index)}
        for beat, which, length, velocity in BASS_BAR:
            line.append((GRID.at(index, beat), GRID.length(length), pick[which], velocity))
    return line


def kick_hits():
    """(frame, velocity) of every kick: 1, 3 and the and of 3, with a pickup every other bar."""
    hits = []
    for bar in range(GRID.bars):
        for beat, velocity in ((0, 1.0), (2, .9), (2.5, .7)):
            hits.append((GRID.at(bar, beat), velocity))
        if bar % 2 == 1:
            hits.append((GRID.at(bar, 3.75), .55))
    return hits


def render_x2(rng):
    line = s.Timeline(GRID.frames, loop=True)
    for start, length, midi, velocity in bass_line():
        tone = ins.bass(float(s.midi_hz(midi)), length / s.RATE, velocity)
        line.add(start, s.pan(tone, 0.0))
    # The bass ducks a little under each kick, so the two read as one groove.
    duck = np.ones(GRID.frames)
    t = s.time_axis(s.seconds(0.25))
    dip = 1.0 - 0.35 * np.exp(-t / 0.07) * s.start_fade(t.size, 0.003)
    drums = s.Timeline(GRID.frames, loop=True)
    for frame, velocity in kick_hits():
        idx = (frame + np.arange(t.size)) % GRID.frames
        duck[idx] = np.minimum(duck[idx], 1.0 - (1.0 - dip) * velocity)
        drums.add(frame, s.pan(ins.kick(rng, velocity), 0.0))
    bass = line.buf * duck[:, None]
    room = s.room_impulse(rng, 0.9, 0.5, damping=0.3, bright=1500.0)
    return bass + drums.buf + 0.06 * s.convolve(drums.buf + 0.5 * bass, room, loop=True)


# ---- x4: percussion --------------------------------------------------------------------------

def _jitter(rng, frame, ms=2.0):
    return frame + int(rng.normal(0.0, ms / 1000.0) * s.RATE)


def render_x4(rng):
    kit = s.Timeline(GRID.frames, loop=True)
    for bar in range(GRID.bars):
        last_of_phrase = bar in (7, 15)
        # Snare on 2 and 4 (beats 1 and 3), a ghost note before the second, a fill into
        # each new section.
        hits = [(1, .9), (3, .95), (2.75, .22)]
        if bar % 4 == 1:
            hits.append((1.75, .2))
        if bar == 7:
            hits = [(1, .9), (3, .8), (3.25, .55), (3.5, .7), (3.75, .85)]
        if bar == 15:
            hits = [(1, .9), (2.5, .5), (2.75, .55), (3, .7), (3.25, .75), (3.5, .85),
                    (3.75, .95)]
        for beat, velocity in hits:
            vel = velocity * rng.uniform(.94, 1.0)
            kit.add(_jitter(rng, GRID.at(bar, beat)), s.pan(ins.snare(rng, vel), 0.05))
        # Hats on the eighths, the off-beats louder; an open hat at the end of every second
        # bar (not over the fills) and, in section B, on the and of 2 of every other bar.
        for eighth in range(8):
            beat = eighth / 2
            off = eighth % 2 == 1
            open_hat = (beat == 3.5 and bar % 2 == 1 and not last_of_phrase) or \
                       (bar >= SECTION_B and beat == 1.5 and bar % 2 == 0)
            vel = (.62 if off else .42) * rng.uniform(.9, 1.0)
            kit.add(_jitter(rng, GRID.at(bar, beat)),
                    s.pan(ins.hat(rng, vel * (1.1 if open_hat else 1.0), open_hat), 0.35))
        # Shaker on every sixteenth, left of centre, accented on the second of each pair.
        for sixteenth in range(16):
            vel = (.22, .12, .3, .14)[sixteenth % 4] * rng.uniform(.85, 1.0)
            kit.add(_jitter(rng, GRID.at(bar, sixteenth / 4), 3.0),
                    s.pan(ins.shaker(rng, vel), -0.45))
    for bar in (0, SECTION_B):
        kit.add(GRID.at(bar), ins.crash(rng, 0.7))
    room = s.room_impulse(rng, 1.4, 0.9)
    kit_sum = kit.buf + 0.1 * s.convolve(kit.buf, room, loop=True)
    # Noise hits peak far above their body; bend the loudest spikes so the kit can sit at a
    # fair level under the normalised mix.
    return s.limit(kit_sum, s.rms(kit_sum) * 10 ** (13 / 20))


# ---- x8: pad and keys ------------------------------------------------------------------------

# Keys rhythm of section B: the 3-3-2 pattern in eighths-and-a-half, cycling the chord.
ARP_BEATS = (0, .75, 1.5, 2, 2.75, 3.5)
ARP_ORDER = (0, 1, 2, 3, 2, 1)


def render_x8(rng):
    pads = s.Timeline(GRID.frames, loop=True)
    keys = s.Timeline(GRID.frames, loop=True)
    cache = {}
    bar_seconds = GRID.bar / s.RATE
    for bar in range(GRID.bars):
        voicing = _pad_voicing(bar)
        key = tuple(voicing)
        if key not in cache:
            cache[key] = ins.pad(rng, voicing, bar_seconds - 0.02)
        pads.add(GRID.at(bar), cache[key])
        if bar < SECTION_B:
            # Off-beat stabs: the chord on each "and", the last one of the bar shorter.
            for beat in (.5, 1.5, 2.5, 3.5):
                vel = .75 if beat in (.5, 2.5) else .6
                for i, midi in enumerate(voicing[:3]):
                    tone = ins.keys(float(s.midi_hz(midi + 12)), GRID.seconds(.28), vel)
                    keys.add(GRID.at(bar, beat), s.pan(tone, -0.3 + 0.3 * i))
        else:
            for beat, which in zip(ARP_BEATS, ARP_ORDER):
                midi = voicing[which] + 12
                tone = ins.keys(float(s.midi_hz(midi)), GRID.seconds(.6), .7, brightness=.8)
                keys.add(GRID.at(bar, beat), s.pan(tone, -0.5 + 0.33 * which))
    echo_wet = s.echo(keys.buf, GRID.length(.75), 0.3, 3, loop=True)
    dry = pads.buf * 0.9 + keys.buf * 0.34 + echo_wet * 0.1
    room = s.room_impulse(rng, 2.2, 1.8)
    return dry + 0.28 * s.convolve(dry, room, loop=True)


# ---- x16: lead -------------------------------------------------------------------------------

def melody_notes():
    """(start frame, length frames, MIDI note, velocity) of the melody."""
    line = []
    for bar, phrase in enumerate(MELODY):
        for beat, name, length in phrase:
            velocity = .95 if beat in (0, 2) else .8
            line.append((GRID.at(bar, beat), GRID.length(length) - 400, note(name), velocity))
    return line


def render_x16(rng):
    notes_hz = [(a, n, float(s.midi_hz(m)), v) for a, n, m, v in melody_notes()]
    # The lead line is drawn on a loop timeline of its own; the last note ends a beat before
    # the loop does, so the voice is silent at the loop point.
    voice = ins.lead_line(notes_hz, GRID.frames)
    lead = s.Timeline(GRID.frames, loop=True)
    lead.add(0, s.pan(voice, 0.0))
    sparkle = s.Timeline(GRID.frames, loop=True)
    for start, length, midi, velocity in melody_notes():
        if start >= GRID.at(SECTION_B):
            tone = ins.bell(float(s.midi_hz(midi + 12)), 0.9, velocity)
            sparkle.add(start, s.pan(tone, 0.25))
    dry = lead.buf * 0.8 + sparkle.buf * 0.16
    wet = s.echo(dry, GRID.length(.75), 0.35, 4, loop=True)
    room = s.room_impulse(rng, 2.2, 1.8)
    mixed = dry + 0.24 * wet
    return mixed + 0.22 * s.convolve(mixed, room, loop=True)


STEMS = (("x2", render_x2), ("x4", render_x4), ("x8", render_x8), ("x16", render_x16))


def render(seed=1604):
    """The four stems, each at its loudness in STEM_RMS_DB: {name: (frames, 2) array}."""
    out = {}
    for i, (name, fn) in enumerate(STEMS):
        stem = fn(np.random.default_rng(seed + i))
        stem *= 10 ** (STEM_RMS_DB[name] / 20.0) / s.rms(stem)
        out[name] = stem
    return out
