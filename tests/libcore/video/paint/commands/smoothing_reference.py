#!/usr/bin/python3
"""Reference smoothing of pen strokes, written from the definition with numpy.

Reads a file of strokes (a line "stroke N" followed by N lines "x y") and writes, per stroke, "spline M" with M
points and "kept K" with K points, all as repr() of the doubles.
"""
import sys
import threading

import numpy as np


def spline(points):
    idx = [0] + list(range(0, len(points), 5)) + [len(points) - 1, len(points) - 1]
    control = points[idx]
    us = []
    u = 0.0
    while u <= 1.0:
        us.append(u)
        u += 0.1
    u = np.array(us)
    w = np.stack([
        2.0 * (1.0 - u) ** 3 / 17.0,
        (16.0 * u ** 3 - 27.0 * u ** 2 + 13.0) / 17.0,
        (-16.0 * u ** 3 + 21.0 * u ** 2 + 6.0 * u + 2.0) / 17.0,
        2.0 * u ** 3 / 17.0,
    ], axis=1)
    out = []
    for t in range(1, len(control) - 2):
        out.append(w @ control[t - 1:t + 3])
    if not out:
        return np.zeros((0, 2))
    return np.concatenate(out)


def rdp(points, epsilon):
    n = len(points)
    if n < 2:
        return None
    first, last = points[0], points[-1]
    index, largest = 0, 0.0
    if n >= 3:
        chord = last - first
        length = np.hypot(chord[0], chord[1])
        d = chord / length if length != 0.0 else np.zeros(2)
        v = points[1:-1] - first
        rest = v - np.outer(v @ d, d)
        dist = np.hypot(rest[:, 0], rest[:, 1])
        i = int(np.argmax(dist))
        if dist[i] > 0.0:
            index, largest = i + 1, dist[i]
    if largest > epsilon:
        left = rdp(points[:index + 1], epsilon)
        right = rdp(points[index:], epsilon)
        return np.concatenate([left[:-1], right])
    return np.stack([first, last])


def main():
    lines = open(sys.argv[1]).read().split('\n')
    out = []
    i = 0
    while i < len(lines):
        if not lines[i].startswith('stroke'):
            i += 1
            continue
        n = int(lines[i].split()[1])
        pts = np.array([[float(v) for v in lines[i + 1 + k].split()] for k in range(n)])
        i += 1 + n
        s = spline(pts)
        kept = rdp(s, 0.00001)
        out.append('spline %d' % len(s))
        out.extend('%r %r' % (p[0], p[1]) for p in s)
        out.append('kept %d' % len(kept))
        out.extend('%r %r' % (p[0], p[1]) for p in kept)
    open(sys.argv[2], 'w').write('\n'.join(out) + '\n')


if __name__ == '__main__':
    sys.setrecursionlimit(1000000)
    threading.stack_size(512 * 1024 * 1024)
    worker = threading.Thread(target=main)
    worker.start()
    worker.join()
