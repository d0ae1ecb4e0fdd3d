#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Synthesises the game's sounds as 16-bit mono WAVE files at 48 kHz.

Every sound is built from layered oscillators, seeded noise, envelopes and
simple filters, then loudness-matched: scaled so that its loudness (the
loudest 100 ms window's RMS level) meets its group's target, with a soft
ceiling keeping the peak under the group's limit, so no effect stands out of
the mix or clips it. Nothing here reads a file or the clock, and the noise
comes from our own generator, so a run writes the same bytes every time.
Run from the repository root:

    python3 tools/sounds/make.py            # writes assets/Resources/Prefabs/Audio/*.wav
    python3 tools/sounds/make.py --check    # exits 1 naming any file that differs
    python3 tools/sounds/make.py --assets DIR   # writes DIR/Resources/Prefabs/Audio/*.wav

The groups' targets are repeated in tests/audio/SoundLevelsTest.cpp, which
reads the committed files and checks them.
"""
import io
import math
import os
import sys
import wave

RATE = 48000
OUT_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "Resources", "Prefabs",
                       "Audio")
WINDOW = RATE // 10  # loudness window, 100 ms

# Loudness (dBFS, loudest 100 ms RMS) and peak ceiling (dBFS) by group.
GROUPS = {
    "button": (-21.0, -4.0),
    "effect": (-17.0, -3.0),
    "sting": (-16.0, -3.0),
    "loop": (-26.0, -9.0),
}


# ---- building blocks -------------------------------------------------------

class Noise:
    """xorshift32: the same numbers on every machine and Python version."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF or 1

    def next(self):
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x
        return x / 2147483648.0 - 1.0


def count(seconds):
    return int(round(seconds * RATE))


def silence(seconds):
    return [0.0] * count(seconds)


def noise(seconds, seed):
    gen = Noise(seed)
    return [gen.next() for _ in range(count(seconds))]


def tone(seconds, freq, shape="sine", partials=None, vibrato=(0.0, 0.0)):
    """freq: Hz, or a function of time giving Hz. partials: [(multiple, gain)]."""
    partials = partials or [(1, 1.0)]
    n = count(seconds)
    out = [0.0] * n
    phase = 0.0
    vib_rate, vib_depth = vibrato
    for i in range(n):
        t = i / RATE
        f = freq(t) if callable(freq) else freq
        if vib_depth:
            f *= 1.0 + vib_depth * math.sin(2.0 * math.pi * vib_rate * t)
        phase += f / RATE
        p = phase - math.floor(phase)
        s = 0.0
        for mult, gain in partials:
            q = (p * mult) % 1.0
            if shape == "sine":
                s += gain * math.sin(2.0 * math.pi * q)
            elif shape == "triangle":
                s += gain * (4.0 * abs(q - 0.5) - 1.0)
            else:  # soft square: a saturated sine
                s += gain * math.tanh(3.0 * math.sin(2.0 * math.pi * q))
        out[i] = s
    return out


def sweep(f0, f1, seconds, curve=1.0):
    """A frequency moving from f0 to f1 exponentially over `seconds`, then holding."""

    def f(t):
        u = min(t / seconds, 1.0) ** curve
        return f0 * (f1 / f0) ** u

    return f


def envelope(x, attack, decay, sustain=0.0, release=None):
    """Linear attack, exponential decay (time constant `decay`) towards `sustain`,
    and, with `release` seconds, a linear fade over the last of it."""
    n = len(x)
    a = max(1, count(attack))
    r = count(release) if release else 0
    out = [0.0] * n
    for i in range(n):
        t = i / RATE
        if i < a:
            g = i / a
        else:
            g = sustain + (1.0 - sustain) * math.exp(-(t - attack) / decay)
        if r and i > n - r:
            g *= (n - i) / r
        out[i] = x[i] * g
    return out


def lowpass(x, cutoff):
    """One-pole low-pass; cutoff in Hz or a function of time."""
    out = [0.0] * len(x)
    y = 0.0
    for i, s in enumerate(x):
        c = cutoff(i / RATE) if callable(cutoff) else cutoff
        a = 1.0 - math.exp(-2.0 * math.pi * c / RATE)
        y += a * (s - y)
        out[i] = y
    return out


def highpass(x, cutoff):
    low = lowpass(x, cutoff)
    return [s - l for s, l in zip(x, low)]


def bandpass(x, centre, q):
    """State-variable band-pass; centre in Hz or a function of time."""
    out = [0.0] * len(x)
    low = band = 0.0
    damp = 1.0 / q
    for i, s in enumerate(x):
        c = centre(i / RATE) if callable(centre) else centre
        f = 2.0 * math.sin(math.pi * min(c, RATE / 6.0) / RATE)
        high = s - low - damp * band
        band += f * high
        low += f * band
        out[i] = band
    return out


def mix(seconds, *layers):
    """layers: (signal, start seconds, gain)."""
    out = [0.0] * count(seconds)
    for signal, start, gain in layers:
        at = count(start)
        for i, s in enumerate(signal):
            if at + i < len(out):
                out[at + i] += s * gain
    return out


def fade_out(x, seconds):
    n = count(seconds)
    for i in range(max(0, len(x) - n), len(x)):
        x[i] *= (len(x) - i) / n
    return x


def note(name):
    """'C5' or 'F#4' to Hz."""
    names = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
    semis = names[name[0]]
    rest = name[1:]
    if rest.startswith("#"):
        semis += 1
        rest = rest[1:]
    elif rest.startswith("b"):
        semis -= 1
        rest = rest[1:]
    midi = 12 * (int(rest) + 1) + semis
    return 440.0 * 2.0 ** ((midi - 69) / 12.0)


# ---- level matching -------------------------------------------------------

def peak_db(x):
    p = max(abs(s) for s in x)
    return 20.0 * math.log10(p) if p > 0 else -200.0


def loudness_db(x):
    """The loudest 100 ms window's RMS, in dBFS (windows every 10 ms)."""
    best = 0.0
    hop = RATE // 100
    squares = [s * s for s in x]
    total = sum(squares[:WINDOW])
    best = total
    for start in range(hop, max(1, len(x) - WINDOW + 1), hop):
        total = sum(squares[start:start + WINDOW])
        best = max(best, total)
    mean = best / WINDOW
    return 10.0 * math.log10(mean) if mean > 0 else -200.0


def match(x, group):
    target, ceiling = GROUPS[group]
    limit = 10.0 ** (ceiling / 20.0)
    for _ in range(6):
        gain = 10.0 ** ((target - loudness_db(x)) / 20.0)
        x = [s * gain for s in x]
        # A soft knee above 70% of the ceiling: transients round off instead of clipping.
        knee = 0.7 * limit
        y = []
        for s in x:
            a = abs(s)
            if a > knee:
                a = knee + (limit - knee) * math.tanh((a - knee) / (limit - knee))
                s = a if s > 0 else -a
            y.append(s)
        x = y
    return x


# ---- the sounds -----------------------------------------------------------

def button_accept():
    # A rounded two-note pop going up: a short sine blip with a glassy overtone.
    def blip(f, seconds):
        body = tone(seconds, sweep(f * 1.25, f, 0.015), partials=[(1, 1.0), (2, 0.25), (3, 0.08)])
        return envelope(body, 0.002, 0.035)

    click = envelope(highpass(noise(0.01, 11), 2500.0), 0.0005, 0.002)
    return fade_out(mix(0.2, (click, 0.0, 0.3), (blip(note("E5"), 0.1), 0.0, 1.0),
                        (blip(note("B5"), 0.12), 0.055, 0.9)), 0.02)


def button_decline():
    # The same pop going down, softer and rounder.
    def blip(f, seconds):
        body = tone(seconds, sweep(f * 1.2, f, 0.02), partials=[(1, 1.0), (2, 0.12)])
        return envelope(lowpass(body, 2500.0), 0.002, 0.045)

    click = envelope(highpass(noise(0.01, 12), 2000.0), 0.0005, 0.002)
    return fade_out(mix(0.22, (click, 0.0, 0.25), (blip(note("A4"), 0.1), 0.0, 1.0),
                        (blip(note("E4"), 0.14), 0.06, 1.0)), 0.02)


def finish_cheer():
    # A character home: a bright rising arpeggio over a short airy swell, with sparkles.
    arp = [note(n) for n in ("C6", "E6", "G6", "C7")]
    layers = []
    for i, f in enumerate(arp):
        bell = envelope(tone(0.5, f, partials=[(1, 1.0), (2.76, 0.2), (5.4, 0.06)]), 0.003, 0.12)
        layers.append((bell, 0.05 * i, 0.8))
    swell = envelope(bandpass(noise(0.5, 21), sweep(800.0, 3200.0, 0.35), 1.2), 0.12, 0.1)
    layers.append((swell, 0.0, 0.5))
    gen = Noise(22)
    for k in range(10):
        at = 0.18 + 0.04 * k + 0.02 * gen.next()
        f = 3000.0 + 1500.0 * gen.next()
        spark = envelope(tone(0.06, f), 0.001, 0.012)
        layers.append((spark, at, 0.25))
    return fade_out(mix(0.75, *layers), 0.1)


def win_sting():
    # A small fanfare: a major arpeggio on a brassy soft square, then the chord
    # held with a little vibrato, and a shimmer on top.
    def voice(f, seconds, decay, sustain):
        body = tone(seconds, f, shape="square", partials=[(1, 1.0), (2, 0.3)], vibrato=(5.5, 0.004))
        return envelope(lowpass(body, 3500.0), 0.01, decay, sustain, release=0.3)

    steps = [("C5", 0.0), ("E5", 0.11), ("G5", 0.22)]
    layers = [(voice(note(n), 0.16, 0.08, 0.4), at, 0.5) for n, at in steps]
    for n in ("C5", "E5", "G5", "C6"):
        layers.append((voice(note(n), 1.1, 0.25, 0.35), 0.33, 0.35))
    bass = envelope(tone(1.1, note("C3"), partials=[(1, 1.0), (2, 0.3)]), 0.01, 0.3, 0.2, release=0.3)
    layers.append((bass, 0.33, 0.6))
    shimmer = envelope(bandpass(noise(1.0, 31), 6000.0, 3.0), 0.2, 0.3, release=0.4)
    layers.append((shimmer, 0.33, 0.35))
    return fade_out(mix(1.5, *layers), 0.15)


def lose_sting():
    # Three falling notes, the last one sagging: sad but soft, never harsh.
    def voice(f, seconds, sag=1.0):
        body = tone(seconds, sweep(f, f * sag, seconds, 0.7), shape="triangle",
                    partials=[(1, 1.0), (2, 0.15)], vibrato=(4.5, 0.006))
        return envelope(lowpass(body, 1800.0), 0.015, 0.25, 0.45, release=0.12)

    layers = [(voice(note("G4"), 0.3), 0.0, 0.8), (voice(note("F#4"), 0.3), 0.3, 0.8),
              (voice(note("F4"), 0.75, 0.94), 0.6, 0.9)]
    thud = envelope(tone(0.3, sweep(110.0, 55.0, 0.25)), 0.005, 0.12)
    layers.append((thud, 0.6, 0.5))
    return fade_out(mix(1.4, *layers), 0.15)


def unlock_item():
    # A rising magic sweep landing on a bell chord.
    rise = envelope(bandpass(noise(0.45, 41), sweep(400.0, 5000.0, 0.4, 1.5), 2.5), 0.3, 0.1)
    layers = [(rise, 0.0, 0.9)]
    for i, n in enumerate(("G5", "B5", "D6", "G6")):
        bell = envelope(tone(0.7, note(n), partials=[(1, 1.0), (3.0, 0.12), (4.2, 0.05)]), 0.003, 0.2)
        layers.append((bell, 0.38 + 0.03 * i, 0.6))
    return fade_out(mix(1.1, *layers), 0.15)


def hit_obstacle():
    # A rubbery bonk: a pitched thump with a short wobble and a soft knock.
    def wobble(t):
        return 180.0 * math.exp(-t * 9.0) + 90.0 + 12.0 * math.sin(2.0 * math.pi * 22.0 * t)

    body = envelope(tone(0.3, wobble, partials=[(1, 1.0), (2, 0.2)]), 0.002, 0.07)
    knock = envelope(lowpass(noise(0.05, 61), 1400.0), 0.0005, 0.012)
    return fade_out(mix(0.3, (body, 0.0, 1.0), (knock, 0.0, 0.7)), 0.05)


def switch_magnet():
    # A relay's click then an electric zip upwards with a buzz in it.
    click = envelope(highpass(noise(0.012, 71), 3000.0), 0.0003, 0.0025)
    thunk = envelope(tone(0.05, sweep(420.0, 180.0, 0.04)), 0.0005, 0.012)
    zip_ = tone(0.16, sweep(260.0, 820.0, 0.1), shape="square", partials=[(1, 1.0), (1.5, 0.2)])
    zip_ = envelope(lowpass(zip_, 2400.0), 0.006, 0.045)
    return fade_out(mix(0.2, (click, 0.0, 0.8), (thunk, 0.0, 0.7), (zip_, 0.012, 0.45)), 0.03)


def coin():
    # The pick-up chime: two quick bright notes, the second ringing.
    first = envelope(tone(0.09, note("B5"), shape="square", partials=[(1, 1.0)]), 0.001, 0.05, 0.3,
                     release=0.01)
    second = envelope(tone(0.32, note("E6"), shape="square", partials=[(1, 1.0)]), 0.001, 0.11)
    first = lowpass(first, 5000.0)
    second = lowpass(second, 5000.0)
    ring = envelope(tone(0.32, note("E7"), partials=[(1, 1.0)]), 0.001, 0.06)
    return fade_out(mix(0.4, (first, 0.0, 0.6), (second, 0.075, 0.6), (ring, 0.075, 0.12)), 0.04)


def explosion():
    # A fizz as the fuse reaches the charge, then the blast: a sub thump, a
    # roar whose brightness falls away, and crackling debris.
    fizz = envelope(bandpass(noise(0.12, 91), 5000.0, 1.5), 0.06, 0.04)
    thump = envelope(tone(0.8, sweep(85.0, 32.0, 0.5), partials=[(1, 1.0), (2, 0.25)]), 0.004, 0.22)
    roar = lowpass(noise(1.6, 92), lambda t: 150.0 + 4500.0 * math.exp(-t * 4.0))
    roar = envelope(roar, 0.006, 0.38)
    gen = Noise(93)
    layers = [(fizz, 0.0, 0.35), (thump, 0.1, 1.0), (roar, 0.1, 1.6)]
    for k in range(26):
        at = 0.15 + 0.9 * ((k / 26.0) ** 1.6) + 0.02 * gen.next()
        crack = envelope(highpass(noise(0.02, 100 + k), 1200.0), 0.0005, 0.004)
        layers.append((crack, at, 0.5 * (1.0 - k / 30.0)))
    return fade_out(mix(1.7, *layers), 0.3)


def magnet_hum():
    # One second that loops without a seam: every partial a whole number of
    # cycles, the pairs 1 Hz apart beating once per loop and a 4 Hz throb.
    n = count(1.0)
    out = [0.0] * n
    partials = [(100.0, 1.0), (101.0, 0.5), (200.0, 0.45), (300.0, 0.25), (301.0, 0.15), (500.0, 0.08)]
    for i in range(n):
        t = i / RATE
        s = 0.0
        for f, g in partials:
            s += g * math.sin(2.0 * math.pi * f * t)
        throb = 0.8 + 0.2 * math.sin(2.0 * math.pi * 4.0 * t)
        out[i] = s * throb
    return out


def timer_tick():
    # Tick, tock, once a second: a woodblock of a band-passed knock and a pitched tap.
    def block(f, seed):
        knock = envelope(bandpass(noise(0.06, seed), f, 6.0), 0.0005, 0.015)
        tap = envelope(tone(0.06, f), 0.0005, 0.012)
        return [a * 1.5 + b * 0.6 for a, b in zip(knock, tap)]

    return mix(1.0, (block(1700.0, 101), 0.0, 1.0), (block(1250.0, 102), 0.5, 0.75))


SOUNDS = [
    ("AcceptsButton", button_accept, "button"),
    ("DeclineButton", button_decline, "button"),
    ("CompleteSection", finish_cheer, "effect"),
    ("Win", win_sting, "sting"),
    ("Lose", lose_sting, "sting"),
    ("UnlockItem", unlock_item, "sting"),
    ("HitObstacle", hit_obstacle, "effect"),
    ("SwitchMagnet", switch_magnet, "effect"),
    ("Gem", coin, "effect"),
    ("etfx_explosion_nuke", explosion, "sting"),
    ("MagnetLooping", magnet_hum, "loop"),
    ("Timer", timer_tick, "button"),
]


def wav_bytes(samples):
    frames = bytearray()
    for s in samples:
        v = int(round(s * 32767.0))
        v = max(-32767, min(32767, v))
        frames += v.to_bytes(2, "little", signed=True)
    buffer = io.BytesIO()
    with wave.open(buffer, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))
    return buffer.getvalue()


def main(argv):
    check = "--check" in argv
    out_dir = OUT_DIR
    if "--assets" in argv:
        # Another asset folder to write into (or check against).
        at = argv.index("--assets")
        out_dir = os.path.join(argv[at + 1], "Resources", "Prefabs", "Audio")
        argv = argv[:at] + argv[at + 2:]
        os.makedirs(out_dir, exist_ok=True)
    only = [a for a in argv if not a.startswith("--")]
    different = []
    for name, build, group in SOUNDS:
        if only and name not in only:
            continue
        samples = match(build(), group)
        data = wav_bytes(samples)
        path = os.path.join(out_dir, name + ".wav")
        if check:
            try:
                with open(path, "rb") as f:
                    same = f.read() == data
            except OSError:
                same = False
            if not same:
                different.append(name)
        else:
            with open(path, "wb") as f:
                f.write(data)
            print(f"{name}.wav: {len(samples) / RATE:.2f} s, loudness {loudness_db(samples):.1f} dBFS, "
                  f"peak {peak_db(samples):.1f} dBFS ({group})")
    if different:
        print("sounds: these files differ from what tools/sounds/make.py writes: " + ", ".join(different))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
