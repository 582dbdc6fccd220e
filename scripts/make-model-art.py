#!/usr/bin/env python3
"""Draws the buttons of the mapping, BioSphere, wax and subdivision-cage tools as PNG sources in
resources/PICT/, with the drawing helpers of make-art.py.

    3020-3022  the planar, cylindrical and spherical projection buttons, 64 x 56
    3700-3702  liquify, drag and scale of texture coordinates, 64 x 56
    3900-3907  the blob tools: select, add, move, radius, energy, oblateness, direction, numeric
    4000-4002  the wax brushes: melt, add, smooth

Run from the repository root: python3 scripts/make-model-art.py
"""
import importlib.util
import math
import os

_spec = importlib.util.spec_from_file_location(
    "make_art", os.path.join(os.path.dirname(os.path.abspath(__file__)), "make-art.py"))
art = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(art)

CHECK_A = (230, 230, 236)
CHECK_B = (90, 120, 200)
BLOB = (120, 190, 120)
WAX = (220, 190, 120)


def button(shape, fill=None):
    img = art.tool_key()
    if fill:
        art.paint(img, fill[0], fill[1])
    art.symbol(img, shape)
    return img


def checker(img, inside, cell=5):
    """A two-colour texture check painted where the shape is."""
    art.paint(img, inside, CHECK_A)
    art.paint(img, lambda x, y: inside(x, y) and (int(x // cell) + int(y // cell)) % 2 == 0,
              CHECK_B)


def rect(x0, y0, x1, y1, w=1.2):
    return art.union(art.segment(x0, y0, x1, y0, w), art.segment(x1, y0, x1, y1, w),
                     art.segment(x1, y1, x0, y1, w), art.segment(x0, y1, x0, y0, w))


def projection_buttons():
    out = {}
    # Planar: a checked square with the projection rays falling onto it.
    img = art.tool_key()
    checker(img, lambda x, y: 18 <= x <= 46 and 22 <= y <= 46)
    art.symbol(img, art.union(rect(18, 22, 46, 46), art.segment(24, 6, 24, 18, 1.0),
                              art.segment(40, 6, 40, 18, 1.0)))
    out[3020] = img
    # Cylindrical: a checked cylinder, its top an ellipse and its bottom the ellipse's front.
    lip = lambda cy, front: (lambda x, y: 0.88 <= math.hypot((x - 32) / 12, (y - cy) / 5) <= 1.0
                             and (not front or y >= cy))
    img = art.tool_key()
    checker(img, lambda x, y: 20 <= x <= 44 and (16 <= y <= 42 or
                                                 math.hypot((x - 32) / 12, (y - 42) / 5) <= 1))
    art.symbol(img, art.union(lip(16, False), lip(42, True), art.segment(20, 16, 20, 42, 1.1),
                              art.segment(44, 16, 44, 42, 1.1)))
    out[3021] = img
    # Spherical: a checked ball.
    img = art.tool_key()
    checker(img, art.disc(32, 28, 15))
    art.symbol(img, art.ring(32, 28, 15, 16.5))
    out[3022] = img
    return out


def mapper_buttons():
    out = {}
    # Liquify: a wavy check under a brush ring.
    img = art.tool_key()
    checker(img, lambda x, y: 12 <= x <= 52 and 14 <= y + 4 * math.sin(x / 5.0) <= 42)
    art.symbol(img, art.ring(32, 28, 10, 11.5))
    out[3700] = img
    # Drag: a check with a four-way arrow.
    img = art.tool_key()
    checker(img, lambda x, y: 14 <= x <= 50 and 12 <= y <= 44)
    art.symbol(img, art.union(art.segment(20, 28, 44, 28, 1.4), art.segment(32, 16, 32, 40, 1.4),
                              art.arrow_head((48, 28), (1, 0), 6, 4),
                              art.arrow_head((16, 28), (-1, 0), 6, 4),
                              art.arrow_head((32, 12), (0, -1), 6, 4),
                              art.arrow_head((32, 44), (0, 1), 6, 4)))
    out[3701] = img
    # Scale: a small check in a large frame, a diagonal arrow out of it.
    img = art.tool_key()
    checker(img, lambda x, y: 14 <= x <= 32 and 26 <= y <= 44, 3)
    art.symbol(img, art.union(rect(14, 12, 50, 44), art.segment(28, 30, 44, 16, 1.4),
                              art.arrow_head((47, 13), (1, -1), 7, 4)))
    out[3702] = img
    return out


def blob_buttons():
    out = {}
    ball = art.disc(32, 30, 13)
    edge = art.ring(32, 30, 13, 14.5)
    handle = lambda cx, cy: art.union(art.segment(cx - 3, cy - 3, cx + 3, cy - 3, 0.8),
                                      art.segment(cx + 3, cy - 3, cx + 3, cy + 3, 0.8),
                                      art.segment(cx + 3, cy + 3, cx - 3, cy + 3, 0.8),
                                      art.segment(cx - 3, cy + 3, cx - 3, cy - 3, 0.8))
    # Select: the blob with an arrow pointer.
    out[3900] = button(art.union(edge, art.triangle((40, 30), (40, 50), (46, 44)),
                                 art.segment(44, 44, 50, 52, 1.4)), (ball, BLOB))
    # Add: a plus beside the blob.
    out[3901] = button(art.union(art.ring(26, 32, 10, 11.5), art.segment(44, 10, 44, 26, 1.8),
                                 art.segment(36, 18, 52, 18, 1.8)), (art.disc(26, 32, 10), BLOB))
    # Move: the blob with a four-way arrow.
    out[3902] = button(art.union(edge, art.segment(22, 30, 42, 30, 1.2),
                                 art.segment(32, 20, 32, 40, 1.2),
                                 art.arrow_head((45, 30), (1, 0), 5, 3.5),
                                 art.arrow_head((19, 30), (-1, 0), 5, 3.5),
                                 art.arrow_head((32, 17), (0, -1), 5, 3.5),
                                 art.arrow_head((32, 43), (0, 1), 5, 3.5)), (ball, BLOB))
    # Radius: a line from the centre to a handle on the rim.
    out[3903] = button(art.union(edge, art.segment(32, 30, 50, 30, 1.2), handle(50, 30)),
                       (ball, BLOB))
    # Energy: a short and a tall bar beside the blob.
    out[3904] = button(art.union(art.ring(24, 32, 10, 11.5), art.segment(44, 44, 44, 34, 2.0),
                                 art.segment(51, 44, 51, 14, 2.0)), (art.disc(24, 32, 10), BLOB))
    # Oblateness: a flattened blob.
    flat = lambda x, y: math.hypot((x - 32) / 18, (y - 30) / 9) <= 1.0
    out[3905] = button(lambda x, y: 1.0 <= math.hypot((x - 32) / 18, (y - 30) / 9) <= 1.12,
                       (flat, BLOB))
    # Direction: the axis out of the blob with an arrow head.
    out[3906] = button(art.union(edge, art.segment(32, 30, 46, 14, 1.4),
                                 art.arrow_head((50, 10), (1, -1), 7, 4)), (ball, BLOB))
    # Numeric: the blob with a "#" beside it.
    out[3907] = button(art.union(art.ring(24, 32, 10, 11.5), art.segment(42, 14, 40, 30, 1.1),
                                 art.segment(48, 14, 46, 30, 1.1), art.segment(38, 19, 51, 19, 1.1),
                                 art.segment(37, 25, 50, 25, 1.1)), (art.disc(24, 32, 10), BLOB))
    return out


def wax_buttons():
    out = {}
    ground = lambda x, y: y >= 36 and 10 <= x <= 54
    # Melt: a dent in the wax with drops falling away.
    dent = lambda x, y: ground(x, y) and math.hypot(x - 32, y - 30) > 11
    out[4000] = button(art.union(art.segment(10, 36, 54, 36, 1.0), art.disc(32, 16, 3),
                                 art.disc(24, 10, 2)), (dent, WAX))
    # Add: a lump on the wax with a plus.
    lump = lambda x, y: ground(x, y) or math.hypot(x - 32, y - 36) <= 10
    out[4001] = button(art.union(art.segment(10, 36, 54, 36, 1.0), art.segment(32, 6, 32, 20, 1.6),
                                 art.segment(25, 13, 39, 13, 1.6)), (lump, WAX))
    # Smooth: a gentle wave in the wax.
    wave = lambda x, y: 10 <= x <= 54 and y >= 34 + 3 * math.sin((x - 10) / 7.0)
    out[4002] = button(art.union(art.segment(14, 20, 50, 20, 1.2),
                                 art.arrow_head((54, 20), (1, 0), 6, 4)), (wave, WAX))
    return out


def main():
    every = {**projection_buttons(), **mapper_buttons(), **blob_buttons(), **wax_buttons()}
    for number, img in every.items():
        art.write_png(os.path.join(art.OUT, "%d.png" % number), len(img[0]), len(img), img)


if __name__ == "__main__":
    main()
