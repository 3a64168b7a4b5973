#!/usr/bin/env python3
"""Writes the game's sound clips into assets/Sounds/ as Ogg Vorbis (through Debian's oggenc): the click, the background tune, and the sound of
each cut scene and place (alarm, shower, a snack eaten, the bullies' jeers, two students talking, bus,
car engine, kitchen, school bell, dance music, pool, footsteps). Voices are buzzes through vowel
resonances, murmured, never words. Everything is made from sines and seeded noise, so a run always writes the same files.

    tools/make_sounds.py           write the clips
    tools/make_sounds.py --check   exit 1 if a committed clip differs from what this script makes

Levels: each clip is scaled to the peak in its LEVELS entry, so that, with the volumes the scenes
give their audio sources (the music plays at 0.2, the click at 0.8), the click sits just above the
music and the places' sounds under it. Loops end where they begin (noise is cross-faded over the
seam, tones fit a whole number of cycles into the loop)."""
import io
import math
import random
import shutil
import struct
import subprocess
import sys
import wave
from pathlib import Path

RATE = 22050
OUT = Path(__file__).resolve().parent.parent / "assets" / "Sounds"
TAU = 2 * math.pi

# Peak of each clip in the file (full scale 1.0). What a player hears is this times the audio
# source's volume: music 0.9 x 0.2 = 0.18, click 0.28 x 0.8 = 0.22.
LEVELS = {
    "click": 0.28,
    "music": 0.9,
    "alarm": 0.5,
    "shower": 0.35,
    "eating": 0.4,
    "ragging": 0.45,
    "talking": 0.35,
    "bus": 0.45,
    "car": 0.4,
    "kitchen": 0.3,
    "bell": 0.4,
    "dance": 0.7,
    "pool": 0.45,
    "footsteps": 0.45,
}


# ---- building blocks ---------------------------------------------------------------------------

def seconds(s):
    return int(round(RATE * s))


def note(midi):
    return 440.0 * 2 ** ((midi - 69) / 12)


def lowpass(samples, cutoff):
    a = 1 - math.exp(-TAU * cutoff / RATE)
    y, out = 0.0, []
    for x in samples:
        y += a * (x - y)
        out.append(y)
    return out


def highpass(samples, cutoff):
    return [x - y for x, y in zip(samples, lowpass(samples, cutoff))]


def noise(seed, n):
    rng = random.Random(seed)
    return [rng.uniform(-1, 1) for _ in range(n)]


def add(into, at, samples, gain=1.0):
    for i, s in enumerate(samples):
        if 0 <= at + i < len(into):
            into[at + i] += gain * s


def seamless(samples, loop_length):
    """Folds the tail past `loop_length` back over the start, so the loop's end runs into its start."""
    tail = len(samples) - loop_length
    out = samples[:loop_length]
    for i in range(tail):
        fade = i / tail
        out[i] = out[i] * fade + samples[loop_length + i] * (1 - fade)
    return out


def resonate(samples, freq, width):
    """A two-pole band-pass at `freq` Hz, `width` Hz wide: a vowel's formant."""
    r = math.exp(-math.pi * width / RATE)
    a1, a2 = 2 * r * math.cos(TAU * freq / RATE), -r * r
    y1 = y2 = 0.0
    out = []
    for x in samples:
        y = (1 - r) * x + a1 * y1 + a2 * y2
        y2, y1 = y1, y
        out.append(y)
    return out


# Formants (Hz) of the vowels the voices murmur.
VOWELS = {"a": (750, 1200), "e": (500, 1800), "o": (480, 850), "i": (320, 2300), "u": (350, 700)}


def syllable(length, f0, glide, vowel, seed):
    """One murmured syllable: a buzz at `f0` gliding by `glide` (a ratio) through `vowel`'s formants."""
    n = seconds(length)
    breath = noise(seed, n)
    buzz, phase = [], 0.0
    for k in range(n):
        phase = (phase + f0 * (1 + (glide - 1) * k / n) / RATE) % 1.0
        buzz.append(2 * phase - 1 + 0.15 * breath[k])
    f1, f2 = VOWELS[vowel]
    voiced = [a + 0.6 * b for a, b in zip(resonate(buzz, f1, 90), resonate(buzz, f2, 120))]
    return [v * math.sin(math.pi * k / n) ** 0.7 for k, v in enumerate(voiced)]


def normalise(samples, peak):
    top = max(abs(s) for s in samples) or 1.0
    return [s * peak / top for s in samples]


def encode(samples):
    return b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, s)) * 32767))) for s in samples)


# ---- the clips ---------------------------------------------------------------------------------

def click():
    n = seconds(0.05)
    return [math.sin(TAU * 1500 * i / RATE) * math.exp(-i / (RATE * 0.006)) for i in range(n)]


def music():
    # Eight bars of a bright major loop: a melody over a walking bass, four beats a bar at 120 bpm.
    beat = RATE // 2
    melody = [72, 76, 79, 76, 74, 77, 81, 77, 72, 76, 79, 84, 83, 79, 74, 71,
              72, 76, 79, 76, 77, 81, 84, 81, 79, 76, 74, 77, 76, 72, 74, 72]
    bass = [48, 48, 53, 53, 55, 55, 48, 48]
    out = []
    for i, m in enumerate(melody):
        f, fb = note(m), note(bass[(i // 4) % len(bass)])
        for k in range(beat):
            t = k / RATE
            env = min(1.0, k / 200, (beat - k) / 200) * math.exp(-t * 3.0)
            bass_env = min(1.0, k / 200, (beat - k) / 200)
            out.append(0.35 * env * math.sin(TAU * f * t) + 0.16 * bass_env * math.sin(TAU * fb * t))
    return out


def alarm():
    # The bedside alarm: four quick beeps and a rest, once a second.
    out = [0.0] * RATE
    beep = seconds(0.07)
    for b in range(4):
        start = seconds(0.12 * b)
        for k in range(beep):
            env = min(1.0, k / 60, (beep - k) / 60)
            t = k / RATE
            tone = math.sin(TAU * 2000 * t) + 0.3 * math.sin(TAU * 6000 * t)
            out[start + k] += env * tone
    return out


def shower():
    # Water on tiles: soft noise with a faint hiss over it.
    n = seconds(2.0)
    raw = noise(7, n + seconds(0.3))
    body = lowpass(raw, 1800)
    hiss = highpass(raw, 5000)
    return seamless([b + 0.25 * h for b, h in zip(body, hiss)], n)


def eating():
    # A snack eaten: a crisp bite, then soft chewing, every 2.4 seconds.
    n = seconds(2.4)
    out = [0.0] * (n + seconds(0.2))
    rng = random.Random(51)
    bite = seconds(0.09)
    for c in range(5):
        crunch = highpass(noise(52 + c, bite), 1800)
        add(out, seconds(0.1) + rng.randrange(seconds(0.05)),
            [s * math.exp(-k / (RATE * 0.018)) for k, s in enumerate(crunch)], rng.uniform(0.5, 1.0))
    for t in (0.5, 0.85, 1.2, 1.55, 1.9):
        chew_len = seconds(0.16)
        chew = lowpass(noise(int(t * 100), chew_len), 600)
        add(out, seconds(t), [s * math.sin(math.pi * k / chew_len) for k, s in enumerate(chew)], 1.6)
    return seamless(out, n)


def ragging():
    # The bullies: three voices jeering and laughing over each other at the school gate.
    n = seconds(3.6)
    out = [0.0] * (n + seconds(0.3))
    for voice, (f0, start) in enumerate(((150, 0.05), (185, 1.1), (125, 2.0))):
        at = start
        for ha in range(4):  # a laugh: "ha" four times, falling
            add(out, seconds(at), syllable(0.11, f0 * (1.15 - 0.05 * ha), 0.9, "a", 62 + voice * 10 + ha), 0.9)
            at += 0.17
        # and a long mocking "oo-ooh", up and down
        add(out, seconds(at + 0.1), syllable(0.45, f0 * 1.1, 1.5, "o", 63 + voice), 0.7)
        add(out, seconds(at + 0.55), syllable(0.35, f0 * 1.6, 0.7, "u", 64 + voice), 0.6)
    # the yard behind them
    add(out, 0, lowpass(noise(69, len(out)), 500), 0.25)
    return seamless(out, n)


def talking():
    # Two students chatting by the tree: turns of murmured syllables, hers higher, his lower.
    n = seconds(4.0)
    out = [0.0] * (n + seconds(0.3))
    rng = random.Random(71)
    at = 0.05
    for turn in range(4):
        f0 = 215 if turn % 2 == 0 else 125
        for _ in range(rng.randrange(3, 5)):
            length = rng.uniform(0.1, 0.2)
            add(out, seconds(at), syllable(length, f0 * rng.uniform(0.92, 1.1), rng.uniform(0.9, 1.12),
                                           rng.choice("aeoiu"), rng.randrange(1 << 30)), 0.8)
            at += length + rng.uniform(0.02, 0.07)
        at += 0.2
    return seamless(lowpass(out, 2500), n)


def engine_loop(seed, length, firing, rumble, grit):
    # An engine idling: a low tone whose loudness pulses with the firing, over dull noise.
    n = seconds(length)
    dull = lowpass(noise(seed, n + seconds(0.2)), 400)
    out = []
    for i in range(len(dull)):
        t = i / RATE
        pulse = 0.6 + 0.4 * math.sin(TAU * firing * t) ** 2
        tone = sum(math.sin(TAU * rumble * h * t) / h for h in (1, 2, 3, 4))
        out.append(pulse * tone + grit * dull[i])
    return seamless(out, n)


def bus():
    return engine_loop(11, 2.0, 12, 45, 2.5)


def car():
    return engine_loop(12, 1.0, 30, 90, 1.5)


def kitchen():
    # A pan sizzling: a bed of hiss with crackles scattered over it.
    n = seconds(2.0)
    extra = seconds(0.2)
    out = [0.35 * s for s in highpass(noise(13, n + extra), 3000)]
    rng = random.Random(14)
    for _ in range(70):
        at = rng.randrange(n + extra)
        length = rng.randrange(40, 160)
        crackle = highpass(noise(rng.randrange(1 << 30), length), 2000)
        add(out, at, [c * math.exp(-k / 30) for k, c in enumerate(crackle)], rng.uniform(0.4, 1.0))
    return seamless(out, n)


def bell():
    # The school bell: a hammer striking a metal bell twenty times a second for two seconds.
    n = seconds(2.4)
    out = []
    partials = [(880, 1.0), (2093, 0.5), (3190, 0.3), (4400, 0.15)]
    for i in range(n):
        t = i / RATE
        strike = (t * 20) % 1.0
        hammer = 0.6 + 0.4 * math.exp(-strike * 6)
        env = min(1.0, t / 0.01) * (1.0 if t < 2.0 else math.exp(-(t - 2.0) * 12))
        out.append(env * hammer * sum(a * math.sin(TAU * f * t) for f, a in partials))
    return out


def dance():
    # Two bars of club music at 120 bpm: a kick on every beat, a hat between, an offbeat bass and a
    # chord stab, in the background tune's key.
    beat = RATE // 2
    n = beat * 8
    out = [0.0] * n
    kick_len = seconds(0.25)
    kick, phase = [], 0.0
    for k in range(kick_len):
        t = k / RATE
        phase += TAU * (45 + 90 * math.exp(-t * 30)) / RATE
        kick.append(math.sin(phase) * math.exp(-t * 12))
    hat = [s * math.exp(-k / 180) for k, s in enumerate(highpass(noise(21, seconds(0.05)), 6000))]
    bass_line = [36, 36, 41, 43]
    chords = [(60, 64, 67), (60, 64, 67), (65, 69, 72), (67, 71, 74)]
    for b in range(8):
        at = b * beat
        add(out, at, kick, 0.9)
        add(out, at + beat // 2, hat, 0.35)
        bar_beat = (b // 2) % 4
        f = note(bass_line[bar_beat])
        bass_len = beat // 2
        add(out, at + beat // 2,
            [0.35 * min(1.0, k / 80, (bass_len - k) / 80) *
             (math.sin(TAU * f * k / RATE) + 0.4 * math.sin(TAU * 2 * f * k / RATE)) for k in range(bass_len)])
        if b % 2 == 1:
            stab_len = seconds(0.18)
            stab = [sum(math.sin(TAU * note(m) * k / RATE) for m in chords[bar_beat]) *
                    min(1.0, k / 80) * math.exp(-k / (RATE * 0.06)) for k in range(stab_len)]
            add(out, at + beat // 2, stab, 0.12)
    return out


def pool():
    # The pool party: water lapping, two splashes and a few drops, over four seconds.
    n = seconds(4.0)
    extra = seconds(0.3)
    raw = lowpass(noise(31, n + extra), 700)
    out = []
    for i, s in enumerate(raw):
        t = i / RATE
        out.append(s * (0.5 + 0.5 * math.sin(TAU * 0.75 * t) ** 2))
    for at, gain in ((0.4, 1.0), (2.3, 0.7)):
        burst = lowpass(noise(int(at * 100), seconds(0.6)), 2500)
        add(out, seconds(at), [s * min(1.0, k / 150) * math.exp(-k / (RATE * 0.12)) for k, s in enumerate(burst)],
            gain * 2.2)
    rng = random.Random(33)
    for _ in range(6):
        at = seconds(rng.uniform(0.2, 3.8))
        f0 = rng.uniform(500, 900)
        drop_len = seconds(0.06)
        phase, drop = 0.0, []
        for k in range(drop_len):
            phase += TAU * f0 * (1 + 2.5 * k / drop_len) / RATE
            drop.append(math.sin(phase) * math.sin(math.pi * k / drop_len))
        add(out, at, drop, 0.5)
    return seamless(out, n)


def footsteps():
    # Two footfalls on a hard floor at a brisk walk: a thud and a short scuff each.
    n = seconds(0.72)
    out = [0.0] * n
    for step, (seed, pitch) in enumerate(((41, 85), (42, 75))):
        at = step * n // 2
        thud_len = seconds(0.06)
        add(out, at, [math.sin(TAU * pitch * k / RATE) * math.exp(-k / (RATE * 0.015)) for k in range(thud_len)])
        scuff = lowpass(noise(seed, seconds(0.08)), 1500)
        add(out, at, [s * math.exp(-k / (RATE * 0.02)) for k, s in enumerate(scuff)], 0.8)
    return out


CLIPS = {
    "click": click,
    "music": music,
    "alarm": alarm,
    "shower": shower,
    "eating": eating,
    "ragging": ragging,
    "talking": talking,
    "bus": bus,
    "car": car,
    "kitchen": kitchen,
    "bell": bell,
    "dance": dance,
    "pool": pool,
    "footsteps": footsteps,
}


# ---- writing and checking ----------------------------------------------------------------------

# Ogg Vorbis at this quality (oggenc's -q) and a fixed stream serial, so that a run writes the same
# bytes. It is a tenth of the PCM's size and sounds the same: the page downloads every clip.
QUALITY = 4


def frames(name):
    return encode(normalise(CLIPS[name](), LEVELS[name]))


def wav_bytes(data):
    out = io.BytesIO()
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data)
    return out.getvalue()


def need(tool):
    if shutil.which(tool) is None:
        sys.exit(f"make_sounds.py: {tool} is missing (Debian's vorbis-tools; scripts/deps installs it)")


def write(name, data):
    need("oggenc")
    OUT.mkdir(parents=True, exist_ok=True)
    serial = 1 + list(CLIPS).index(name)
    subprocess.run(["oggenc", "-Q", "-q", str(QUALITY), "--serial", str(serial), "-o", str(OUT / f"{name}.ogg"), "-"],
                   input=wav_bytes(data), check=True)


def loudness(samples, block=1024):
    """The clip's loudness over time: the RMS of each block of samples."""
    out = []
    for at in range(0, len(samples), block):
        part = samples[at:at + block]
        out.append(math.sqrt(sum(v * v for v in part) / len(part)))
    return out


def differs(name, data):
    """Why the committed clip is not what the generator makes, or None. The codec keeps what is
    heard, not the wave's shape (noise comes back as other noise), so the check compares the length
    and the loudness over time, block by block: a changed clip moves it, the codec does not."""
    path = OUT / f"{name}.ogg"
    if not path.exists():
        return "missing"
    need("oggdec")
    decoded = subprocess.run(["oggdec", "-Q", "-o", "-", str(path)], capture_output=True)
    if decoded.returncode != 0:
        return "not an Ogg Vorbis file: " + decoded.stderr.decode(errors="replace").strip()
    with wave.open(io.BytesIO(decoded.stdout), "rb") as w:
        if (w.getnchannels(), w.getframerate()) != (1, RATE):
            return "not mono at %d Hz" % RATE
        committed = w.readframes(w.getnframes())
    if len(committed) != len(data):
        return "%d samples instead of %d" % (len(committed) // 2, len(data) // 2)
    count = len(data) // 2
    ours = loudness(struct.unpack("<%dh" % count, data))
    theirs = loudness(struct.unpack("<%dh" % count, committed))
    peak = max(ours) or 1.0
    for i, (a, b) in enumerate(zip(ours, theirs)):
        if abs(a - b) > 0.02 * 32767 + 0.1 * peak:
            return "block %d is %.0f loud instead of %.0f" % (i, b, a)
    return None


def main(args):
    check = args == ["--check"]
    if args and not check:
        print("usage: make_sounds.py [--check]", file=sys.stderr)
        return 2
    failed = False
    for name in CLIPS:
        data = frames(name)
        if not check:
            write(name, data)
            continue
        why = differs(name, data)
        if why:
            print(f"assets/Sounds/{name}.ogg differs from tools/make_sounds.py: {why}", file=sys.stderr)
            failed = True
    if check and failed:
        print("run tools/make_sounds.py and commit the clips it writes", file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
