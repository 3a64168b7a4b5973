#!/usr/bin/env python3
"""Writes the game's original sound clips into assets/Sounds/: a short click, a looping tune and the
shower's noise. Run it by hand when a clip should change; the WAV files it makes are committed."""
import math
import random
import struct
import wave
from pathlib import Path

RATE = 22050
OUT = Path(__file__).resolve().parent.parent / "assets" / "Sounds"


def write(name, samples):
    OUT.mkdir(parents=True, exist_ok=True)
    with wave.open(str(OUT / f"{name}.wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32000)) for s in samples))


def click():
    n = int(RATE * 0.06)
    return [math.sin(2 * math.pi * 1800 * i / RATE) * math.exp(-i / (RATE * 0.008)) for i in range(n)]


def tune():
    # Eight bars of a bright major loop: a melody over a walking bass, four beats a bar at 120 bpm.
    beat = RATE // 2
    melody = [72, 76, 79, 76, 74, 77, 81, 77, 72, 76, 79, 84, 83, 79, 74, 71,
              72, 76, 79, 76, 77, 81, 84, 81, 79, 76, 74, 77, 76, 72, 74, 72]
    bass = [48, 48, 53, 53, 55, 55, 48, 48]
    out = []
    for i, note in enumerate(melody):
        f = 440 * 2 ** ((note - 69) / 12)
        fb = 440 * 2 ** ((bass[(i // 4) % len(bass)] - 69) / 12)
        for k in range(beat):
            t = k / RATE
            env = min(1.0, k / 200) * math.exp(-t * 3.0)
            out.append(0.35 * env * math.sin(2 * math.pi * f * t) + 0.2 * math.sin(2 * math.pi * fb * t) * 0.8)
    return out


def shower():
    rng = random.Random(7)
    prev = 0.0
    out = []
    for i in range(RATE * 2):
        prev = 0.7 * prev + 0.3 * rng.uniform(-1, 1)  # softened white noise
        out.append(0.4 * prev)
    return out


if __name__ == "__main__":
    write("click", click())
    write("music", tune())
    write("shower", shower())
