#!/usr/bin/env python3
"""Draws the program's interface pictures and writes them as PNG sources in resources/PICT/.

    8200  title strip of frame kind 0: six cells of 32 x 20
    8201  title strip of frame kind 1: six cells of 22 x 14
    8001  control bitmap, 256 x 256: the panel corner at x 0-32, y 164-196; other tiles are
          filled by the controls that use them, dark grey until then

Cells of a title strip: 0 close box, 1 close box pressed, 2 left end without close box,
3 bar beside the title, 4 bar behind the title, 5 right end. Cells are tiled sideways, so
every detail that runs across a cell is horizontal.

Run from the repository root: python3 scripts/make-art.py
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "PICT")


def write_png(path, width, height, pixels):
    """pixels: rows of (r, g, b) tuples."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b in row:
            raw += bytes((r, g, b))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def clamp(v):
    return max(0, min(255, int(round(v))))


def grey(v, tint=(0, 0, 4)):
    return (clamp(v + tint[0]), clamp(v + tint[1]), clamp(v + tint[2]))


def bar_level(y, h):
    """The title bar's shading: a light top edge, a gradient, a dark bottom edge."""
    if y == 0:
        return 150
    if y == h - 1:
        return 34
    t = (y - 1) / max(1, h - 3)
    return 112 - 48 * t


def grooves(h):
    """Rows of the grip grooves: pairs of a dark row and a light row below it."""
    first, last = (5, h - 5) if h >= 20 else (3, h - 4)
    rows = {}
    y = first
    while y + 1 <= last:
        rows[y] = -22
        rows[y + 1] = +16
        y += 3
    return rows


def title_strip(cw, h):
    img = [[(0, 0, 0)] * (6 * cw) for _ in range(h)]
    g = grooves(h)
    # Close box: a square centred in the bar, its left edge 13 (kind 0: 14) from the cell's.
    box = 10 if h >= 20 else 8
    bx = 14 if h >= 20 else 13
    by = (h - box) // 2

    def put(cell, x, y, rgb):
        img[y][cell * cw + x] = rgb

    for cell in range(6):
        for y in range(h):
            for x in range(cw):
                v = bar_level(y, h)
                if cell == 4:
                    v -= 10  # the title sits in a slightly recessed band
                elif y in g:
                    in_gap = cell in (0, 1) and bx - 3 <= x <= bx + box + 1
                    left_edge = cell in (0, 1, 2) and x < 3
                    right_edge = cell == 5 and x > cw - 4
                    if not (in_gap or left_edge or right_edge):
                        v += g[y]
                if cell in (0, 1, 2) and x == 0 and 0 < y < h - 1:
                    v += 34  # left bevel of the bar's end
                if cell == 5 and x == cw - 1 and 0 < y < h - 1:
                    v -= 30  # right bevel
                put(cell, x, y, grey(v))

    # Close box faces: a muted red square with a white cross; pressed it darkens and the
    # cross moves one pixel down and right.
    for cell, pressed in ((0, False), (1, True)):
        for y in range(box):
            for x in range(box):
                X, Y = bx + x, by + y
                if x in (0, box - 1) or y in (0, box - 1):
                    rgb = (40, 22, 22)
                else:
                    t = (y - 1) / (box - 3)
                    if pressed:
                        rgb = (clamp(118 - 14 * t), clamp(44 - 6 * t), clamp(40 - 6 * t))
                        if x == 1 or y == 1:
                            rgb = (84, 30, 28)  # inner shadow
                    else:
                        rgb = (clamp(206 - 44 * t), clamp(96 - 30 * t), clamp(84 - 26 * t))
                        if (x == 1 or y == 1) and not (x == box - 2 or y == box - 2):
                            rgb = (232, 150, 138)  # inner highlight
                put(cell, X, Y, rgb)
        # The cross: two diagonals across the inner face, inset by 2.
        inset = 2 + (1 if pressed else 0)
        n = box - 4
        for i in range(n):
            for (x, y) in ((inset + i, 2 + i + (1 if pressed else 0)),
                           (inset + n - 1 - i, 2 + i + (1 if pressed else 0))):
                put(cell, bx + x, by + y, (246, 240, 236) if not pressed else (214, 200, 196))
    return img


def control_bitmap():
    size = 256
    img = [[(60, 60, 60)] * size for _ in range(size)]
    # Panel corner: a soft light falling from the top-left, fading into the panel grey before
    # the tile's right and bottom edges so the fill beside and below it joins without a seam.
    for y in range(32):
        for x in range(32):
            d = math.hypot(x, y)
            k = max(0.0, 1 - d / 30.0)
            v = 60 + 18 * k * k
            img[164 + y][x] = (clamp(v), clamp(v), clamp(v + 2 * k))
    return img


def main():
    os.makedirs(OUT, exist_ok=True)
    for number, cw, h in ((8200, 32, 20), (8201, 22, 14)):
        img = title_strip(cw, h)
        write_png(os.path.join(OUT, "%d.png" % number), 6 * cw, h, img)
    write_png(os.path.join(OUT, "8001.png"), 256, 256, control_bitmap())


if __name__ == "__main__":
    main()
