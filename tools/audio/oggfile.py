"""Ogg Vorbis through Debian's vorbis-tools: the music is written as a WAV, encoded with oggenc
and read back with oggdec for the checks (apt-get install vorbis-tools).

Encoding is reproducible: a fixed quality and a fixed stream serial number (oggenc otherwise
picks a random one), so the same WAV always gives the same bytes with the same encoder.
"""
import os
import shutil
import subprocess
import tempfile

import wavfile

# oggenc's quality scale: 4 is about 128 kbit/s for our stereo music, 8 about 190. A loop is
# encoded at the lowest of these whose decoded seam still passes the checks: the encoder sees
# a file's two ends apart, and at low qualities its noise there can click where the loop joins.
QUALITIES = (4, 5, 6, 7, 8)
SERIAL = 1


class OggError(Exception):
    pass


def _tool(name):
    path = shutil.which(name)
    if not path:
        raise OggError(f"{name} is needed to write and check Ogg Vorbis music "
                       "(apt-get install vorbis-tools)")
    return path


def encode(wav_path, ogg_path, quality):
    """Encodes a WAV file into an Ogg Vorbis file (the WAV is left in place)."""
    result = subprocess.run([_tool("oggenc"), "--quiet", "--quality", str(quality),
                             "--serial", str(SERIAL), "--output", ogg_path, wav_path],
                            capture_output=True, text=True)
    if result.returncode != 0:
        raise OggError(f"oggenc {wav_path}: {result.stderr.strip()}")


def write_loop(path, pcm16, acceptable):
    """Writes 16-bit frames (as wavfile.write takes them) as an Ogg Vorbis file at the lowest
    quality for which acceptable(decoded frames) holds; returns that quality. Raises OggError
    when even the highest one fails."""
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "music.wav")
        wavfile.write(wav, pcm16)
        for quality in QUALITIES:
            encode(wav, path, quality)
            decoded, _, _ = read(path)
            if acceptable(decoded):
                return quality
    raise OggError(f"{path}: no quality up to {QUALITIES[-1]} keeps the loop seamless")


def read(path):
    """Decodes an Ogg Vorbis file: float frames (frames, channels), rate, channel count, as
    wavfile.read gives them. Raises OggError naming the file when it cannot."""
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "decoded.wav")
        result = subprocess.run([_tool("oggdec"), "--quiet", "--output", wav, path],
                                capture_output=True, text=True)
        if result.returncode != 0:
            raise OggError(f"{path}: cannot decode as Ogg Vorbis ({result.stderr.strip()})")
        try:
            return wavfile.read(wav)
        except wavfile.WavError as e:
            raise OggError(f"{path}: {e}") from e
