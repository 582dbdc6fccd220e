#!/usr/bin/env python3
"""Draws the program's interface pictures and writes them as PNG sources in resources/PICT/.

    8200  title strip of frame kind 0: six cells of 32 x 20
    8201  title strip of frame kind 1: six cells of 22 x 14
    8001  control bitmap, 256 x 256, dark grey outside its tiles: scroll arrows and grip,
          radio buttons, the menu arrow, tab row and page frame pieces, the sub-menu arrow,
          the colour swatch tiles and the panel corner (see control_bitmap)
    104   the desk's minimise button, 16 x 32: normal at the top, pressed below
    8007  the desk's window-shadow weights: three 8 x 8 squares (top-right corner, bottom-left
          corner, bottom-right corner); each pixel word is a weight 0-256, so the PNG holds it in
          green (bit 8) and blue (bits 0-7) with alpha 0
    8100-8103  the desk's backdrop patterns, 128 x 128, seamless, every channel at most 127
    103   the reflection picture of the material preview, 256 x 128: the environment around the
          model as longitude (across, 0 towards +z in the middle, seamless at the edges) and
          latitude (+y at the top): a sky with a sun and soft clouds, hills, and the ground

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


def write_png(path, width, height, pixels, alpha=False):
    """pixels: rows of (r, g, b) tuples, or (r, g, b, a) with alpha."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for px in row:
            raw += bytes(px)

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0))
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


FACE = (160, 160, 160)
DARK = (100, 100, 100)
LIGHT = (220, 220, 220)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)


def fill(img, x0, y0, x1, y1, rgb):
    for y in range(y0, y1):
        for x in range(x0, x1):
            img[y][x] = rgb


def glyph(img, x0, y0, rows, rgb=BLACK):
    """Marks the '#' cells of rows, a list of strings, at (x0, y0)."""
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            if ch == "#":
                img[y0 + y][x0 + x] = rgb


def mix(a, b, t):
    return tuple(clamp(a[i] + (b[i] - a[i]) * t) for i in range(3))


def radio(img, x0, y0, chosen):
    """13 x 13 sunken round well on the face grey; the chosen one holds a black dot."""
    c = 6.5
    for y in range(13):
        for x in range(13):
            px = FACE
            acc = [0.0, 0.0, 0.0]
            for sy in range(4):  # 4 x 4 samples per pixel for smooth edges
                for sx in range(4):
                    dx = x + (sx + 0.5) / 4 - c
                    dy = y + (sy + 0.5) / 4 - c
                    d = math.hypot(dx, dy)
                    if d > 6.5:
                        col = FACE
                    elif d > 5.3:  # the bevel: dark upper left, light lower right
                        col = DARK if dx + dy < 0 else WHITE
                    elif chosen and d < 2.6:
                        col = BLACK
                    else:
                        col = WHITE
                    for i in range(3):
                        acc[i] += col[i] / 16
            img[y0 + y][x0 + x] = tuple(clamp(v) for v in acc)


def tab_row(img):
    """Tab row pieces, 8 x 20 each at y 40-60, on the window grey. The page's top edge is the
    white line on row 19; a plain tab stands 3 pixels lower than the current one, whose
    inside opens into the page."""
    y0 = 40
    fill(img, 0, y0, 72, y0 + 20, FACE)
    # Left cap: the page's top edge begins.
    fill(img, 0, y0 + 19, 8, y0 + 20, WHITE)
    for x0, top, current in ((8, 3, False), (32, 0, True)):
        left, mid, right = x0, x0 + 8, x0 + 16
        # Left end: a white side with a cut corner.
        fill(img, left + 1, y0 + top + 2, left + 2, y0 + 19, WHITE)
        img[y0 + top + 1][left + 2] = WHITE
        fill(img, left + 3, y0 + top, left + 8, y0 + top + 1, WHITE)
        # Middle: the white top edge.
        fill(img, mid, y0 + top, mid + 8, y0 + top + 1, WHITE)
        # Right end: dark and black side with a cut corner.
        fill(img, right, y0 + top, right + 5, y0 + top + 1, WHITE)
        img[y0 + top + 1][right + 5] = DARK
        fill(img, right + 6, y0 + top + 2, right + 7, y0 + 19, DARK)
        fill(img, right + 7, y0 + top + 2, right + 8, y0 + 19, BLACK)
        if current:
            # The page's top edge stops at the tab's sides and resumes after it.
            fill(img, left, y0 + 19, left + 2, y0 + 20, WHITE)
            fill(img, right + 6, y0 + 19, right + 7, y0 + 20, DARK)
            fill(img, right + 7, y0 + 19, right + 8, y0 + 20, WHITE)
        else:
            fill(img, left, y0 + 19, right + 8, y0 + 20, WHITE)
    # Row filler, then the right cap where the page's right side begins.
    fill(img, 56, y0 + 19, 64, y0 + 20, WHITE)
    fill(img, 64, y0 + 19, 70, y0 + 20, WHITE)
    img[y0 + 19][70] = DARK
    img[y0 + 19][71] = BLACK


def page_frame(img):
    """Sides (y 60-72) and bottom (y 72-80) of a tab page: white on the left, dark then black
    on the right and bottom, the page grey inside."""
    fill(img, 0, 60, 72, 80, FACE)
    fill(img, 0, 60, 1, 80, WHITE)  # left edge and the bottom-left corner's side
    for x in (70, 71):
        fill(img, 64 + x - 64, 60, 64 + x - 63, 80, DARK if x == 70 else BLACK)
    fill(img, 1, 78, 71, 79, DARK)
    fill(img, 0, 79, 72, 80, BLACK)


def swatch_tiles(img):
    """Colour swatch, 51 x 37: a sunken well of colour with three small raised keys in its
    corners, at the control's hot spots: top right the picker window (a tiny window), bottom
    left the colour dialog (three dots), bottom right the HSL mixer (a pop-up arrow). The base
    tile is black wherever the mask gives a weight; the mask weights the first colour by red
    (upper left half of the well) and the second by green (lower right half)."""
    w, h = 51, 37
    keys = ((36, 1, 50, 13), (1, 25, 15, 36), (36, 25, 50, 36))
    glyphs = (
        ["#######", "#######", "#.....#", "#.....#", "#######"],
        ["#.#.#"],
        ["#######", ".#####.", "..###..", "...#..."],
    )

    def on_key(x, y):
        return any(k[0] <= x < k[2] and k[1] <= y < k[3] for k in keys)

    for x0, y0 in ((0, 90), (0, 127)):
        fill(img, x0, y0, x0 + w, y0 + h, BLACK)
        fill(img, x0, y0, x0 + w - 1, y0 + 1, DARK)
        fill(img, x0, y0, x0 + 1, y0 + h - 1, DARK)
        fill(img, x0 + 1, y0 + h - 1, x0 + w, y0 + h, WHITE)
        fill(img, x0 + w - 1, y0 + 1, x0 + w, y0 + h, WHITE)
        for (l, t, r, b), rows in zip(keys, glyphs):
            fill(img, x0 + l, y0 + t, x0 + r, y0 + b, (200, 200, 200))
            fill(img, x0 + l, y0 + t, x0 + r, y0 + t + 1, WHITE)
            fill(img, x0 + l, y0 + t, x0 + l + 1, y0 + b, WHITE)
            fill(img, x0 + l, y0 + b - 1, x0 + r, y0 + b, DARK)
            fill(img, x0 + r - 1, y0 + t, x0 + r, y0 + b, DARK)
            gw, gh = len(rows[0]), len(rows)
            glyph(img, x0 + (l + r - gw) // 2, y0 + (t + b - gh) // 2, rows)
    x0, y0 = 51, 90
    fill(img, x0, y0, x0 + w, y0 + h, BLACK)
    for y in range(1, h - 1):
        for x in range(1, w - 1):
            if on_key(x, y):
                continue
            first = x * (h - 2) + y * (w - 2) < (w - 2) * (h - 2)
            img[y0 + y][x0 + x] = (255, 0, 0) if first else (0, 255, 0)


def control_bitmap():
    size = 256
    img = [[(60, 60, 60)] * size for _ in range(size)]
    # Scroll-bar arrows on the face grey: up and down 5 x 3, left and right 3 x 5.
    fill(img, 0, 0, 5, 6, FACE)
    glyph(img, 0, 0, ["..#..", ".###.", "#####"])
    glyph(img, 0, 3, ["#####", ".###.", "..#.."])
    fill(img, 8, 0, 14, 5, FACE)
    glyph(img, 8, 0, ["..#", ".##", "###", ".##", "..#"])
    glyph(img, 11, 0, ["#..", "##.", "###", "##.", "#.."])
    # Thumb grip: a small raised stud on the thumb grey.
    fill(img, 0, 8, 3, 11, (200, 200, 200))
    glyph(img, 0, 8, ["##.", "#..", "..."], WHITE)
    glyph(img, 0, 8, ["...", "..#", ".##"], DARK)
    # Radio buttons: chosen at x 32, not chosen at x 16.
    radio(img, 16, 0, False)
    radio(img, 32, 0, True)
    # Menu button arrow, 14 x 7 on the face grey.
    fill(img, 0, 16, 14, 23, FACE)
    glyph(img, 0, 17, ["...########...", "....######....", ".....####.....", "......##......"])
    tab_row(img)
    page_frame(img)
    # Sub-menu arrow, 10 x 10, on the menu grey.
    fill(img, 0, 80, 10, 90, (204, 204, 204))
    glyph(img, 3, 81, ["#...", "##..", "###.", "####", "####", "###.", "##..", "#..."])
    swatch_tiles(img)
    # Panel corner: a soft light falling from the top-left, fading into the panel grey before
    # the tile's right and bottom edges so the fill beside and below it joins without a seam.
    for y in range(32):
        for x in range(32):
            d = math.hypot(x, y)
            k = max(0.0, 1 - d / 30.0)
            v = 60 + 18 * k * k
            img[164 + y][x] = (clamp(v), clamp(v), clamp(v + 2 * k))
    return img


def minimise_button():
    """A dark rounded key with a light bar along its bottom; pressed it sinks and darkens."""
    img = [[(0, 0, 0)] * 16 for _ in range(32)]
    for pressed in (0, 1):
        for y in range(16):
            for x in range(16):
                corner = (x in (0, 15)) and (y in (0, 15))
                if corner:
                    v = 30
                elif x in (0, 15) or y in (0, 15):
                    v = 24
                else:
                    t = (y - 1) / 13
                    v = (88 - 40 * t) if not pressed else (46 - 12 * t)
                    if not pressed and (y == 1 or x == 1):
                        v = 120
                    if pressed and (y == 1 or x == 1):
                        v = 30
                img[16 * pressed + y][x] = grey(v)
        off = pressed
        for y in range(10 + off, 13 + off):
            for x in range(4 + off, 12 + off):
                img[16 * pressed + y][x] = (232, 232, 236) if not pressed else (190, 190, 196)
    return img


SHADOW = 8
SHADOW_DARK = 120  # darkest weight loss, out of 256


def shadow_weights():
    """Three S x S squares of weights: a fade across the shadow, and a fade in along it."""
    S = SHADOW

    def across(d):  # darkness at distance d (0 .. S-1) out from the window's edge
        return SHADOW_DARK * (1 - (d + 0.5) / S) ** 2

    def along(d):  # how far the shadow has faded in, d pixels from its start
        return min(1.0, (d + 0.5) / S)

    def weight(dark):
        return max(0, min(256, int(round(256 - dark))))

    img = [[(0, 0, 0, 0)] * (3 * S) for _ in range(S)]
    for y in range(S):
        for x in range(S):
            squares = (
                across(x) * along(y),                       # top-right corner
                across(y) * along(x),                       # bottom-left corner
                SHADOW_DARK * max(0.0, 1 - math.hypot(x + 0.5, y + 0.5) / S) ** 2,  # bottom-right
            )
            for i, dark in enumerate(squares):
                w = weight(dark)
                img[y][i * S + x] = (0, w >> 8, w & 0xFF, 0)
    return img


def pattern(kind):
    """Seamless 128 x 128 backdrops, quiet and dark enough for the brightening on top."""
    N = 128
    img = [[(0, 0, 0)] * N for _ in range(N)]
    tau = 2 * math.pi
    for y in range(N):
        for x in range(N):
            u, v = x / N, y / N
            if kind == 0:    # fine diagonal weave
                a = math.sin(tau * 16 * (u + v)) * math.sin(tau * 16 * (u - v))
                c = 52 + 10 * a
                rgb = (c - 4, c, c + 10)
            elif kind == 1:  # brushed metal: horizontal streaks
                a = (math.sin(tau * (3 * v + 0.3 * math.sin(tau * u))) * 0.5
                     + math.sin(tau * 23 * v + 1.7) * 0.3 + math.sin(tau * 57 * v) * 0.2)
                c = 58 + 12 * a
                rgb = (c, c, c + 4)
            elif kind == 2:  # soft mottled stone
                a = (math.sin(tau * (2 * u + math.sin(tau * 3 * v) * 0.2))
                     * math.cos(tau * (3 * v + math.sin(tau * 2 * u) * 0.25))
                     + 0.5 * math.sin(tau * (7 * u + 5 * v)) * math.cos(tau * (5 * u - 9 * v)))
                c = 56 + 12 * a
                rgb = (c + 6, c + 2, c - 4)
            else:            # small raised tiles
                fx, fy = (x % 16) / 16, (y % 16) / 16
                edge = min(fx, fy, 1 - fx, 1 - fy)
                c = 60 if edge > 0.12 else (74 if fx < 0.12 or fy < 0.12 else 40)
                rgb = (c - 6, c, c + 6)
            img[y][x] = tuple(max(0, min(127, int(round(ch)))) for ch in rgb)
    return img


def lattice(i, j):
    """A fixed pseudo-random value 0..1 per lattice point."""
    h = (i * 374761393 + j * 668265263) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0


def value_noise(x, y, period):
    """Smooth value noise, repeating every `period` units across."""
    i, j = math.floor(x), math.floor(y)
    fx, fy = x - i, y - j
    fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
    a, b = lattice(i % period, j), lattice((i + 1) % period, j)
    c, d = lattice(i % period, j + 1), lattice((i + 1) % period, j + 1)
    return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy


def fbm(x, y, period):
    """Four octaves of value noise, 0..1, seamless across at the given period."""
    total, amp, norm = 0.0, 1.0, 0.0
    for k in range(4):
        total += value_noise(x * 2 ** k, y * 2 ** k, period * 2 ** k) * amp
        norm += amp
        amp *= 0.5
    return total / norm


def reflection():
    """An outdoor environment for shiny previews: bright enough above to read as light, darker
    below, with enough detail that a reflection shows the surface's curvature."""
    W, H = 256, 128
    tau = 2 * math.pi
    img = [[(0, 0, 0)] * W for _ in range(H)]

    def mix(a, b, t):
        t = max(0.0, min(1.0, t))
        return tuple(x + (y - x) * t for x, y in zip(a, b))

    zenith, horizon = (38, 86, 168), (196, 216, 236)
    ground_near, ground_far = (72, 64, 52), (142, 134, 114)
    sun_lon, sun_lat = 0.3, 0.55  # in the upper right of the front half
    for y in range(H):
        lat = 1 - 2 * (y + 0.5) / H  # +1 at the top
        for x in range(W):
            lon = 2 * (x + 0.5) / W - 1  # 0 in the middle
            a = lon * math.pi
            # Distant hills: a periodic ridge line just above the horizon.
            ridge = 0.1 + 0.045 * math.sin(tau * lon + 0.7) + 0.02 * math.sin(3 * tau * lon + 2.1) \
                + 0.015 * math.sin(7 * tau * lon) + 0.03 * (fbm(x / W * 16, 3.5, 16) - 0.5)
            if lat > ridge:
                t = (lat - ridge) / (1 - ridge)
                c = mix(horizon, zenith, t ** 0.6)
                # Soft clouds, thicker towards the horizon.
                cl = fbm(x / W * 8, y / H * 6, 8)
                cl = max(0.0, cl - 0.48) * 3.2 * (1 - t) ** 0.8
                c = mix(c, (246, 247, 250), cl)
                # The sun with a wide glow.
                d = math.hypot((lon - sun_lon) * 2 * math.cos(lat * math.pi / 2), lat - sun_lat)
                c = mix(c, (255, 250, 228), math.exp(-(d / 0.09) ** 2) + 0.35 * math.exp(-d / 0.25))
            elif lat > 0:
                # Hillsides: hazy green, lighter towards the sky.
                t = lat / max(ridge, 1e-6)
                c = mix((70, 92, 60), (150, 168, 160), t)
            else:
                # Ground: lighter far away, darker below, with a faint furrow pattern.
                t = min(1.0, -lat * 2.2)
                c = mix(ground_far, ground_near, t ** 0.7)
                f = 0.06 * math.sin(24 * a) * (1 - t)
                c = tuple(ch * (1 + f) for ch in c)
            img[y][x] = tuple(clamp(ch) for ch in c)
    return img


def main():
    os.makedirs(OUT, exist_ok=True)
    for number, cw, h in ((8200, 32, 20), (8201, 22, 14)):
        img = title_strip(cw, h)
        write_png(os.path.join(OUT, "%d.png" % number), 6 * cw, h, img)
    write_png(os.path.join(OUT, "8001.png"), 256, 256, control_bitmap())
    write_png(os.path.join(OUT, "104.png"), 16, 32, minimise_button())
    write_png(os.path.join(OUT, "8007.png"), 3 * SHADOW, SHADOW, shadow_weights(), alpha=True)
    for k in range(4):
        write_png(os.path.join(OUT, "%d.png" % (8100 + k)), 128, 128, pattern(k))
    write_png(os.path.join(OUT, "103.png"), 256, 128, reflection())


if __name__ == "__main__":
    main()
