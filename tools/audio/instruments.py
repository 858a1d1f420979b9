"""The instruments: one function per voice, each returning the sound of one note or hit.

Mono voices return 1-D arrays, stereo voices (frames, 2). Velocities run 0..1. Every sound
starts and ends on zero, so placing it anywhere on a timeline never clicks.
"""

import numpy as np

import synth as s
from synth import RATE


# ---- drums -----------------------------------------------------------------------------------

def kick(rng, velocity=1.0):
    """A round electronic kick: a sine that drops from about 160 Hz to 46 Hz, and a click."""
    frames = s.seconds(0.42)
    t = s.time_axis(frames)
    pitch = 46.0 + 115.0 * np.exp(-t / 0.030) + 40.0 * np.exp(-t / 0.004)
    body = np.sin(s.phase_of(pitch)) * s.percussive(frames, 0.0006, 0.16, tail=0.03)
    body = s.soft_clip(1.3 * body, 1.6)
    click = s.spectral_filter(s.noise(rng, frames), s.band(1500, 7000), wrap=False)
    click *= s.percussive(frames, 0.0003, 0.0025)
    return velocity * (0.95 * body + 0.35 * click)


def snare(rng, velocity=1.0):
    """Tuned body around 190 Hz with a rattle of band-passed noise."""
    frames = s.seconds(0.30)
    t = s.time_axis(frames)
    body = 0.6 * np.sin(s.phase_of(190.0 * (1 + 0.3 * np.exp(-t / 0.01)))) * np.exp(-t / 0.05)
    body += 0.3 * np.sin(s.phase_of(335.0 * (1 + 0.2 * np.exp(-t / 0.01)))) * np.exp(-t / 0.035)
    rattle = s.spectral_filter(s.noise(rng, frames), s.band(1300, 9000), wrap=False)
    rattle *= np.exp(-t / 0.075)
    out = (0.7 * body + 1.5 * rattle) * s.percussive(frames, 0.0007, 10.0, tail=0.03)
    return velocity * out


# Inharmonic partials of a small cymbal; with noise above them they make the hats and crash.
_METAL = (3180.0, 4750.0, 6130.0, 7320.0, 8720.0, 10330.0)


def _metal(rng, frames):
    t = s.time_axis(frames)
    ring = sum(np.sin(2 * np.pi * f * t + rng.uniform(0, 2 * np.pi)) for f in _METAL)
    return 0.08 * ring


def hat(rng, velocity=1.0, open_hat=False):
    """Closed (short) or open (ringing) hi-hat."""
    frames = s.seconds(0.55 if open_hat else 0.09)
    tau = 0.14 if open_hat else 0.018
    raw = s.noise(rng, frames) + _metal(rng, frames)
    bright = s.spectral_filter(raw, s.band(7000, 15000), wrap=False)
    return velocity * 0.9 * bright * s.percussive(frames, 0.0008, tau, tail=0.02)


def shaker(rng, velocity=1.0):
    """A soft shaker grain: noise between 4.5 and 11 kHz with a slow attack."""
    frames = s.seconds(0.09)
    grain = s.spectral_filter(s.noise(rng, frames), s.band(4500, 11000), wrap=False)
    return velocity * 0.8 * grain * s.percussive(frames, 0.008, 0.022, tail=0.02)


def crash(rng, velocity=1.0):
    """A wide cymbal swell that dies over two seconds (stereo)."""
    frames = s.seconds(2.4)
    left = s.noise(rng, frames) + _metal(rng, frames)
    right = s.noise(rng, frames) + _metal(rng, frames)
    raw = np.stack([left, right], axis=1)
    bright = s.spectral_filter(raw, s.band(2800, 13000), wrap=False)
    env = s.percussive(frames, 0.002, 0.55, tail=0.3)
    return velocity * 0.55 * bright * env[:, None]


# ---- pitched voices --------------------------------------------------------------------------

def bass(freq, length, velocity=1.0, attack=0.003):
    """Plucked synth bass: saw and square through a low-pass that closes after the attack,
    over a sine at the fundamental for weight."""
    release = 0.045
    frames = s.seconds(length + release)
    t = s.time_axis(frames)
    # The filter never closes below ~300 Hz: the bass must carry the tune on small speakers
    # too, where its fundamental is lost.
    cutoff = 300.0 + 1300.0 * velocity * np.exp(-t / 0.1)
    mix = lambda k: 0.6 * s.saw_harmonic(k) + 0.5 * s.square_harmonic(k)
    body = s.tone(freq, frames, mix, cutoff=cutoff, order=2, reach=5.0)
    sub = s.sine(freq, frames)
    env = s.adsr(frames, attack, 0.22, 0.7, release, length)
    return s.soft_clip((0.6 * body + 0.4 * sub) * env, 1.4) * velocity


def pad(rng, notes, length, brightness=1.0):
    """A warm pad chord: three saws per note (one in tune in the middle, two detuned to the
    sides) under a low-pass that opens slowly (stereo)."""
    release = 0.8
    frames = s.seconds(length + release)
    t = s.time_axis(frames)
    cutoff = brightness * (700.0 + 900.0 * (1.0 - np.exp(-t / 0.9)))
    env = s.adsr(frames, 0.35, 1.2, 0.85, release, length)
    out = np.zeros((frames, 2))
    for note in notes:
        f = float(s.midi_hz(note))
        for cents, side, gain in ((-7.0, -0.75, 0.8), (0.0, 0.0, 1.0), (7.0, 0.75, 0.8)):
            voice = s.tone(f, frames, s.saw_harmonic, cutoff=cutoff, order=2,
                           detune_cents=cents, phase0=rng.uniform(0, 2 * np.pi), reach=3.0)
            out += s.pan(gain * voice * env, side)
    return out / max(1, len(notes))


def keys(freq, length, velocity=1.0, brightness=1.0, attack=0.003):
    """An electric-piano note: a two-operator FM voice whose bark fades fast, plus a soft
    bell-like tine."""
    release = 0.06
    frames = s.seconds(length + release)
    t = s.time_axis(frames)
    index = brightness * (1.6 * velocity * np.exp(-t / 0.09) + 0.25)
    body = s.fm(freq, 1.0, index, frames)
    tine = s.fm(freq * 4.0, 1.0, 0.4 * np.exp(-t / 0.03), frames) * np.exp(-t / 0.05)
    env = s.adsr(frames, attack, 0.35, 0.25, release, length)
    return (body + 0.18 * tine) * env * velocity


def bell(freq, length, velocity=1.0):
    """A music-box or glockenspiel tine: a few partials, the high ones dying first."""
    frames = s.seconds(length)
    t = s.time_axis(frames)
    partials = ((1.0, 1.0, 1.0), (2.0, 0.45, 0.55), (3.01, 0.18, 0.35), (4.17, 0.14, 0.2),
                (5.43, 0.07, 0.12))
    out = np.zeros(frames)
    for ratio, amp, decay in partials:
        f = freq * ratio
        if f > 0.45 * RATE:
            continue
        out += amp * np.sin(2 * np.pi * f * t) * np.exp(-t / (length * 0.35 * decay))
    return out * s.percussive(frames, 0.0015, 1e9, tail=min(0.05, length / 4)) * velocity


def flute(rng, freq, length, velocity=1.0):
    """A breathy, soft lead: mostly sine with a little of the next two harmonics, a late
    vibrato and some breath noise."""
    release = 0.18
    frames = s.seconds(length + release)
    t = s.time_axis(frames)
    vib = 1.0 + 0.004 * np.clip((t - 0.25) / 0.4, 0, 1) * np.sin(2 * np.pi * 4.8 * t)
    f = freq * vib
    ph = s.phase_of(f)
    voice = np.sin(ph) + 0.16 * np.sin(2 * ph) + 0.05 * np.sin(3 * ph)
    breath = s.spectral_filter(s.noise(rng, frames), s.band(freq * 1.5, freq * 5), wrap=False)
    env = s.adsr(frames, 0.07, 0.4, 0.8, release, length)
    return (voice + 0.12 * breath) * env * velocity


def lead_line(notes, frames, glide=0.035):
    """The level's lead synth playing a whole melody as one voice, so that legato notes glide.

    `notes` is a list of (start frame, length in frames, frequency, velocity), sorted. Returns
    a mono line of `frames` frames: a pulse-and-saw blend with a low-pass that brightens on
    each attack and a vibrato that grows on long notes."""
    freq = np.zeros(frames)
    amp = np.zeros(frames)
    cutoff = np.full(frames, 1500.0)
    release = s.seconds(0.09)
    held = notes[0][2]
    previous_end = -10 ** 9
    previous_freq = held
    for start, length, f, velocity in notes:
        end = min(frames, start + length + release)
        n = end - start
        t = s.time_axis(n)
        curve = np.full(n, f)
        if start - previous_end < s.seconds(0.012):
            # Legato: slide from the note before.
            curve = f * (previous_freq / f) ** np.exp(-t / glide)
        vibrato = 1.0 + 0.0065 * np.clip((t - 0.2) / 0.35, 0, 1) * np.sin(2 * np.pi * 5.3 * t)
        freq[start:end] = curve * vibrato
        env = s.adsr(n, 0.006, 0.18, 0.72, 0.09, (length - 1) / RATE)
        amp[start:end] = np.maximum(amp[start:end], env * velocity)
        cutoff[start:end] = 1700.0 + 2800.0 * velocity * np.exp(-t / 0.11)
        # Between notes the pitch rests on the last one so the phase runs on smoothly.
        after = min(frames, start + length + release)
        freq[after:] = f
        previous_end = start + length
        previous_freq = f
    freq[freq == 0] = held
    # A new note's bright attack must not switch on the harmonics of the tail before it at
    # once: round the cutoff's steps off over a few milliseconds.
    cutoff = s.smooth(cutoff, 0.006)
    blend = lambda k: 0.55 * s.pulse_harmonic(0.3)(k) + 0.45 * s.saw_harmonic(k)
    voice = s.additive(freq, blend, cutoff=cutoff, order=2, phase=s.phase_of(freq), reach=4.0)
    return voice * amp
