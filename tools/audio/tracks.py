"""The two whole tracks played on the music source: the menu loop ("1") and the comic loop
("6"). Both are loops rendered on loop timelines, like the level stems."""

import numpy as np

import instruments as ins
import synth as s
from theory import Grid, note, notes

# ---- menu: calm, 80 BPM, 8 bars of 4/4 (24 s) ------------------------------------------------

MENU_GRID = Grid(frames_per_beat=36000, beats_per_bar=4, bars=8)

# Per bar: bass root and the rootless voicing above it. The level's chords, softened with
# sevenths and ninths: Am9, Fmaj9, Cmaj7, G6, Am9, Fmaj9, Dm9, Esus4 then E.
MENU_CHORDS = [
    ("A1", "C4 E4 G4 B4"), ("F1", "A3 C4 E4 G4"), ("C2", "G3 B3 C4 E4"), ("G1", "G3 B3 D4 E4"),
    ("A1", "C4 E4 G4 B4"), ("F1", "A3 C4 E4 G4"), ("D2", "F3 A3 C4 E4"), ("E2", "A3 B3 E4"),
]
MENU_LAST_HALF = "G#3 B3 E4"  # the sus4 of the last bar resolves halfway through

# The level's hook at half speed on a soft flute, so the menu already hums the game's tune.
MENU_MELODY = [
    [(0, "A4", 1), (1, "C5", 1), (2, "E5", 2)],
    [(0, "D5", 1), (1, "C5", 1), (2, "E5", 2)],
    [(0, "G4", 1), (1, "C5", 1), (2, "E5", 1.5), (3.5, "D5", .5)],
    [(0, "D5", 3)],
    [(0, "A4", 1), (1, "C5", 1), (2, "E5", 1), (3, "G5", 1)],
    [(0, "A5", 2), (2, "G5", 1), (3, "E5", 1)],
    [(0, "F5", 1.5), (1.5, "E5", .5), (2, "D5", 2)],
    [(0, "E5", 1), (1, "D5", .5), (1.5, "C5", .5), (2, "B4", 1.5)],
]

ARP = (0, 1, 2, 3, 4, 3, 2, 1)  # eighth-note order through the voicing, top note doubled


def menu(seed=11):
    rng = np.random.default_rng(seed)
    g = MENU_GRID
    pads = s.Timeline(g.frames, loop=True)
    keys = s.Timeline(g.frames, loop=True)
    low = s.Timeline(g.frames, loop=True)
    lead = s.Timeline(g.frames, loop=True)
    for bar, (root, voicing) in enumerate(MENU_CHORDS):
        tones = notes(voicing)
        halves = [(0, tones, 4)]
        if bar == len(MENU_CHORDS) - 1:
            halves = [(0, tones, 2), (2, notes(MENU_LAST_HALF), 2)]
        for start, chord, beats in halves:
            pads.add(g.at(bar, start), ins.pad(rng, chord, g.seconds(beats) - 0.05, 0.8))
            voices = chord + [chord[0] + 12, chord[1] + 12]
            for i in range(int(beats * 2)):
                midi = voices[ARP[(start * 2 + i) % len(ARP)] % len(voices)] + 12
                vel = (.5 if i % 2 == 0 else .38) * rng.uniform(.9, 1.0)
                tone = ins.keys(float(s.midi_hz(midi)), g.seconds(1.2), vel, .55, attack=.008)
                keys.add(g.at(bar, start + i / 2), s.pan(tone, np.sin(i * 0.9) * 0.6))
        tone = ins.bass(float(s.midi_hz(note(root) + 12)), g.seconds(3.9), 0.35, attack=0.04)
        low.add(g.at(bar), s.pan(tone, 0.0))
        for beat, name, length in MENU_MELODY[bar]:
            tone = ins.flute(rng, float(s.midi_hz(note(name))), g.seconds(length) - 0.04, .8)
            lead.add(g.at(bar, beat), s.pan(tone, 0.1))
    dry = pads.buf * 0.8 + keys.buf * 0.28 + low.buf * 0.3 + lead.buf * 0.3
    dry += 0.12 * s.echo(keys.buf + lead.buf, g.length(1.5), 0.35, 3, loop=True)
    room = s.room_impulse(rng, 3.2, 2.8)
    return dry + 0.35 * s.convolve(dry, room, loop=True)


# ---- comic: gentle, a music-box waltz in C major, 96 BPM, 16 bars of 3/4 (30 s) --------------

COMIC_GRID = Grid(frames_per_beat=30000, beats_per_bar=3, bars=16)

COMIC_CHORDS = [
    ("C2", "E3 G3 C4"), ("A1", "E3 A3 C4"), ("F1", "F3 A3 C4"), ("G1", "D3 G3 B3"),
    ("C2", "E3 G3 C4"), ("E2", "E3 G3 B3"), ("F1", "F3 A3 C4"), ("G1", "D3 G3 B3"),
    ("A1", "E3 A3 C4"), ("E2", "E3 G3 B3"), ("F1", "F3 A3 C4"), ("C2", "E3 G3 C4"),
    ("F1", "F3 A3 C4"), ("G1", "D3 G3 B3"), ("C2", "E3 G3 C4"), ("G1", "D3 F3 B3"),
]

COMIC_MELODY = [
    [(0, "E5", 1), (1, "G5", 1), (2, "C6", 1)],
    [(0, "B5", 1.5), (1.5, "A5", .5), (2, "E5", 1)],
    [(0, "F5", 1), (1, "A5", 1), (2, "C6", 1)],
    [(0, "B5", 2), (2, "G5", 1)],
    [(0, "E5", 1), (1, "G5", 1), (2, "E6", 1)],
    [(0, "D6", 1.5), (1.5, "C6", .5), (2, "B5", 1)],
    [(0, "A5", 1), (1, "C6", 1), (2, "A5", 1)],
    [(0, "G5", 3)],
    [(0, "C6", 1), (1, "B5", 1), (2, "A5", 1)],
    [(0, "G5", 1), (1, "B5", 1), (2, "E5", 1)],
    [(0, "F5", 1), (1, "A5", 1), (2, "C6", 1)],
    [(0, "E6", 2), (2, "C6", 1)],
    [(0, "A5", 1), (1, "C6", 1), (2, "F6", 1)],
    [(0, "E6", 1), (1, "D6", 1), (2, "B5", 1)],
    [(0, "C6", 2), (2, "G5", 1)],
    [(0, "F5", 1), (1, "D5", 1), (2, "B4", 1)],
]


def comic(seed=23):
    rng = np.random.default_rng(seed)
    g = COMIC_GRID
    pads = s.Timeline(g.frames, loop=True)
    waltz = s.Timeline(g.frames, loop=True)
    box = s.Timeline(g.frames, loop=True)
    for bar, (root, voicing) in enumerate(COMIC_CHORDS):
        tones = notes(voicing)
        pads.add(g.at(bar), ins.pad(rng, tones, g.seconds(3) - 0.05, 0.6))
        # Oom-pah-pah: the root on one, the chord on two and three.
        tone = ins.keys(float(s.midi_hz(note(root) + 12)), g.seconds(.9), .6, .5, attack=.01)
        waltz.add(g.at(bar), s.pan(tone, 0.0))
        for beat in (1, 2):
            for i, midi in enumerate(tones):
                vel = (.32 if beat == 1 else .26) * rng.uniform(.9, 1.0)
                tone = ins.keys(float(s.midi_hz(midi)), g.seconds(.55), vel, .4, attack=.012)
                waltz.add(g.at(bar, beat), s.pan(tone, -0.4 + 0.4 * i))
        for beat, name, length in COMIC_MELODY[bar]:
            vel = (.9 if beat == 0 else .75) * rng.uniform(.92, 1.0)
            tone = ins.bell(float(s.midi_hz(note(name))), max(1.2, g.seconds(length) + .6), vel)
            box.add(g.at(bar, beat), s.pan(tone, 0.15))
    dry = pads.buf * 0.55 + waltz.buf * 0.3 + box.buf * 0.3
    dry += 0.1 * s.echo(box.buf, g.length(1), 0.3, 3, loop=True)
    room = s.room_impulse(rng, 3.0, 2.4)
    return dry + 0.3 * s.convolve(dry, room, loop=True)


TRACKS = (("menu", menu, MENU_GRID), ("comic", comic, COMIC_GRID))
