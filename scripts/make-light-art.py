#!/usr/bin/env python3
"""Draws the buttons of the Composer's light, smoke and renderer tools as PNG sources in
resources/PICT/, with the key and drawing helpers of make-art.py. Each is 64 x 56:

    4160  parallel light: a small sun sending parallel rays down onto the ground
    4161  radial light: a bulb shining all round
    4162  spot light: a lamp casting a cone onto a lit patch of ground
    4240  smoke: a grey puff inside the circles of its sphere
    4320  renderer: a framed picture of a shaded ball

Run from the repository root: python3 scripts/make-light-art.py
"""
import importlib.util
import math
import os

_spec = importlib.util.spec_from_file_location(
    "make_art", os.path.join(os.path.dirname(os.path.abspath(__file__)), "make-art.py"))
art = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(art)

SUN_LIGHT, SUN_DARK = (255, 236, 140), (236, 170, 40)
BEAM = (255, 240, 170)
SMOKE_LIGHT, SMOKE_DARK = (232, 232, 236), (168, 170, 178)


def glow_disc(img, cx, cy, r):
    """A yellow disc, lighter towards its upper left, with an ink rim."""
    for k in range(5):
        t = k / 4
        art.paint(img, art.disc(cx - 2 * t, cy - 2 * t, r * (1 - 0.6 * t)),
                  art.mix(SUN_DARK, SUN_LIGHT, t))
    art.paint(img, art.outline(art.disc(cx, cy, r), 1.0), art.INK)


def ground(img, y):
    art.symbol(img, art.segment(8, y, 56, y, 1.0))


def parallel_icon():
    img = art.tool_key()
    glow_disc(img, 14, 13, 7)
    rays = []
    for k in range(3):
        x0, y0 = 24 + 8 * k, 10 + 2 * k
        x1, y1 = x0 + 14, y0 + 26
        rays += [art.segment(x0, y0, x1 - 3, y1 - 5.5, 1.2),
                 art.arrow_head((x1, y1), (14, 26), 6, 3)]
    art.symbol(img, art.union(*rays))
    ground(img, 46)
    return img


def radial_icon():
    img = art.tool_key()
    cx, cy = 32, 26
    rays = [art.segment(cx + 13 * math.cos(a), cy + 13 * math.sin(a), cx + 21 * math.cos(a),
                        cy + 21 * math.sin(a), 1.3) for a in (k * math.pi / 6 for k in range(12))]
    art.symbol(img, art.union(*rays))
    glow_disc(img, cx, cy, 9)
    art.paint(img, art.box(29, 35, 35, 40), art.BLOCK_SIDE)
    art.paint(img, art.outline(art.box(29, 35, 35, 40), 0.9), art.INK)
    return img


def spot_icon():
    img = art.tool_key()
    apex, left, right = (22, 12), (24, 46), (54, 40)
    art.paint(img, art.triangle(apex, left, right), BEAM, 0.7)
    art.paint(img, art.ellipse(39, 43, 15, 4.5), BEAM)
    art.paint(img, art.outline(art.ellipse(39, 43, 15, 4.5), 0.8), art.INK)
    # The lamp: a short barrel aimed down the cone.
    body = art.union(art.triangle((10, 6), (24, 6), (26, 18)), art.triangle((10, 6), (26, 18), (16, 20)))
    art.paint(img, body, art.BLOCK_FRONT)
    art.paint(img, art.outline(body, 1.0), art.INK)
    art.symbol(img, art.union(art.segment(22, 12, 24, 46, 0.6), art.segment(22, 12, 54, 40, 0.6)))
    return img


def smoke_icon():
    img = art.tool_key()
    puffs = [(24, 32, 9), (34, 26, 11), (42, 34, 8), (31, 37, 8)]
    for cx, cy, r in puffs:
        art.paint(img, art.disc(cx + 1, cy + 1, r), SMOKE_DARK)
    for cx, cy, r in puffs:
        art.paint(img, art.disc(cx - 1, cy - 1, r - 1.5), SMOKE_LIGHT, 0.8)
    art.symbol(img, art.union(art.ring(32, 30, 20, 21.2),
                              lambda x, y: art.ellipse(32, 30, 20.6, 6.6)(x, y)
                              and not art.ellipse(32, 30, 19.4, 5.4)(x, y)))
    return img


def renderer_icon():
    img = art.tool_key()
    art.paint(img, art.box(10, 8, 54, 46), (70, 86, 120))
    for k in range(6):
        t = k / 5
        art.paint(img, art.disc(33 - 4 * t, 28 - 4 * t, 12 * (1 - 0.75 * t)),
                  art.mix(art.BLOCK_SIDE, art.BLOCK_TOP, t))
    art.paint(img, art.box(10, 39, 54, 46), (96, 110, 90))
    art.paint(img, art.ellipse(33, 41, 11, 2.4), (64, 74, 60))
    art.paint(img, art.frame(8, 6, 56, 48, 2.5), art.WAX_FRONT)
    art.paint(img, art.outline(art.box(8, 6, 56, 48), 1.0), art.INK)
    return img


def main():
    icons = {4160: parallel_icon, 4161: radial_icon, 4162: spot_icon, 4240: smoke_icon,
             4320: renderer_icon}
    for number, draw in icons.items():
        art.write_png(os.path.join(art.OUT, "%d.png" % number), art.TOOL_W, art.TOOL_H, draw())


if __name__ == "__main__":
    main()
