#!/usr/bin/env python3
"""Draws the buttons of the height-map, morph and fill tools as PNG sources in resources/PICT/,
with the drawing helpers of make-art.py and the key of make-brush-art.py.

    3010  the height-map and morph brushes' button, 64 x 56: a brush tip pressing a relief
    3500  the morph tool's button, 64 x 56: a square turning into a circle
    3604  the paint bucket's button, 64 x 56: a tipped bucket pouring paint

Run from the repository root: python3 scripts/make-relief-art.py
"""
import importlib.util
import os


def load(name, file):
    spec = importlib.util.spec_from_file_location(
        name, os.path.join(os.path.dirname(os.path.abspath(__file__)), file))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


art = load("make_art", "make-art.py")
brush = load("make_brush_art", "make-brush-art.py")

RELIEF = (120, 150, 90)
PAINT = (60, 110, 210)


def relief_brush():
    ground = art.union(art.segment(8, 42, 22, 42, 1.2), art.segment(22, 42, 28, 36, 1.2),
                       art.segment(28, 36, 36, 46, 1.2), art.segment(36, 46, 42, 40, 1.2),
                       art.segment(42, 40, 56, 40, 1.2))
    tip = art.union(art.segment(44, 8, 34, 24, 2.0), art.ring(31, 28, 5, 6.5))
    return brush.button(art.union(ground, tip), (art.disc(31, 28, 5), RELIEF))


def morph():
    square = art.union(art.segment(8, 18, 24, 18, 1.2), art.segment(24, 18, 24, 34, 1.2),
                       art.segment(24, 34, 8, 34, 1.2), art.segment(8, 34, 8, 18, 1.2))
    arrow = art.union(art.segment(28, 26, 36, 26, 1.2), art.arrow_head((40, 26), (1, 0), 5, 4))
    return brush.button(art.union(square, arrow, art.ring(49, 26, 8, 9.5)),
                        (art.disc(49, 26, 8), (200, 150, 90)))


def bucket():
    body = art.union(art.segment(16, 20, 36, 12, 1.4), art.segment(36, 12, 42, 30, 1.4),
                     art.segment(42, 30, 24, 40, 1.4), art.segment(24, 40, 16, 20, 1.4))
    pour = art.union(art.segment(16, 20, 12, 34, 2.2), art.disc(12, 40, 3), art.disc(14, 46, 2.5))
    inside = art.triangle((16, 20), (36, 12), (42, 30))
    inside2 = art.triangle((16, 20), (42, 30), (24, 40))
    return brush.button(art.union(body, pour),
                        (art.union(inside, inside2, art.disc(12, 40, 3)), PAINT))


def main():
    for number, img in {3010: relief_brush(), 3500: morph(), 3604: bucket()}.items():
        art.write_png(os.path.join(art.OUT, "%d.png" % number), len(img[0]), len(img), img)


if __name__ == "__main__":
    main()
