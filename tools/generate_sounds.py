#!/usr/bin/env python3
"""Synthesizes Albrisa's alarm sounds and their catalogue.

Writes one mono 16-bit PCM Core Audio Format (.caf) file per sound and Sounds.json (file name and
Spanish title, in catalogue order) into resources/sounds. Everything is computed here from sine
partials, plucked strings and noise: no recorded audio. The output is deterministic.

Each sound grows louder through the file and ends on exact silence, and starts from silence, so
the player can loop it without a click.

    python3 tools/generate_sounds.py                 # all sounds into resources/sounds
    python3 tools/generate_sounds.py --only sonar    # one sound
    python3 tools/generate_sounds.py --out /tmp/x    # somewhere else

Only the Python 3 standard library is used.
"""

import argparse
import array
import json
import math
import random
import struct
import sys
from pathlib import Path

RATE = 22050  # frames per second
NYQUIST = RATE / 2
TAU = 2 * math.pi

# ---------------------------------------------------------------------------------------------
# Pitches


def midi(name):
    """Frequency of a note name such as "C5", "F#4" or "Bb3" (A4 = 440 Hz)."""
    steps = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
    semitone = steps[name[0]]
    rest = name[1:]
    while rest and rest[0] in "#b":
        semitone += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    number = 12 * (int(rest) + 1) + semitone
    return 440.0 * 2 ** ((number - 69) / 12)


def notes(text):
    return [midi(n) for n in text.split()]


# ---------------------------------------------------------------------------------------------
# Voices: each returns a list of samples at unit level, starting and ending at zero.


def shape(samples, attack, release):
    """Raised-cosine attack and release (seconds), so no note starts or stops with a step."""
    n = len(samples)
    a = max(1, min(n // 2, int(attack * RATE)))
    r = max(1, min(n // 2, int(release * RATE)))
    for i in range(a):
        samples[i] *= 0.5 - 0.5 * math.cos(math.pi * i / a)
    for i in range(r):
        samples[n - 1 - i] *= 0.5 - 0.5 * math.cos(math.pi * i / r)
    samples[0] = 0.0
    samples[-1] = 0.0
    return samples


def partials(freq, seconds, spec, attack=0.002, release=0.01, tremolo=None):
    """Sum of decaying sine partials: spec is a list of (ratio, amplitude, decay seconds)."""
    n = max(2, int(seconds * RATE))
    out = [0.0] * n
    for ratio, amplitude, decay in spec:
        f = freq * ratio
        if f >= NYQUIST * 0.92:
            continue
        w = TAU * f / RATE
        fall = 1.0 / (decay * RATE)
        out = [o + amplitude * math.exp(-i * fall) * math.sin(w * i) for i, o in enumerate(out)]
    if tremolo:
        rate, depth = tremolo
        wt = TAU * rate / RATE
        out = [o * (1 - depth * (0.5 - 0.5 * math.cos(wt * i))) for i, o in enumerate(out)]
    return shape(out, attack, release)


def bell(freq, seconds):
    # Church-bell partials: hum, prime, tierce, quint, nominal and the higher ones.
    return partials(freq, seconds, [(0.5, 0.35, 2.6), (1.0, 1.0, 2.0), (1.19, 0.4, 1.4),
                                    (1.5, 0.25, 1.1), (2.0, 0.55, 0.9), (2.74, 0.18, 0.5),
                                    (3.76, 0.1, 0.3), (5.4, 0.06, 0.18)], attack=0.002)


def tubular(freq, seconds):
    return partials(freq, seconds, [(1.0, 1.0, 2.4), (2.76, 0.45, 1.2), (5.40, 0.2, 0.6),
                                    (8.93, 0.08, 0.3), (2.0, 0.15, 1.0)], attack=0.002)


def marimba(freq, seconds):
    return partials(freq, seconds, [(1.0, 1.0, 0.55), (3.93, 0.3, 0.12), (9.2, 0.08, 0.04)],
                    attack=0.003)


def vibraphone(freq, seconds):
    return partials(freq, seconds, [(1.0, 1.0, 1.6), (4.0, 0.22, 0.35), (10.0, 0.05, 0.1)],
                    attack=0.002, tremolo=(5.2, 0.35))


def kalimba(freq, seconds):
    return partials(freq, seconds, [(1.0, 1.0, 0.9), (5.95, 0.25, 0.09), (2.0, 0.08, 0.3)],
                    attack=0.002)


def glass(freq, seconds):
    return partials(freq, seconds, [(1.0, 1.0, 1.8), (2.0, 0.12, 0.8), (3.0, 0.05, 0.4)],
                    attack=0.02, release=0.05)


def music_box(freq, seconds):
    return partials(freq, seconds, [(1.0, 1.0, 1.1), (3.0, 0.25, 0.35), (5.1, 0.12, 0.15),
                                    (2.0, 0.15, 0.5)], attack=0.001)


def steel_drum(freq, seconds):
    return partials(freq, seconds, [(1.0, 1.0, 0.8), (2.0, 0.55, 0.45), (3.0, 0.3, 0.3),
                                    (4.02, 0.12, 0.18), (5.05, 0.05, 0.1)], attack=0.003)


def beep(freq, seconds):
    # A rounded tone: steady partials, soft edges.
    return partials(freq, seconds, [(1.0, 1.0, 60.0), (2.0, 0.25, 60.0), (3.0, 0.1, 60.0)],
                    attack=0.012, release=0.03)


def sonar_ping(freq, seconds):
    n = max(2, int(seconds * RATE))
    out = [0.0] * n
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = freq * (1 - 0.015 * min(1.0, t / 0.6))
        phase += TAU * f / RATE
        out[i] = math.exp(-t / 0.7) * (math.sin(phase) + 0.12 * math.sin(2 * phase))
    return shape(out, 0.004, 0.05)


def flute(freq, seconds, vibrato=0.004):
    n = max(2, int(seconds * RATE))
    out = [0.0] * n
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = freq * (1 + vibrato * math.sin(TAU * 5.0 * t))
        phase += TAU * f / RATE
        out[i] = math.sin(phase) + 0.18 * math.sin(2 * phase) + 0.05 * math.sin(3 * phase)
    return shape(out, 0.03, 0.07)


def brass(freq, seconds):
    # Harmonics that enter one after another, which reads as a soft horn.
    n = max(2, int(seconds * RATE))
    out = [0.0] * n
    for h in range(1, 9):
        f = freq * h
        if f >= NYQUIST * 0.92:
            break
        amplitude = 1.0 / h ** 1.4
        rise = (0.03 + 0.012 * h) * RATE
        w = TAU * f / RATE
        vib = TAU * 5.0 / RATE
        out = [o + amplitude * min(1.0, i / rise) * math.sin(w * i + 0.02 * h * math.sin(vib * i))
               for i, o in enumerate(out)]
    return shape(out, 0.02, 0.08)


def soft_saw(freq, seconds, brightness):
    """Band-limited saw through a gentle roll-off; brightness 0…1 opens the upper harmonics."""
    spec = []
    cutoff = 2 + int(10 * brightness)
    for h in range(1, 14):
        if freq * h > 6000:
            break  # nothing shrill
        amplitude = (1.0 / h) * (1.0 if h <= cutoff else 0.25 ** (h - cutoff))
        spec.append((h, amplitude, 0.35))
    return partials(freq, seconds, spec, attack=0.004, release=0.03)


def plucked(freq, seconds, seed):
    """A plucked string (Karplus-Strong) with a zero-mean noise burst."""
    n = max(2, int(seconds * RATE))
    period = max(2, int(round(RATE / freq)))
    rng = random.Random(seed)
    line = [rng.uniform(-1, 1) for _ in range(period)]
    # A darker burst makes a harp rather than a bright, noisy pluck.
    for _ in range(6):
        line = [(line[k - 1] + 2 * line[k] + line[(k + 1) % period]) / 4 for k in range(period)]
    mean = sum(line) / period
    peak = max(abs(v - mean) for v in line) or 1.0
    line = [(v - mean) / peak for v in line]
    out = [0.0] * n
    previous = 0.0
    for i in range(n):
        value = line[i % period]
        out[i] = value
        line[i % period] = 0.996 * 0.5 * (value + previous)
        previous = value
    return shape(out, 0.004, 0.05)


def chirp(f0, seconds, f1, curve=1.0):
    """A bird-like sweep from f0 to f1 under a smooth envelope."""
    n = max(2, int(seconds * RATE))
    out = [0.0] * n
    phase = 0.0
    # The second harmonic only where it stays well below the Nyquist frequency for the whole sweep.
    harmonic = 0.08 if 2 * max(f0, f1) < NYQUIST * 0.85 else 0.0
    for i in range(n):
        x = i / (n - 1)
        f = f0 + (f1 - f0) * x ** curve
        phase += TAU * f / RATE
        envelope = math.sin(math.pi * x) ** 2
        out[i] = envelope * (math.sin(phase) + harmonic * math.sin(2 * phase))
    out[0] = 0.0
    out[-1] = 0.0
    return out


def droplet(freq, seconds):
    n = max(2, int(seconds * RATE))
    out = [0.0] * n
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = freq * (1 + 0.8 * (1 - math.exp(-t / 0.025)))
        phase += TAU * f / RATE
        out[i] = math.exp(-t / 0.07) * math.sin(phase)
    return shape(out, 0.001, 0.02)


# ---------------------------------------------------------------------------------------------
# Mixing


class Score:
    """A loop of fixed length onto which notes are mixed; louder towards the end."""

    def __init__(self, seconds, start_level=0.45, rise=0.8, fade=0.06):
        self.length = int(seconds * RATE)
        self.fade = fade  # seconds of fade-out at the loop's end
        self.samples = [0.0] * self.length
        self.start_level = start_level
        self.rise = rise  # fraction of the loop over which the level climbs to full
        self.cache = {}

    def level(self, time):
        x = min(1.0, time / (self.rise * self.length / RATE))
        smooth = x * x * (3 - 2 * x)
        return self.start_level + (1 - self.start_level) * smooth

    def add(self, time, voice, freq, seconds, gain=1.0, *extra):
        start = int(time * RATE)
        if start >= self.length - 2:
            return
        # A note never runs past the end of the loop.
        seconds = min(seconds, (self.length - 1 - start) / RATE)
        key = (voice.__name__, round(freq, 3), round(seconds, 4)) + tuple(extra)
        if key not in self.cache:
            self.cache[key] = voice(freq, seconds, *extra)
        note = self.cache[key]
        g = gain * self.level(time)
        end = start + len(note)
        self.samples[start:end] = [a + g * b for a, b in zip(self.samples[start:end], note)]

    def echo(self, delay, gain):
        d = int(delay * RATE)
        s = self.samples
        for i in range(self.length - 1, d - 1, -1):
            s[i] += gain * s[i - d]

    def finish(self):
        """Loudness-normalised 16-bit samples that start and end on zero."""
        s = self.samples
        fade = int(self.fade * RATE)
        for i in range(fade):
            s[self.length - 1 - i] *= 0.5 - 0.5 * math.cos(math.pi * i / fade)
        s[0] = 0.0
        s[-1] = 0.0
        peak = max(abs(v) for v in s) or 1.0
        window = RATE // 2
        loudest = 0.0
        for begin in range(0, self.length - window, window // 2):
            chunk = s[begin:begin + window]
            loudest = max(loudest, math.sqrt(sum(v * v for v in chunk) / window))
        gain = min(0.89 / peak, 0.28 / (loudest or 1.0))
        return array.array("h", (int(round(max(-1.0, min(1.0, v * gain)) * 32767)) for v in s))


# ---------------------------------------------------------------------------------------------
# The sounds


def campanas_del_alba():
    # Six bells ringing rounds and then plain hunt, with the open handstroke gap.
    bells = notes("D5 C#5 B4 A4 G4 F#4")
    stroke = 0.27
    row = list(range(6))
    rows = [row[:]]
    for change in range(11):
        start = 0 if change % 2 == 0 else 1
        for i in range(start, 5, 2):
            row[i], row[i + 1] = row[i + 1], row[i]
        rows.append(row[:])
    score = Score(24.0, start_level=0.4, fade=1.2)
    t = 0.0
    for index, r in enumerate(rows):
        if index % 2 == 0 and index > 0:
            t += stroke  # handstroke gap
        for bell_index in r:
            score.add(t, bell, bells[bell_index], 2.6, 0.8)
            t += stroke
    return score


def marimba_matinal():
    eighth = 60 / 140 / 2
    bars = ["C5 E5 G5 E5 C6 G5 E5 G5", "D5 F5 A5 F5 D6 A5 F5 A5",
            "E5 G5 C6 G5 E6 C6 G5 C6", "G5 B5 D6 B5 G6 D6 B5 D6"]
    bass = notes("C4 D4 E4 G3")
    score = Score(eighth * 8 * 8 + 2.2, start_level=0.45)
    t = 0.0
    for repeat in range(2):
        for bar, low in zip(bars, bass):
            for i, f in enumerate(notes(bar)):
                score.add(t + i * eighth, marimba, f, 1.0, 0.7 if i % 2 else 0.85)
            score.add(t, marimba, low, 1.4, 0.9)
            score.add(t + 4 * eighth, marimba, low * 1.5, 1.0, 0.5)
            t += 8 * eighth
    for f in notes("C4 C5 E5 G5 C6"):
        score.add(t, marimba, f, 1.8, 0.7)
    return score


def arpegio_ascendente():
    step = 0.12
    chords = ["G3 B3 D4 G4 B4 D5 G5 B5", "E3 G3 B3 E4 G4 B4 E5 G5",
              "C3 E3 G3 C4 E4 G4 C5 E5", "D3 F#3 A3 D4 F#4 A4 D5 F#5"]
    score = Score(3 * 4 * 8 * step + 3.2, start_level=0.4)
    t = 0.0
    seed = 0
    for transpose in (0, 2, 4):
        ratio = 2 ** (transpose / 12)
        for chord in chords:
            for f in notes(chord):
                seed += 1
                score.add(t, plucked, f * ratio, 1.2, 0.8, seed % 5)
                t += step
    for i, f in enumerate(notes("G3 D4 G4 B4 D5 G5")):
        score.add(t + i * 0.03, plucked, f, 3.0, 0.7, i)
    return score


def pajaros_al_alba():
    rng = random.Random(7)
    score = Score(18.0, start_level=0.4)

    def call(t, base):
        kind = rng.randrange(4)
        if kind == 0:  # tsip tsip tsip
            for k in range(rng.randint(2, 4)):
                score.add(t + k * 0.11, chirp, base * 0.9, 0.05, 0.8, base * 1.5, 0.7)
            return 0.5
        if kind == 1:  # falling whistle
            score.add(t, chirp, base * 1.4, 0.22, 0.9, base * 0.85, 1.3)
            return 0.35
        if kind == 2:  # trill
            for k in range(rng.randint(7, 11)):
                f = base * (1.0 if k % 2 == 0 else 1.16)
                score.add(t + k * 0.045, chirp, f, 0.04, 0.7, f * 1.05, 1.0)
            return 0.6
        # tee-yoo
        score.add(t, chirp, base * 1.1, 0.14, 0.9, base * 1.45, 0.8)
        score.add(t + 0.17, chirp, base * 1.3, 0.2, 0.9, base * 0.95, 1.2)
        return 0.45

    for bird, base, start in ((0, 3000.0, 0.1), (1, 2300.0, 0.9), (2, 3700.0, 4.0)):
        t = start
        while t < 16.8:
            t += call(t, base * rng.uniform(0.95, 1.05))
            # The birds get busier as the morning goes on.
            t += rng.uniform(0.25, 1.3) * (1.2 - 0.7 * t / 18.0)
    return score


def pulso_suave():
    score = Score(16.0, start_level=0.4)
    bar = 1.0
    groups = [2, 2, 3, 3, 2, 2, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4]
    for index, count in enumerate(groups):
        t = index * bar
        pitch = midi("A5") if index < 8 else (midi("A5") if index % 2 == 0 else midi("C#6"))
        for k in range(count):
            score.add(t + k * 0.13, beep, pitch, 0.085, 0.8)
    return score


def vibrafono():
    step = 0.2
    chords = ["F4 A4 C5 E5", "E4 G4 B4 D5", "D4 F4 A4 C5", "C4 E4 G4 B4"]
    score = Score(2 * 4 * 8 * step + 3.0, start_level=0.45, fade=0.6)
    t = 0.0
    for repeat in range(2):
        for chord in chords:
            tones = notes(chord)
            if repeat == 1:
                tones = tones + [tones[1] * 2]
            line = tones + tones[-2:0:-1]
            for i in range(8):
                score.add(t + i * step, vibraphone, line[i % len(line)], 1.6, 0.75)
            score.add(t, vibraphone, tones[0] / 2, 2.2, 0.5)
            t += 8 * step
    for f in notes("C4 E4 G4 B4 D5"):
        score.add(t, vibraphone, f, 2.9, 0.5)
    return score


def copas_de_cristal():
    scale = notes("D6 E6 F#6 A6 B6 D7")
    motif = [0, 2, 4, 3, 1, 3, 5, 2]
    score = Score(18.0, start_level=0.4, fade=0.6)
    t = 0.0
    i = 0
    while t < 15.6:
        note = scale[motif[i % len(motif)]]
        score.add(t, glass, note, 2.4, 0.7)
        if t > 8.0:
            score.add(t + 0.01, glass, note / 2 ** (4 / 12), 2.4, 0.45)
        t += 0.55 if t < 8.0 else 0.4
        i += 1
    return score


def kalimba_sound():
    step = 0.13
    pattern = [notes("A4 C5 E5 A5 G5 E5 D5 E5"), notes("A4 C5 E5 A5 C6 A5 G5 E5"),
               notes("G4 C5 D5 G5 E5 D5 C5 D5"), notes("G4 B4 D5 G5 A5 G5 E5 D5")]
    score = Score(4 * 4 * 8 * step, start_level=0.45, rise=0.9)
    t = 0.0
    for repeat in range(4):
        for bar_index, bar in enumerate(pattern):
            for i, f in enumerate(bar):
                score.add(t + i * step, kalimba, f, 0.9, 0.8 if i % 4 == 0 else 0.6)
            score.add(t, kalimba, bar[0] / 2, 1.0, 0.7)
            t += 8 * step
    return score


def caja_de_musica():
    beat = 0.3
    melody = ["C6 E6 G6", "A6 G6 E6", "F6 D6 B5", "C6 - G5",
              "C6 E6 G6", "C7 B6 A6", "G6 F6 D6", "C6 - -"]
    bass = notes("C5 F4 G4 C5 C5 A4 G4 C5")
    score = Score(2 * 8 * 3 * beat + 2.2, start_level=0.5)
    t = 0.0
    for repeat in range(2):
        for bar, low in zip(melody, bass):
            for i, name in enumerate(bar.split()):
                if name != "-":
                    score.add(t + i * beat, music_box, midi(name), 1.5, 0.8)
                    if repeat == 1 and i == 0:
                        score.add(t + i * beat, music_box, midi(name) / 2 ** (9 / 12), 1.5, 0.4)
            score.add(t, music_box, low, 1.5, 0.45)
            t += 3 * beat
    return score


def sonar():
    score = Score(14.4, start_level=0.45)
    t = 0.0
    index = 0
    while t < 12.6:
        score.add(t, sonar_ping, midi("A5"), 1.1, 0.9)
        if index >= 4:
            score.add(t + 0.3, sonar_ping, midi("E6"), 0.9, 0.6)
        t += 1.2
        index += 1
    score.echo(0.33, 0.3)
    return score


def cucu():
    score = Score(15.2, start_level=0.45)
    high, low = midi("C6"), midi("A5")
    groups = [1, 2, 2, 3, 3, 4]
    t = 0.0
    for count in groups:
        for k in range(count):
            score.add(t, flute, high, 0.2, 0.9)
            score.add(t + 0.24, flute, low, 0.34, 0.9)
            t += 0.75
        t += 0.6
    return score


def fanfarria_suave():
    score = Score(16.6, start_level=0.4)
    motif = [(0.0, "G4", 0.14), (0.16, "G4", 0.14), (0.32, "G4", 0.14), (0.48, "C5", 0.6),
             (1.15, "E5", 0.3), (1.5, "G5", 0.9)]
    t = 0.0
    for transpose in (0, 2, 4, 5):
        ratio = 2 ** (transpose / 12)
        for offset, name, length in motif:
            score.add(t + offset, brass, midi(name) * ratio, length, 0.7)
        score.add(t + 0.48, brass, midi("C4") * ratio, 1.8, 0.35)
        t += 3.2
    # Cadence back home: F, G, C.
    for offset, chord, length in ((0.0, "F4 A4 C5", 0.5), (0.6, "G4 B4 D5", 0.5),
                                  (1.2, "C5 E5 G5", 1.6)):
        for f in notes(chord):
            score.add(t + offset, brass, f, length, 0.45)
    return score


def tambor_de_acero():
    step = 0.12
    # (sixteenth, note) pairs of one two-bar phrase.
    phrase = [(0, "F5"), (3, "A5"), (6, "C6"), (8, "A5"), (10, "F5"), (12, "G5"), (14, "A5"),
              (16, "Bb5"), (19, "G5"), (22, "E5"), (24, "C5"), (26, "E5"), (28, "G5"), (30, "C6")]
    bass = [(0, "F4"), (8, "C4"), (16, "C4"), (24, "C4"), (28, "E4")]
    score = Score(4 * 32 * step, start_level=0.45, rise=0.9)
    for repeat in range(4):
        base = repeat * 32 * step
        for sixteenth, name in phrase:
            score.add(base + sixteenth * step, steel_drum, midi(name), 0.9, 0.75)
            if repeat >= 2:
                score.add(base + sixteenth * step, steel_drum, midi(name) / 2 ** (4 / 12), 0.9, 0.3)
        for sixteenth, name in bass:
            score.add(base + sixteenth * step, steel_drum, midi(name), 0.9, 0.55)
    return score


def carillon():
    score = Score(22.5, start_level=0.4, fade=1.5)
    changes = ["E5 C5 D5 G4", "G4 D5 E5 C5", "E5 D5 C5 G4", "C5 E5 D5 G4",
               "E5 C5 D5 G4", "G4 D5 E5 C5"]
    t = 0.0
    for change in changes:
        for name in change.split():
            score.add(t, tubular, midi(name), 2.5, 0.8)
            t += 0.55
        t += 0.55
    for k in range(3):
        score.add(t + 0.3 + k * 1.1, tubular, midi("C4"), 2.0, 0.9)
    return score


def gotas_de_agua():
    rng = random.Random(11)
    scale = notes("C6 D6 E6 G6 A6 C7")
    step = 0.125
    score = Score(16.0, start_level=0.45, fade=0.3)
    for i in range(int(15.5 / step)):
        t = i * step
        chance = 0.3 + 0.5 * t / 16.0
        if i % 4 == 0 or rng.random() < chance:
            score.add(t, droplet, rng.choice(scale) * 0.5, 0.3, 0.8)
        if i % 8 == 0:
            score.add(t, marimba, midi("C4") if (i // 16) % 2 == 0 else midi("G3"), 0.9, 0.6)
    return score


def amanecer_digital():
    step = 0.125
    chords = [notes("A3 C4 E4 A4"), notes("F3 A3 C4 F4"), notes("C4 E4 G4 C5"),
              notes("G3 B3 D4 G4")]
    order = [0, 1, 2, 3, 2, 1, 0, 2, 3, 2, 1, 2, 3, 1, 2, 3]
    score = Score(2 * 4 * 16 * step, start_level=0.45, rise=0.9)
    t = 0.0
    for repeat in range(2):
        for chord in chords:
            for i, k in enumerate(order):
                octave = 2 if (repeat == 1 and i % 4 == 3) else 1
                brightness = round(min(1.0, t / 12.0), 1)
                score.add(t, soft_saw, chord[k] * octave, 0.11, 0.7, brightness)
                t += step
    return score


SOUNDS = [
    ("campanas_del_alba.caf", "Campanas del alba", campanas_del_alba),
    ("marimba_matinal.caf", "Marimba matinal", marimba_matinal),
    ("arpegio_ascendente.caf", "Arpegio ascendente", arpegio_ascendente),
    ("pajaros_al_alba.caf", "Pájaros al alba", pajaros_al_alba),
    ("pulso_suave.caf", "Pulso suave", pulso_suave),
    ("vibrafono.caf", "Vibráfono", vibrafono),
    ("copas_de_cristal.caf", "Copas de cristal", copas_de_cristal),
    ("kalimba.caf", "Kalimba", kalimba_sound),
    ("caja_de_musica.caf", "Caja de música", caja_de_musica),
    ("sonar.caf", "Sonar", sonar),
    ("cucu.caf", "Cucú", cucu),
    ("fanfarria_suave.caf", "Fanfarria suave", fanfarria_suave),
    ("tambor_de_acero.caf", "Tambor de acero", tambor_de_acero),
    ("carillon.caf", "Carillón", carillon),
    ("gotas_de_agua.caf", "Gotas de agua", gotas_de_agua),
    ("amanecer_digital.caf", "Amanecer digital", amanecer_digital),
]

# ---------------------------------------------------------------------------------------------
# Output


def caf_bytes(samples):
    """A Core Audio Format file: big-endian 16-bit linear PCM, mono."""
    pcm = array.array("h", samples)
    if sys.byteorder == "little":
        pcm.byteswap()
    data = pcm.tobytes()
    header = b"caff" + struct.pack(">HH", 1, 0)
    description = struct.pack(">d4sIIIII", float(RATE), b"lpcm", 0, 2, 1, 1, 16)
    return (header
            + b"desc" + struct.pack(">q", len(description)) + description
            + b"data" + struct.pack(">q", 4 + len(data)) + struct.pack(">I", 0) + data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    default_out = Path(__file__).resolve().parent.parent / "resources" / "sounds"
    parser.add_argument("--out", type=Path, default=default_out)
    parser.add_argument("--only", help="file name stem of one sound to regenerate")
    args = parser.parse_args()
    args.out.mkdir(parents=True, exist_ok=True)

    for file, title, compose in SOUNDS:
        if args.only and Path(file).stem != args.only:
            continue
        samples = compose().finish()
        (args.out / file).write_bytes(caf_bytes(samples))
        print(f"{file}: {len(samples) / RATE:.1f} s, first {samples[0]}, last {samples[-1]}, "
              f"peak {max(abs(v) for v in samples)}")

    catalogue = [{"file": file, "title": title} for file, title, _ in SOUNDS]
    (args.out / "Sounds.json").write_text(
        json.dumps(catalogue, ensure_ascii=False, indent=2) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
