"""Building blocks of every sound: oscillators, envelopes, filters, space and placement.

Signals are float64 numpy arrays at RATE samples per second; stereo signals have the shape
(frames, 2). Everything is deterministic: noise comes from generators seeded by the caller.
"""

import numpy as np

RATE = 48000
NYQUIST = RATE / 2


def seconds(n):
    """Frame count of a duration in seconds (rounded)."""
    return int(round(n * RATE))


def time_axis(frames):
    """Seconds of each frame from 0."""
    return np.arange(frames) / RATE


def midi_hz(note):
    """Frequency of a MIDI note number (A4 = 69 = 440 Hz)."""
    return 440.0 * 2.0 ** ((np.asarray(note, dtype=float) - 69.0) / 12.0)


def phase_of(freq):
    """Running phase (radians) of a frequency curve, starting at zero on the first frame."""
    freq = np.asarray(freq, dtype=float)
    phase = np.empty_like(freq)
    phase[0] = 0.0
    np.cumsum(freq[:-1] * (2.0 * np.pi / RATE), out=phase[1:])
    return phase


# ---- harmonic recipes ------------------------------------------------------------------------
# Amplitude of harmonic k (1-based) for the classic waveforms, so every oscillator is a
# band-limited sum of sines and nothing folds back above the Nyquist frequency.

def saw_harmonic(k):
    return 1.0 / k


def square_harmonic(k):
    return 1.0 / k if k % 2 else 0.0


def triangle_harmonic(k):
    return (1.0 if (k // 2) % 2 == 0 else -1.0) / (k * k) if k % 2 else 0.0


def pulse_harmonic(width):
    """Pulse of the given duty cycle (0.5 is a square)."""
    return lambda k: np.sin(np.pi * k * width) / k


def lowpass_gain(freq, cutoff, order=2):
    """Gain of a smooth low-pass of the given order at `freq` (arrays broadcast)."""
    return 1.0 / np.sqrt(1.0 + (np.asarray(freq) / np.maximum(cutoff, 1.0)) ** (2 * order))


def highpass_gain(freq, cutoff, order=2):
    """Gain of a smooth high-pass of the given order at `freq`."""
    f = np.maximum(np.asarray(freq, dtype=float), 1e-3)
    return 1.0 / np.sqrt(1.0 + (cutoff / f) ** (2 * order))


def additive(freq, harmonic, cutoff=None, order=2, max_harmonics=80, phase=None, reach=6.0):
    """Sum of harmonics of a (possibly moving) fundamental `freq` (scalar or per-frame array)
    whose running phase is `phase`.

    `harmonic(k)` gives each harmonic's amplitude; `cutoff` (Hz, scalar or per-frame) shapes
    them with a low-pass, so a falling cutoff is the classic filter sweep. Harmonics above
    0.45 of the rate, or more than `reach` times the highest cutoff, are left out (band
    limited, and nothing computed that could not be heard).
    """
    if phase is None:
        raise ValueError("additive needs the phase of the fundamental")
    freq = np.asarray(freq, dtype=float)
    top = float(np.max(freq))
    low = float(np.min(freq))
    peak_cut = None if cutoff is None else float(np.max(cutoff))
    out = np.zeros_like(phase)
    # sin(k x) by the recurrence sin(k x) = 2 cos(x) sin((k-1) x) - sin((k-2) x): one
    # multiply-add per harmonic instead of a sine.
    twice_cos = 2.0 * np.cos(phase)
    before = np.zeros_like(phase)
    current = np.sin(phase)
    for k in range(1, max_harmonics + 1):
        if k * top > 0.45 * RATE:
            break
        if peak_cut is not None and k * low > reach * peak_cut:
            break
        a = harmonic(k)
        if a != 0:
            if cutoff is None:
                out += a * current
            else:
                out += (a * lowpass_gain(k * freq, cutoff, order)) * current
        before, current = current, twice_cos * current - before
    return out


def tone(freq, frames, harmonic, cutoff=None, order=2, detune_cents=0.0, phase0=0.0, reach=6.0):
    """Additive oscillator at a steady or moving pitch for `frames` frames, starting at phase
    `phase0` (radians)."""
    f = np.broadcast_to(np.asarray(freq, dtype=float) * 2 ** (detune_cents / 1200.0),
                        (frames,)).copy()
    return additive(f, harmonic, cutoff, order, phase=phase_of(f) + phase0, reach=reach)


def sine(freq, frames, phase0=0.0):
    f = np.broadcast_to(np.asarray(freq, dtype=float), (frames,)).copy()
    return np.sin(phase_of(f) + phase0)


def fm(carrier, ratio, index, frames):
    """Two-operator FM: a sine carrier whose phase a sine at `ratio` times its pitch modulates
    with the (scalar or per-frame) `index`."""
    f = np.broadcast_to(np.asarray(carrier, dtype=float), (frames,)).copy()
    ph = phase_of(f)
    return np.sin(ph + np.asarray(index) * np.sin(ratio * ph))


# ---- envelopes -------------------------------------------------------------------------------

def adsr(frames, attack, decay, sustain, release, gate):
    """Attack (linear), decay (exponential, time constant `decay`) to `sustain`, held until
    `gate` seconds, then a release that reaches exactly zero after `release` seconds. The
    result has `frames` frames; anything after the release is zero."""
    t = time_axis(frames)
    a = max(attack, 1e-4)
    env = np.where(t < a, t / a, sustain + (1.0 - sustain) * np.exp(-(t - a) / max(decay, 1e-4)))
    at_gate = env[min(frames - 1, seconds(gate))] if frames else 0.0
    x = np.clip((t - gate) / max(release, 1e-4), 0.0, 1.0)
    shape = (np.exp(-4.0 * x) - np.exp(-4.0)) / (1.0 - np.exp(-4.0))
    return np.where(t < gate, env, at_gate * shape)


def percussive(frames, attack, tau, tail=0.004):
    """A hit: linear attack, exponential decay with time constant `tau`, and a short final fade
    so the sound ends on zero."""
    t = time_axis(frames)
    a = max(attack, 1e-4)
    env = np.where(t < a, t / a, np.exp(-(t - a) / tau))
    return env * end_fade(frames, tail)


def end_fade(frames, length):
    """1 everywhere except a cosine fade to zero over the last `length` seconds."""
    n = min(frames, max(1, seconds(length)))
    out = np.ones(frames)
    out[frames - n:] = 0.5 + 0.5 * np.cos(np.linspace(0.0, np.pi, n))
    return out


def start_fade(frames, length):
    n = min(frames, max(1, seconds(length)))
    out = np.ones(frames)
    out[:n] = 0.5 - 0.5 * np.cos(np.linspace(0.0, np.pi, n))
    return out


# ---- filters by spectrum ---------------------------------------------------------------------

def spectral_filter(x, response, wrap=True):
    """Filters `x` (mono or stereo) by a zero-phase frequency response `response(freqs)`.

    The filter is circular: for a loop that is exactly right; for a one-off sound pass
    wrap=False to pad it first so nothing leaks from its end into its start."""
    x = np.asarray(x, dtype=float)
    n = x.shape[0]
    pad = 0 if wrap else min(n, seconds(0.05))
    if pad:
        x = np.concatenate([x, np.zeros((pad,) + x.shape[1:])])
    spectrum = np.fft.rfft(x, axis=0)
    gain = response(np.fft.rfftfreq(x.shape[0], 1.0 / RATE))
    spectrum *= gain[:, None] if x.ndim == 2 else gain
    y = np.fft.irfft(spectrum, x.shape[0], axis=0)
    return y[:n]


def band(lo=None, hi=None, order=2):
    """A response for spectral_filter: high-pass at `lo` and/or low-pass at `hi`."""
    def response(f):
        g = np.ones_like(f)
        if lo is not None:
            g = g * highpass_gain(f, lo, order)
        if hi is not None:
            g = g * lowpass_gain(f, hi, order)
        return g
    return response


def noise(rng, frames, channels=1):
    """White noise, uniform power, from the given generator."""
    shape = (frames,) if channels == 1 else (frames, channels)
    return rng.standard_normal(shape) * 0.5


# ---- stereo ----------------------------------------------------------------------------------

def pan(mono, position):
    """Constant-power placement of a mono signal: -1 left, 0 centre, +1 right."""
    angle = (np.clip(position, -1.0, 1.0) + 1.0) * np.pi / 4.0
    return np.stack([mono * np.cos(angle), mono * np.sin(angle)], axis=1) * np.sqrt(2.0)


def stereo(mono):
    return np.stack([mono, mono], axis=1)


# ---- placing sounds on a timeline ------------------------------------------------------------

class Timeline:
    """A stereo buffer that sounds are added into at sample positions.

    A loop timeline (loop=True) wraps: whatever rings past the end continues at the start,
    so the finished buffer is exactly one seamless period of the music. A one-shot timeline
    grows as needed instead."""

    def __init__(self, frames, loop):
        self.frames = frames
        self.loop = loop
        self.buf = np.zeros((frames, 2))

    def add(self, start, sound):
        sound = np.asarray(sound, dtype=float)
        if sound.ndim == 1:
            sound = stereo(sound)
        n = sound.shape[0]
        if self.loop:
            pos = start % self.frames
            done = 0
            while done < n:
                take = min(n - done, self.frames - pos)
                self.buf[pos:pos + take] += sound[done:done + take]
                done += take
                pos = 0
        else:
            if start < 0:
                sound = sound[-start:]
                start = 0
                n = sound.shape[0]
            if start + n > self.buf.shape[0]:
                grow = start + n - self.buf.shape[0]
                self.buf = np.concatenate([self.buf, np.zeros((grow, 2))])
            self.buf[start:start + n] += sound
        return self


def overlay(*sounds):
    """Sum of sounds of different lengths (all mono or all stereo), padded to the longest."""
    frames = max(x.shape[0] for x in sounds)
    out = np.zeros((frames,) + sounds[0].shape[1:])
    for x in sounds:
        out[:x.shape[0]] += x
    return out


# ---- space: reverb and delay -----------------------------------------------------------------

def room_impulse(rng, length, t60, predelay=0.012, damping=0.45, bright=4000.0):
    """A stereo reverb impulse response: early reflections, then decaying noise whose highs die
    `damping` times sooner than its lows. Normalised to unit energy per channel."""
    frames = seconds(length)
    t = time_axis(frames)
    raw = noise(rng, frames, 2)
    low = spectral_filter(raw, band(hi=bright, order=1))
    high = raw - low
    decay_low = np.exp(-6.91 * t / t60)[:, None]
    decay_high = np.exp(-6.91 * t / (t60 * damping))[:, None]
    ir = low * decay_low + high * decay_high
    ir *= start_fade(frames, 0.006)[:, None]
    ir *= end_fade(frames, 0.2)[:, None]
    shift = seconds(predelay)
    ir = np.concatenate([np.zeros((shift, 2)), ir])[:frames]
    # A few early reflections, different per side, give the room its size.
    for i, (ms, gain) in enumerate([(7, 0.9), (13, 0.7), (19, 0.55), (29, 0.4), (41, 0.3)]):
        ir[seconds(ms / 1000.0), i % 2] += gain * 8.0
        ir[seconds((ms + 3) / 1000.0), (i + 1) % 2] += gain * 6.0
    ir /= np.sqrt(np.sum(ir ** 2, axis=0, keepdims=True))
    return ir


def convolve(x, ir, loop):
    """Convolves each channel of stereo `x` with the same channel of `ir`. A loop is convolved
    circularly (the tail of the end rings into the start); otherwise the result is longer by
    the impulse's length."""
    x = np.asarray(x, dtype=float)
    if loop:
        n = x.shape[0]
        folded = np.zeros((n, 2))
        for start in range(0, ir.shape[0], n):
            part = ir[start:start + n]
            folded[:part.shape[0]] += part
        spec = np.fft.rfft(x, axis=0) * np.fft.rfft(folded, axis=0)
        return np.fft.irfft(spec, n, axis=0)
    n = x.shape[0] + ir.shape[0]
    size = 1 << (n - 1).bit_length()
    spec = np.fft.rfft(x, size, axis=0) * np.fft.rfft(ir, size, axis=0)
    return np.fft.irfft(spec, size, axis=0)[:n]


def echo(x, delay, feedback, repeats, loop, pingpong=True, tone_hz=3500.0):
    """Wet signal of a feedback delay: `repeats` echoes `delay` frames apart, each `feedback`
    quieter and a little darker; ping-pong swaps the sides on every repeat."""
    x = np.asarray(x, dtype=float)
    frames = x.shape[0]
    total = frames if loop else frames + delay * repeats
    tap = np.zeros((total, 2))
    tap[:frames] = x
    wet = np.zeros((total, 2))
    darken = band(hi=tone_hz, order=1)
    for _ in range(repeats):
        tap = np.roll(tap, delay, axis=0) * feedback
        tap = spectral_filter(tap, darken)
        if pingpong:
            tap = tap[:, ::-1]
        wet += tap
    return wet


def smooth(curve, length):
    """A control curve (pitch, cutoff, gain) with its steps rounded off over about `length`
    seconds: two passes of a moving average, so a sudden change becomes a short S-curve
    instead of a click."""
    n = max(1, seconds(length) // 2)
    out = np.asarray(curve, dtype=float)
    for _ in range(2):
        padded = np.concatenate([np.full(n, out[0]), out, np.full(n, out[-1])])
        sums = np.cumsum(np.concatenate([[0.0], padded]))
        out = (sums[2 * n + 1:] - sums[:-2 * n - 1]) / (2 * n + 1)
    return out


def soft_clip(x, drive=1.0):
    """Gentle saturation that keeps small signals nearly as they were."""
    return np.tanh(drive * x) / np.tanh(drive)


def limit(x, threshold, knee=0.4):
    """Leaves everything below `threshold` untouched and bends what is above it smoothly
    towards a ceiling of threshold * (1 + knee): tames the rare peaks of noisy drums without
    dulling the rest."""
    x = np.asarray(x, dtype=float)
    mag = np.abs(x)
    room = threshold * knee
    over = mag > threshold
    bent = threshold + room * np.tanh((mag - threshold) / room)
    return np.where(over, np.sign(x) * bent, x)


def rms(x):
    return float(np.sqrt(np.mean(np.square(x)))) if np.size(x) else 0.0


def db(value):
    return 20.0 * np.log10(max(value, 1e-12))
