#!/usr/bin/python3
"""A subject over a green or blue screen with a known alpha: the astronaut of scikit-image inside a soft-edged
silhouette with a hair-like fringe, over a screen with a lighting gradient, noise and the screen's spill on the
subject's edge.

usage: green_screen_fixture.py WIDTH HEIGHT COMPOSITE.png ALPHA.png [green|blue]
"""
import os
import sys

import numpy as np
import skimage
# Pillow, which scikit-image reads and writes its pictures with, is used directly: skimage.io loads matplotlib's
# plugin on import, a second of processor time for nothing here.
from PIL import Image
from scipy import ndimage
from skimage import transform


SCREENS = {"green": (40.0, 175.0, 70.0), "blue": (30.0, 70.0, 190.0)}


def main():
    width, height = int(sys.argv[1]), int(sys.argv[2])
    composite_path, alpha_path = sys.argv[3], sys.argv[4]
    colour = np.array(SCREENS[sys.argv[5] if len(sys.argv) > 5 else "green"])
    rng = np.random.default_rng(50)

    # The screen, lit brighter at the top left, with sensor noise.
    ys, xs = np.mgrid[0:height, 0:width].astype(np.float64)
    light = 0.82 + 0.3 * (1.0 - xs / width) * 0.5 + 0.3 * (1.0 - ys / height) * 0.5
    screen = light[..., None] * colour[None, None, :]
    screen += rng.normal(0.0, 3.0, screen.shape)

    # The subject: the astronaut scaled to 70 % of the height, centred.
    side = int(height * 0.7)
    astronaut = np.asarray(Image.open(os.path.join(os.path.dirname(skimage.__file__), "data", "astronaut.png")))
    subject = transform.resize(astronaut, (side, side), anti_aliasing=True) * 255.0
    top, left = (height - side) // 2, (width - side) // 2
    foreground = np.zeros((height, width, 3))
    foreground[top:top + side, left:left + side] = subject

    # The silhouette: an ellipse round the subject, feathered over a few pixels.
    cy, cx = top + side / 2.0, left + side / 2.0
    inside = ((ys - cy) / (side * 0.48)) ** 2 + ((xs - cx) / (side * 0.40)) ** 2 <= 1.0
    alpha = ndimage.gaussian_filter(inside.astype(np.float64), sigma=2.0)
    # A fringe of thin strands rising from the top of the head, each half transparent.
    for strand in range(40):
        x0 = cx + (strand - 20) * side * 0.012
        length = side * (0.04 + 0.03 * rng.random())
        y_top = cy - side * 0.48
        for step in range(int(length)):
            y = int(y_top - step)
            x = int(x0 + np.sin(step / 6.0 + strand) * 3.0)
            if 0 <= y < height and 0 <= x < width:
                alpha[y, x] = max(alpha[y, x], 0.5)
                foreground[y, x] = (90.0, 60.0, 40.0)
    alpha = np.clip(alpha, 0.0, 1.0)

    # Spill: the screen's light tints the subject's edge.
    edge = np.clip(ndimage.gaussian_filter(1.0 - inside.astype(np.float64), sigma=6.0) * 2.0, 0.0, 1.0)
    foreground += (edge * inside)[..., None] * (colour / colour.max() * 25.0)[None, None, :]

    composite = alpha[..., None] * foreground + (1.0 - alpha[..., None]) * screen
    # The least packing: the pictures are read once or twice and thrown away, and packing them harder took longer
    # than the rest of the script's work.
    Image.fromarray(np.clip(np.rint(composite), 0, 255).astype(np.uint8)).save(composite_path, compress_level=1)
    Image.fromarray(np.clip(np.rint(alpha * 255.0), 0, 255).astype(np.uint8)).save(alpha_path, compress_level=1)


if __name__ == "__main__":
    main()
