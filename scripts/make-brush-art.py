#!/usr/bin/env python3
"""Draws the brush palette's picture sheet and the sculpting and mask tools' buttons as PNG
sources in resources/PICT/, with the drawing helpers of make-art.py.

    2300  the brush palette's sheet, 96 x 496: the tilt dial (rows 0-95), the twelve symmetry
          pictures 32 x 32 (rows 96-223) and highlighted (224-351), symmetry icons 16 x 16
          (0-5 at row 368, 6-11 at row 384), the depth-mode pictures 32 x 32 (400) and
          highlighted (432), depth-mode icons (464, columns 0-47), invert icons off and on (464,
          columns 48-79) and tilt-mode icons (480)
    3100-3110  the mask tools' buttons, 64 x 56, except the three unmask and mask pairs (area
          rectangle 3103-3104, area oval 3105-3106, whole mesh 3107-3108): half keys of
          32 x 56, each pair side by side in one row of the tool palette, unmask on the left
    3200-3206  the sculpting brushes' buttons, 64 x 56
    3600-3603  the paint brushes' buttons (paint, eraser, smoother) and the eyedropper's, 64 x 56

Run from the repository root: python3 scripts/make-brush-art.py
"""
import importlib.util
import math
import os

_spec = importlib.util.spec_from_file_location(
    "make_art", os.path.join(os.path.dirname(os.path.abspath(__file__)), "make-art.py"))
art = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(art)

W, H = 96, 496
BG = (70, 72, 78)
HI = (200, 120, 40)
LIGHT = (230, 230, 236)


def blank(w, h, rgb):
    return [[rgb] * w for _ in range(h)]


def paste(sheet, img, x0, y0):
    for y, row in enumerate(img):
        for x, px in enumerate(row):
            sheet[y0 + y][x0 + x] = px


def dial():
    img = blank(96, 96, (160, 160, 164))
    art.paint(img, art.disc(48, 48, 46), (54, 56, 62))
    art.paint(img, art.ring(48, 48, 44.5, 46), LIGHT)
    art.paint(img, art.ring(48, 48, 22, 23), (120, 122, 130))
    art.paint(img, art.segment(4, 48, 92, 48, 0.5), (120, 122, 130))
    art.paint(img, art.segment(48, 4, 48, 92, 0.5), (120, 122, 130))
    return img


def copies(symmetry):
    """Angles (radians, 0 up, clockwise) and mirror flags of the copies of a dab at 30 degrees."""
    base = math.radians(30)
    if symmetry <= 5:
        n = symmetry + 1
        return [(base + 2 * math.pi * k / n, False) for k in range(n)]
    if symmetry == 6:
        return [(base, False), (-base, True)]
    m = symmetry - 5
    out = []
    for k in range(m):
        out.append((base + 2 * math.pi * k / m, False))
        out.append((-base + 2 * math.pi * k / m, True))
    return out


def symmetry_picture(symmetry, size, highlighted):
    img = blank(size, size, HI if highlighted else BG)
    c = size / 2
    r = size * 0.32
    art.paint(img, art.disc(c, c, max(1.0, size / 16)), (140, 140, 150))
    for angle, mirrored in copies(symmetry):
        x, y = c + r * math.sin(angle), c - r * math.cos(angle)
        art.paint(img, art.disc(x, y, size / 9), (120, 200, 255) if mirrored else LIGHT)
    return img


def depth_picture(mode, size, highlighted):
    img = blank(size, size, HI if highlighted else BG)
    s = size / 32
    # A surface seen edge on, the brush's reach drawn on its side(s).
    art.paint(img, art.segment(4 * s, 16 * s, 28 * s, 16 * s, 1.2 * s), LIGHT)
    if mode in (0, 2):
        art.paint(img, art.arrow_head((16 * s, 26 * s), (0, 1), 6 * s, 4 * s), (120, 200, 255))
    art.paint(img, art.arrow_head((16 * s, 6 * s), (0, -1), 6 * s, 4 * s), (120, 200, 255))
    if mode == 2:
        art.paint(img, art.segment(4 * s, 29 * s, 28 * s, 29 * s, 1.0 * s), LIGHT)
    return img


def invert_icon(on):
    img = blank(16, 16, BG)
    art.paint(img, art.segment(4, 8, 12, 8, 1.2), LIGHT)
    if not on:
        art.paint(img, art.segment(8, 4, 8, 12, 1.2), LIGHT)
    return img


def tilt_icon(mode):
    img = blank(16, 16, BG)
    art.paint(img, art.ring(8, 8, 5, 6.2), LIGHT)
    if mode == 1:
        art.paint(img, art.segment(8, 8, 12, 4, 1.0), (255, 90, 60))
    elif mode == 2:
        art.paint(img, art.segment(4, 13, 12, 3, 1.4), (120, 200, 255))
    return img


def sheet():
    img = blank(W, H, (0, 0, 0))
    paste(img, dial(), 0, 0)
    for i in range(12):
        x, y = 32 * (i % 3), 32 * (i // 3)
        paste(img, symmetry_picture(i, 32, False), x, 96 + y)
        paste(img, symmetry_picture(i, 32, True), x, 224 + y)
        paste(img, symmetry_picture(i, 16, False), 16 * (i % 6), 368 + 16 * (i // 6))
    for m in range(3):
        paste(img, depth_picture(m, 32, False), 32 * m, 400)
        paste(img, depth_picture(m, 32, True), 32 * m, 432)
        paste(img, depth_picture(m, 16, False), 16 * m, 464)
        paste(img, tilt_icon(m), 16 * m, 480)
    paste(img, invert_icon(False), 48, 464)
    paste(img, invert_icon(True), 64, 464)
    return img


def button(shape, fill=None, width=art.TOOL_W):
    img = art.tool_key(width)
    if fill:
        art.paint(img, fill[0], fill[1])
    art.symbol(img, shape)
    return img


def brush_dot(cx, cy):
    return art.union(art.disc(cx, cy, 3), art.ring(cx, cy, 9, 10.5))


HALF = art.TOOL_W // 2


def ellipse(x, y, a, b):
    """The ellipse's level at (x, y): 1 on the ellipse of half axes a, b about (16, 28)."""
    return math.hypot((x - 16) / a, (y - 28) / b)


def mask_buttons():
    red = (200, 60, 60)
    free = (220, 220, 224)
    shapes = [
        (brush_dot(32, 28), (art.disc(32, 28, 9), red)),           # mask brush
        (brush_dot(32, 28), (art.disc(32, 28, 9), free)),          # unmask brush
        (art.union(art.ring(32, 28, 9, 10.5), art.segment(24, 30, 40, 26, 1.5)), None),
    ]
    out = {}
    out[3100] = button(*shapes[0])
    out[3101] = button(*shapes[1])
    out[3102] = button(shapes[2][0])
    # The pairs: half keys with their symbol on the half key's middle (16, 28).
    rect = art.union(art.segment(7, 17, 25, 17, 1.2), art.segment(25, 17, 25, 39, 1.2),
                     art.segment(25, 39, 7, 39, 1.2), art.segment(7, 39, 7, 17, 1.2))
    inside = lambda x, y: 8 <= x <= 24 and 18 <= y <= 38
    out[3103] = button(rect, (inside, free), HALF)
    out[3104] = button(rect, (inside, red), HALF)
    oval = lambda x, y: 1.0 <= ellipse(x, y, 9, 12) <= 1.16
    out[3105] = button(oval, (lambda x, y: ellipse(x, y, 9, 12) < 1.0, free), HALF)
    out[3106] = button(oval, (lambda x, y: ellipse(x, y, 9, 12) < 1.0, red), HALF)
    pair_whole = art.ring(16, 28, 11, 12.5)
    out[3107] = button(pair_whole, (art.disc(16, 28, 11), free), HALF)
    out[3108] = button(pair_whole, (art.disc(16, 28, 11), red), HALF)
    whole = art.ring(32, 28, 15, 16.5)
    half = lambda x, y: math.hypot(x - 32, y - 28) <= 15 and x < 32
    out[3109] = button(whole, (half, red))
    out[3110] = button(art.union(whole, art.segment(22, 32, 42, 24, 1.5)),
                       (art.disc(32, 28, 15), (200, 150, 150)))
    return out


def sculpt_buttons():
    out = {}
    ground = art.segment(10, 40, 54, 40, 1.2)
    out[3200] = button(art.union(ground, art.segment(20, 34, 44, 34, 1.6),
                                 art.arrow_head((32, 40), (0, 1), 6, 5)))
    out[3201] = button(art.union(ground, art.segment(14, 30, 50, 30, 1.4)))
    out[3202] = button(art.union(ground, art.segment(16, 30, 44, 30, 1.4),
                                 art.arrow_head((50, 30), (1, 0), 7, 5)))
    out[3203] = button(art.union(art.arrow_head((30, 28), (1, 0), 9, 6),
                                 art.arrow_head((34, 28), (-1, 0), 9, 6), ground))
    out[3204] = button(art.union(art.ring(32, 28, 14, 15.5), art.segment(32, 8, 32, 48, 1.0)))
    out[3205] = button(art.union(art.ring(32, 28, 14, 15.5), art.disc(32, 28, 3)))
    # Normal: a bump on the ground with its normal pointing up out of it.
    bump = art.ring(32, 40, 14, 15.5, 0, math.pi)
    out[3206] = button(art.union(ground, bump, art.segment(32, 25, 32, 14, 1.2),
                                 art.arrow_head((32, 10), (0, -1), 6, 4)))
    return out


def paint_buttons():
    out = {}
    paint = (60, 110, 210)
    # A round brush tip over a dab of colour.
    tip = art.union(art.segment(40, 10, 30, 28, 2.0), art.ring(26, 34, 7, 8.5))
    out[3600] = button(tip, (art.disc(26, 34, 7), paint))
    # The eraser: a slanted block over a faded dab.
    block = art.union(art.segment(20, 38, 36, 22, 1.2), art.segment(36, 22, 46, 32, 1.2),
                      art.segment(46, 32, 30, 48, 1.2), art.segment(30, 48, 20, 38, 1.2))
    out[3601] = button(block, (art.triangle((20, 38), (36, 22), (30, 48)), (235, 200, 200)))
    # The smoother: three dabs running into one another.
    dabs = art.union(art.ring(20, 30, 6, 7.5), art.ring(32, 30, 6, 7.5), art.ring(44, 30, 6, 7.5))
    out[3602] = button(dabs, (art.disc(32, 30, 6), (140, 170, 230)))
    # The eyedropper: a pipette with a drop at its tip.
    pipette = art.union(art.segment(44, 12, 24, 34, 2.2), art.segment(24, 34, 20, 38, 1.0),
                        art.disc(18, 44, 3))
    out[3603] = button(pipette, (art.disc(18, 44, 3), paint))
    return out


def main():
    art.write_png(os.path.join(art.OUT, "2300.png"), W, H, sheet())
    for number, img in {**mask_buttons(), **sculpt_buttons(), **paint_buttons()}.items():
        art.write_png(os.path.join(art.OUT, "%d.png" % number), len(img[0]), len(img), img)


if __name__ == "__main__":
    main()
