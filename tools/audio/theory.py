"""Note names, scales and the beat grid the music is written on."""

import re

_NAME = re.compile(r"^([A-G])([#b]?)(-?\d)$")
_STEP = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}

# The game's key: A minor (its relative major, C, for the gentler pieces). Pitch classes.
A_MINOR = (9, 11, 0, 2, 4, 5, 7)


def note(name):
    """MIDI number of a note name such as "A4", "C#5" or "Bb3" (A4 = 69)."""
    m = _NAME.match(name)
    if not m:
        raise ValueError(f"not a note name: {name!r}")
    letter, accidental, octave = m.groups()
    shift = {"#": 1, "b": -1, "": 0}[accidental]
    return 12 * (int(octave) + 1) + _STEP[letter] + shift


def notes(names):
    """MIDI numbers of a space-separated list of note names."""
    return [note(n) for n in names.split()]


def scale_neighbour(midi, direction, scale=A_MINOR):
    """The nearest note of the scale strictly above (direction +1) or below (-1) `midi`."""
    m = midi + direction
    while m % 12 not in scale:
        m += direction
    return m


class Grid:
    """Beats and bars of a piece in whole frames: the tempo is chosen so that a sixteenth
    note is a whole number of frames, and a loop of whole bars is then exactly a whole number
    of frames too (no drift, no rounding at the loop point)."""

    def __init__(self, frames_per_beat, beats_per_bar, bars):
        self.beat = frames_per_beat
        self.beats_per_bar = beats_per_bar
        self.bar = frames_per_beat * beats_per_bar
        self.bars = bars
        self.frames = self.bar * bars

    def at(self, bar, beat=0.0):
        """Frame where the given beat of the given bar (both from 0) starts."""
        return int(round(bar * self.bar + beat * self.beat))

    def length(self, beats):
        """Frames of a length given in beats."""
        return int(round(beats * self.beat))

    def seconds(self, beats):
        return beats * self.beat / 48000.0

    def bpm(self):
        return 60.0 * 48000.0 / self.beat
