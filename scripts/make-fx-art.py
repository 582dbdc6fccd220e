#!/usr/bin/env python3
"""Draws the FX proxy tool's button as a PNG source in resources/PICT/, with the drawing
helpers of make-art.py.

    3300  the FX proxy tool's button, 64 x 56: a column bent into a wave, with a spark

Run from the repository root: python3 scripts/make-fx-art.py
"""
import importlib.util
import math
import os

_spec = importlib.util.spec_from_file_location(
    "make_art", os.path.join(os.path.dirname(os.path.abspath(__file__)), "make-art.py"))
art = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(art)


def wave(x0, x1, y, amplitude, width):
    """A sine wave from x0 to x1 around y, built of short round segments."""
    steps = 24
    pts = [(x0 + (x1 - x0) * i / steps,
            y - amplitude * math.sin(2 * math.pi * i / steps)) for i in range(steps + 1)]
    return art.union(*[art.segment(a[0], a[1], b[0], b[1], width) for a, b in zip(pts, pts[1:])])


def spark(cx, cy, r):
    return art.union(art.segment(cx - r, cy, cx + r, cy, 1.0), art.segment(cx, cy - r, cx, cy + r, 1.0),
                     art.disc(cx, cy, 1.6))


def proxy_button():
    img = art.tool_key()
    art.symbol(img, art.union(wave(12, 44, 30, 9, 2.2), spark(49, 14, 6)))
    return img


def main():
    art.write_png(os.path.join(art.OUT, "3300.png"), art.TOOL_W, art.TOOL_H, proxy_button())


if __name__ == "__main__":
    main()
