#!/usr/bin/env python3
"""Draws the buttons of the Composer's editing tools as PNG sources in resources/PICT/, with the
key and drawing helpers of make-art.py. Each is 64 x 56:

    4186       text and subdivision surface (one picture for both tools): a serif T
    4187       convert to mesh: a round lump becoming a faceted ball
    4260-4262  Booleans: union, difference and intersection of two overlapping discs
    4280-4286  mesh tools: decimate, subdivide, weld, explode, invert normals, fix normals,
               mirror, each a triangle with the change it makes
    4300-4302  hierarchy: link, unlink and flatten, each two blocks and their tie

Run from the repository root: python3 scripts/make-edit-art.py
"""
import importlib.util
import math
import os

_spec = importlib.util.spec_from_file_location(
    "make_art", os.path.join(os.path.dirname(os.path.abspath(__file__)), "make-art.py"))
art = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(art)

LIGHT, MID, DARK = art.BLOCK_TOP, art.BLOCK_FRONT, art.BLOCK_SIDE
RED = (200, 60, 50)


def key_with(parts, strokes=()):
    """A key with filled shapes (shape, colour) in order, then ink strokes."""
    def draw():
        img = art.tool_key()
        for shape, rgb in parts:
            art.paint(img, art.offset(shape, 1, 1), (60, 60, 70), 0.5)
            art.paint(img, shape, rgb)
        if strokes:
            art.symbol(img, art.union(*strokes))
        return img
    return draw


def outline(points, r=0.9):
    return [art.segment(a[0], a[1], b[0], b[1], r)
            for a, b in zip(points, points[1:] + points[:1])]


A, B = (24, 28, 14), (40, 28, 14)


def boolean(kind):
    da, db = art.disc(*A), art.disc(*B)
    both = lambda x, y: da(x, y) and db(x, y)
    if kind == "union":
        parts = [(art.union(da, db), MID)]
    elif kind == "difference":
        parts = [(lambda x, y: da(x, y) and not db(x, y), MID)]
    else:
        parts = [(both, MID)]
    rings = [art.ring(A[0], A[1], 13.4, 14.4), art.ring(B[0], B[1], 13.4, 14.4)]
    return key_with(parts, rings)


TRI = [(12, 46), (52, 46), (32, 10)]


def tri_key(extra):
    return key_with([(art.triangle(*TRI), LIGHT)], outline(TRI) + extra)


def midpoints():
    m = [((a[0] + b[0]) / 2, (a[1] + b[1]) / 2) for a, b in zip(TRI, TRI[1:] + TRI[:1])]
    return outline(m, 0.8)


def dots(points, r=2.6):
    return [art.disc(x, y, r) for x, y in points]


MESH_TOOL_ICONS = {
    4280: key_with([(art.triangle((12, 46), (52, 46), (32, 10)), LIGHT)],
                   outline([(12, 46), (52, 46), (32, 10)]) + dots([(12, 46), (52, 46), (32, 10)])),
    4281: tri_key(midpoints()),
    4282: key_with([(art.triangle((8, 44), (30, 44), (30, 14)), LIGHT),
                    (art.triangle((34, 44), (56, 44), (34, 14)), MID)],
                   [art.segment(30, 30, 34, 30, 1.2)] + dots([(32, 44), (32, 14)], 3.2)),
    4283: key_with([(art.triangle((10, 48), (28, 48), (19, 30)), LIGHT),
                    (art.triangle((36, 48), (54, 48), (45, 30)), LIGHT),
                    (art.triangle((23, 26), (41, 26), (32, 8)), MID)]),
    4284: tri_key([art.segment(32, 34, 32, 18, 1.4), art.arrow_head((32, 50), (0, 1), 7, 4),
                   art.segment(32, 34, 32, 44, 1.4)]),
    4285: tri_key([art.segment(32, 34, 32, 16, 1.4), art.arrow_head((32, 8), (0, -1), 7, 4)]),
    4286: key_with([(art.triangle((8, 46), (28, 46), (28, 12)), LIGHT),
                    (art.triangle((56, 46), (36, 46), (36, 12)), MID)],
                   [art.segment(32, 6, 32, 50, 0.8)]),
}


def block_pair(tie):
    def draw():
        img = art.tool_key()
        art.block(img, 20, 38, 14)
        art.block(img, 44, 20, 14)
        if tie:
            art.symbol(img, art.union(*tie))
        return img
    return draw


HIERARCHY_ICONS = {
    4300: block_pair([art.segment(28, 32, 38, 25, 1.6)]),
    4301: block_pair([art.segment(27, 32, 30, 30, 1.6), art.segment(35, 27, 38, 25, 1.6),
                      art.segment(29, 24, 36, 33, 1.0)]),
    4302: key_with([(art.union(art.triangle((10, 44), (54, 44), (42, 14)),
                               art.triangle((10, 44), (42, 14), (18, 18))), MID)],
                   outline([(10, 44), (54, 44), (42, 14), (18, 18)])),
}


def convert_icon():
    img = art.tool_key()
    art.paint(img, art.disc(20, 30, 12), (210, 140, 170))
    art.symbol(img, art.union(art.segment(34, 30, 40, 30, 1.4),
                              art.arrow_head((44, 30), (1, 0), 5, 4)))
    hexagon = [(52 + 8 * math.cos(a), 30 + 8 * math.sin(a))
               for a in [k * math.pi / 3 for k in range(6)]]
    art.paint(img, art.union(*[art.triangle((52, 30), p, q)
                               for p, q in zip(hexagon, hexagon[1:] + hexagon[:1])]), LIGHT)
    art.symbol(img, art.union(*outline(hexagon, 0.6),
                              *[art.segment(52, 30, p[0], p[1], 0.5) for p in hexagon]))
    return img


def text_icon():
    img = art.tool_key()
    art.paint(img, art.union(art.segment(16, 12, 48, 12, 2.6), art.segment(32, 12, 32, 46, 2.8),
                             art.segment(25, 46, 39, 46, 1.6), art.segment(16, 12, 16, 18, 1.6),
                             art.segment(48, 12, 48, 18, 1.6)), art.INK)
    return img


def main():
    icons = {4186: text_icon, 4187: convert_icon, 4260: boolean("union"), 4261: boolean("difference"),
             4262: boolean("intersection")}
    icons.update(MESH_TOOL_ICONS)
    icons.update(HIERARCHY_ICONS)
    for number, draw in icons.items():
        art.write_png(os.path.join(art.OUT, "%d.png" % number), art.TOOL_W, art.TOOL_H, draw())


if __name__ == "__main__":
    main()
