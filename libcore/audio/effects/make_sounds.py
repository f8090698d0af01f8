#!/usr/bin/env python3
"""Synthesises the voice effects' sounds: the vocoder carriers and the breathing of the dark voice.

Every file is 16-bit mono PCM at 44100 Hz with the plain 44-byte header, which is all the sound reader accepts.
The sounds are made from a fixed seed, so every build writes the same bytes. Usage: make_sounds.py OUTPUT_DIR
"""

import math
import os
import random
import struct
import sys
import wave

RATE = 44100


def saw(phase):
    return 2.0 * (phase - math.floor(phase + 0.5))


def square(phase):
    return 1.0 if phase - math.floor(phase) < 0.5 else -1.0


def harmonics(frequency, t, count, fall=1.0):
    return sum(math.sin(2 * math.pi * frequency * k * t) / k**fall for k in range(1, count + 1))


def blender(i, t, rng):
    # A motor's buzz with a wobbling load and some grit.
    return (0.7 * saw(120 * t) + 0.3 * rng.uniform(-1, 1)) * (0.7 + 0.3 * math.sin(2 * math.pi * 30 * t))


def electro(i, t, rng):
    return square(110 * t) * 0.8 + 0.2 * square(220.5 * t)


def fanfare(i, t, rng):
    return sum(saw(f * t) for f in (261.63, 329.63, 392.0)) / 3.0


def piano(i, t, rng):
    note = int(t / 0.25)
    base = (261.63, 329.63, 392.0, 523.25)[note % 4]
    local = t - note * 0.25
    return harmonics(base, local, 8, 1.5) * math.exp(-6.0 * local)


def harmonica(i, t, rng):
    vibrato = 1.0 + 0.01 * math.sin(2 * math.pi * 5 * t)
    return 0.6 * square(440 * vibrato * t) + 0.4 * saw(880 * vibrato * t)


def mosquito(i, t, rng):
    return saw((600 + 20 * math.sin(2 * math.pi * 7 * t)) * t)


def perforator(i, t, rng):
    pulse = 1.0 if (t * 40) % 1.0 < 0.2 else 0.2
    return pulse * (0.6 * saw(180 * t) + 0.4 * rng.uniform(-1, 1))


def phone(i, t, rng):
    return 0.5 * math.sin(2 * math.pi * 350 * t) + 0.5 * math.sin(2 * math.pi * 440 * t) + 0.2 * square(1000 * t)


def pigs(i, t, rng):
    return saw(90 * t) * (0.5 + 0.5 * math.sin(2 * math.pi * 3 * t)) + 0.3 * saw(180.7 * t)


def suspense(i, t, rng):
    return 0.5 * saw(55 * t) + 0.5 * saw(55.4 * t) + 0.3 * math.sin(2 * math.pi * 82.4 * t)


def synthesizer(i, t, rng):
    return (saw(220 * t) + saw(220 * 1.007 * t) + saw(220 * 0.993 * t)) / 3.0


def violine(i, t, rng):
    return saw(330 * (1.0 + 0.006 * math.sin(2 * math.pi * 6 * t)) * t)


class Breath:
    """Filtered noise that swells in and out: a mask's breathing."""

    def __init__(self):
        self.low = 0.0

    def __call__(self, i, t, rng):
        self.low += 0.08 * (rng.uniform(-1, 1) - self.low)
        envelope = max(0.0, math.sin(2 * math.pi * t / 1.2)) ** 2
        return self.low * envelope * 4.0


def guitar_samples(frames, rng):
    # A plucked string: a delay line of noise, averaged as it goes round.
    period = int(RATE / 196.0)
    line = [rng.uniform(-1, 1) for _ in range(period)]
    out = []
    for i in range(frames):
        if i % (RATE // 2) == 0 and i:
            line = [rng.uniform(-1, 1) for _ in range(period)]
        value = line[i % period]
        line[i % period] = 0.996 * 0.5 * (value + line[(i + 1) % period])
        out.append(value)
    return out


def render(fn, frames, rng):
    return [fn(i, i / RATE, rng) for i in range(frames)]


def write(path, samples):
    peak = max(1e-9, max(abs(v) for v in samples))
    fade = min(256, len(samples) // 4)
    data = bytearray()
    for i, v in enumerate(samples):
        gain = min(1.0, i / fade, (len(samples) - 1 - i) / fade) if fade else 1.0
        data += struct.pack("<h", int(round(0.8 * 32767 * v / peak * gain)))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(data))


def main():
    out = sys.argv[1]
    rng = random.Random(20261219)
    half = RATE // 2
    sounds = {
        # The blender's length is fixed at 10240 frames; the others are half a second or so.
        "vocoder/blender.wav": render(blender, 10240, rng),
        "vocoder/electro.wav": render(electro, half, rng),
        "vocoder/fanfare.wav": render(fanfare, half, rng),
        "vocoder/guitar.wav": guitar_samples(RATE, rng),
        "vocoder/harmonica2.wav": render(harmonica, half, rng),
        "vocoder/mosquito.wav": render(mosquito, half, rng),
        "vocoder/perforator.wav": render(perforator, half, rng),
        "vocoder/phone.wav": render(phone, half, rng),
        "vocoder/piano.wav": render(piano, RATE, rng),
        "vocoder/pigs.wav": render(pigs, half, rng),
        "vocoder/suspense.wav": render(suspense, RATE, rng),
        "vocoder/synthesizer.wav": render(synthesizer, half, rng),
        "vocoder/violine.wav": render(violine, half, rng),
        "darth_vader.wav": render(Breath(), int(RATE * 1.2), rng),
    }
    for name, samples in sounds.items():
        write(os.path.join(out, "sounds", name), samples)
    with open(os.path.join(out, "vz_audio_sounds.qrc"), "w") as qrc:
        qrc.write("<RCC>\n  <qresource prefix=\"/\">\n")
        for name in sounds:
            qrc.write("    <file>sounds/%s</file>\n" % name)
        qrc.write("  </qresource>\n</RCC>\n")


if __name__ == "__main__":
    main()
