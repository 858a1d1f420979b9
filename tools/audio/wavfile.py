"""Reading and writing the 16-bit stereo WAV files the game ships."""

import wave

import numpy as np

from synth import RATE

FULL_SCALE = 32767.0


def quantise(x, rng=None):
    """Float stereo in -1..1 to 16-bit integers. With a generator, adds triangular dither of
    one step, so quiet reverb tails fade into noise instead of into distortion."""
    scaled = np.asarray(x, dtype=float) * FULL_SCALE
    if rng is not None:
        scaled = scaled + rng.random(scaled.shape) - rng.random(scaled.shape)
    return np.clip(np.round(scaled), -32768, 32767).astype(np.int16)


def write(path, pcm):
    """Writes int16 frames of shape (frames, 2) as a 48 kHz stereo WAV."""
    pcm = np.asarray(pcm, dtype=np.int16)
    if pcm.ndim != 2 or pcm.shape[1] != 2:
        raise ValueError(f"{path}: expected stereo frames, got shape {pcm.shape}")
    with wave.open(str(path), "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.astype("<i2").tobytes())


class WavError(Exception):
    pass


def read(path):
    """A 16-bit PCM WAV as float frames (frames, channels) in -1..1, with its rate and
    channel count. Raises WavError naming the file when it is not such a file."""
    try:
        with wave.open(str(path), "rb") as w:
            channels, width, rate = w.getnchannels(), w.getsampwidth(), w.getframerate()
            frames = w.getnframes()
            data = w.readframes(frames)
    except (wave.Error, EOFError, OSError) as e:
        raise WavError(f"{path}: cannot read as WAV ({e})") from e
    if width != 2:
        raise WavError(f"{path}: {8 * width}-bit samples, expected 16-bit PCM")
    pcm = np.frombuffer(data, dtype="<i2").reshape(-1, channels)
    return pcm.astype(float) / FULL_SCALE, rate, channels
