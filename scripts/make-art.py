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
    102   the preview light picture of the element swatches, 64 x 64: a white ball lit from the
          upper left on a darker ground, standing in for the painted colour of a lit surface
    103   the reflection picture of the material preview, 256 x 128: the environment around the
          model as longitude (across, 0 towards +z in the middle, seamless at the edges) and
          latitude (+y at the top): a sky with a sun and soft clouds, hills, and the ground
    3000-3004  the navigation tools' buttons, 64 x 56: move, zoom, rotate, bank, light
    4100  the Composer's selection tool button, 64 x 56: a pointer on a picked square
    4120-4125  the Composer's camera tools' buttons, 64 x 56: orbit, pan, dolly, track, zoom,
          bank, each a small camera with the motion it makes
    4140-4151  the Composer's object tools' buttons, 64 x 56: move, lift, move along x, y and
          z, rotate, bank, rotate about x, y and z, scale, drop to floor, each a block with
          the change it makes
    4180-4185  the Composer's mesh creation tools' buttons, 64 x 56: sphere, cylinder, cube,
          cone, torus and plane, each the shaded shape it makes
    4186, 4200  the text tool's button (an extruded T) and the BioSphere tool's (three blobs)
    4220-4225  the wax tools' buttons: sphere, cylinder, cube, cone and torus in wax, and a
          mesh turning into wax
    5000  the options mark of a tool button (top-right corner), 14 x 14 with alpha
    5001  the alternatives mark of a tool button (bottom-right corner), 12 x 12 with alpha
    5100  the time line's icon strip, 240 x 42: object-type icons (y 0-14, 20 px each, the
          ruler's header icon at x 0), row switches, expand boxes, the divider piece and key
          markers (y 14-28) and the ruler's start and end markers (y 28-42)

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


# ---- Tool buttons: a bevelled grey key with a symbol, drawn from coverage functions ----
TOOL_W, TOOL_H = 64, 56
SUB = 4  # subsamples per pixel side


def coverage(inside, x, y):
    hits = 0
    for j in range(SUB):
        for i in range(SUB):
            if inside(x + (i + 0.5) / SUB, y + (j + 0.5) / SUB):
                hits += 1
    return hits / (SUB * SUB)


def paint(img, inside, rgb, alpha=1.0):
    """Blends rgb into img (rows of 3- or 4-tuples) by the shape's coverage."""
    for y in range(len(img)):
        for x in range(len(img[0])):
            c = coverage(inside, x, y) * alpha
            if c <= 0:
                continue
            old = img[y][x]
            new = tuple(clamp(o + (n - o) * c) for o, n in zip(old[:3], rgb))
            img[y][x] = new + (clamp(max(old[3], 255 * c)),) if len(old) == 4 else new


def tool_key(width=TOOL_W):
    """The key: lighter at the top, a light bevel top and left, a dark one right and bottom.
    A narrower width makes a part key, such as the half keys of tools paired in one row."""
    img = []
    for y in range(TOOL_H):
        row = []
        for x in range(width):
            v = 150 - 34 * y / (TOOL_H - 1)
            if x == 0 or y == 0:
                v = 214
            elif x == width - 1 or y == TOOL_H - 1:
                v = 58
            elif x == 1 or y == 1:
                v = 186
            elif x == width - 2 or y == TOOL_H - 2:
                v = 88
            row.append(grey(v))
        img.append(row)
    return img


def segment(ax, ay, bx, by, r):
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) <= r
    return inside


def triangle(p0, p1, p2):
    def side(a, b, x, y):
        return (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0])

    def inside(x, y):
        s0, s1, s2 = side(p0, p1, x, y), side(p1, p2, x, y), side(p2, p0, x, y)
        return (s0 >= 0 and s1 >= 0 and s2 >= 0) or (s0 <= 0 and s1 <= 0 and s2 <= 0)
    return inside


def disc(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) <= r


def ring(cx, cy, r0, r1, a0=None, a1=None):
    """An annulus, or its arc from angle a0 to a1 (radians, y downwards, counter-clockwise)."""
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if d < r0 or d > r1:
            return False
        if a0 is None:
            return True
        a = math.atan2(-(y - cy), x - cx) % (2 * math.pi)
        return (a - a0) % (2 * math.pi) <= (a1 - a0) % (2 * math.pi)
    return inside


def arrow_head(tip, direction, length, half):
    ux, uy = direction
    n = math.hypot(ux, uy)
    ux, uy = ux / n, uy / n
    bx, by = tip[0] - ux * length, tip[1] - uy * length
    return triangle(tip, (bx - uy * half, by + ux * half), (bx + uy * half, by - ux * half))


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def offset(shape, dx, dy):
    return lambda x, y: shape(x - dx, y - dy)


INK = (28, 30, 36)
SHINE = (236, 236, 240)


def symbol(img, shape):
    """The symbol with a light edge below-right, so it reads as engraved into the key."""
    paint(img, offset(shape, 1, 1), SHINE, 0.55)
    paint(img, shape, INK)


def move_icon():
    img = tool_key()
    cx, cy = 32, 28
    shape = union(segment(cx - 17, cy, cx + 17, cy, 1.6), segment(cx, cy - 17, cx, cy + 17, 1.6),
                  arrow_head((cx + 22, cy), (1, 0), 8, 5.5), arrow_head((cx - 22, cy), (-1, 0), 8, 5.5),
                  arrow_head((cx, cy - 22), (0, -1), 8, 5.5), arrow_head((cx, cy + 22), (0, 1), 8, 5.5))
    symbol(img, shape)
    return img


def select_icon():
    img = tool_key()
    # A pointer aimed up and to the left, its tip on a small square it picks.
    paint(img, lambda x, y: 14 <= x <= 24 and 10 <= y <= 20, (196, 214, 236))
    d = (-1, -1.3)
    shape = union(arrow_head((22, 17), d, 17, 8), segment(31, 28, 43, 43, 2.6))
    symbol(img, shape)
    return img


def zoom_icon():
    img = tool_key()
    cx, cy = 27, 24
    paint(img, disc(cx, cy, 11), (196, 214, 236))
    paint(img, disc(cx - 4, cy - 4, 4), (244, 248, 255), 0.8)
    shape = union(ring(cx, cy, 11, 14.5), segment(cx + 11, cy + 11, cx + 22, cy + 22, 3.4))
    symbol(img, shape)
    return img


def rotate_icon():
    img = tool_key()
    cx, cy = 32, 28
    # A ball turning about a tilted axis, with an arrow running round it.
    for y in range(TOOL_H):
        for x in range(TOOL_W):
            c = coverage(disc(cx, cy, 11), x, y)
            if c > 0:
                nx, ny = (x + 0.5 - cx) / 11, (y + 0.5 - cy) / 11
                nz = math.sqrt(max(0.0, 1 - nx * nx - ny * ny))
                v = 70 + 170 * max(0.0, -0.45 * nx - 0.55 * ny + 0.7 * nz)
                old = img[y][x]
                img[y][x] = tuple(clamp(o + (n - o) * c) for o, n in zip(old, grey(v, (0, 2, 8))))
    # The arc runs counter-clockwise from 120 degrees round to 60; the head continues it.
    end = math.radians(60)
    ex, ey = cx + 17.5 * math.cos(end), cy - 17.5 * math.sin(end)
    dx, dy = -math.sin(end), -math.cos(end)
    arc = ring(cx, cy, 16, 19, math.radians(120), end)
    shape = union(arc, arrow_head((ex + 7 * dx, ey + 7 * dy), (dx, dy), 9, 6))
    symbol(img, shape)
    return img


def bank_icon():
    img = tool_key()
    cx, cy = 32, 30
    t = math.radians(-20)
    ux, uy = math.cos(t), math.sin(t)
    horizon = segment(cx - 19 * ux, cy - 19 * uy, cx + 19 * ux, cy + 19 * uy, 1.7)
    # A level wing mark over the tilted horizon, and an arc with its head turning left.
    wing = union(segment(cx - 10, cy, cx - 4, cy, 1.7), segment(cx + 4, cy, cx + 10, cy, 1.7),
                 ring(cx, cy, 2.6, 4.3, math.radians(180), math.radians(0)))
    end = math.radians(150)
    ex, ey = cx + 22.5 * math.cos(end), cy - 22.5 * math.sin(end)
    dx, dy = -math.sin(end), -math.cos(end)
    arc = ring(cx, cy, 21, 24, math.radians(30), end)
    shape = union(horizon, arc, arrow_head((ex + 7 * dx, ey + 7 * dy), (dx, dy), 8, 5.5))
    symbol(img, shape)
    paint(img, wing, (250, 200, 60))
    return img


def light_icon():
    img = tool_key()
    cx, cy = 32, 28
    rays = [segment(cx + 14 * math.cos(a), cy + 14 * math.sin(a), cx + 21 * math.cos(a),
                    cy + 21 * math.sin(a), 1.6) for a in (k * math.pi / 4 for k in range(8))]
    symbol(img, union(*rays))
    paint(img, disc(cx, cy, 10.5), INK)
    for y in range(TOOL_H):
        for x in range(TOOL_W):
            c = coverage(disc(cx, cy, 9), x, y)
            if c > 0:
                d = math.hypot(x + 0.5 - cx + 3, y + 0.5 - cy + 3) / 12
                old = img[y][x]
                sun = (clamp(255 - 20 * d), clamp(232 - 70 * d), clamp(120 - 90 * d))
                img[y][x] = tuple(clamp(o + (n - o) * c) for o, n in zip(old, sun))
    return img


def mark(size, shape):
    img = [[(0, 0, 0, 0)] * size for _ in range(size)]
    paint(img, offset(shape, 1, 1), (0, 0, 0), 0.45)
    paint(img, shape, (255, 208, 64))
    return img


def options_mark():
    """Three dots on a dark disc: the tool has an options window."""
    img = [[(0, 0, 0, 0)] * 14 for _ in range(14)]
    paint(img, disc(7, 7, 6.5), (24, 26, 32), 0.9)
    for k in range(3):
        paint(img, disc(3.8 + 3.2 * k, 7, 1.25), (255, 208, 64))
    return img


def alternatives_mark():
    """A corner triangle: more tools are behind this button."""
    return mark(12, triangle((11, 2), (11, 11), (2, 11)))


def preview_light():
    """A matt white ball lit from the upper left, with a soft shadow side and a little fill light
    from below, on a floor that fades from mid grey to dark."""
    N = 64
    lx, ly, lz = -0.5, 0.6, 0.62  # towards the light
    norm = math.sqrt(lx * lx + ly * ly + lz * lz)
    lx, ly, lz = lx / norm, ly / norm, lz / norm
    img = [[(0, 0, 0)] * N for _ in range(N)]
    for y in range(N):
        for x in range(N):
            u = (x + 0.5) / N * 2 - 1
            v = 1 - (y + 0.5) / N * 2  # +1 at the top
            r2 = (u / 0.86) ** 2 + (v / 0.86) ** 2
            if r2 < 1:
                nx, ny = u / 0.86, v / 0.86
                nz = math.sqrt(1 - r2)
                d = max(0.0, nx * lx + ny * ly + nz * lz)
                fill_light = 0.18 * max(0.0, -ny) + 0.1
                g = 255 * min(1.0, 0.92 * d + fill_light)
                c = (g, g, g * 0.98)
            else:
                t = (1 - v) / 2  # 0 at the top, 1 at the bottom
                g = 150 - 80 * t
                c = (g, g, g + 6)
            img[y][x] = tuple(clamp(ch) for ch in c)
    return img


# ---- The Composer's camera and object tools ----
BLOCK_TOP = (214, 222, 236)
BLOCK_SIDE = (150, 164, 190)
BLOCK_FRONT = (186, 198, 222)


def box(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def frame(x0, y0, x1, y1, w):
    return lambda x, y: box(x0, y0, x1, y1)(x, y) and not box(x0 + w, y0 + w, x1 - w, y1 - w)(x, y)


def letter(ch, x, y, s, r=1.5):
    """X, Y or Z drawn in strokes inside the square from (x, y) of side s."""
    h = s / 2
    if ch == "X":
        return union(segment(x, y, x + s, y + s, r), segment(x + s, y, x, y + s, r))
    if ch == "Y":
        return union(segment(x, y, x + h, y + h, r), segment(x + s, y, x + h, y + h, r),
                     segment(x + h, y + h, x + h, y + s, r))
    return union(segment(x, y, x + s, y, r), segment(x + s, y, x, y + s, r),
                 segment(x, y + s, x + s, y + s, r))


def double_arrow(ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    n = math.hypot(dx, dy)
    ux, uy = dx / n, dy / n
    return union(segment(ax + 5 * ux, ay + 5 * uy, bx - 5 * ux, by - 5 * uy, 1.6),
                 arrow_head((bx, by), (ux, uy), 7, 4.5), arrow_head((ax, ay), (-ux, -uy), 7, 4.5))


def arc_arrow(cx, cy, r, a0, a1, width=3.0):
    """An arc from a0 counter-clockwise to a1 (radians) with its head at a1."""
    ex, ey = cx + r * math.cos(a1), cy - r * math.sin(a1)
    dx, dy = -math.sin(a1), -math.cos(a1)
    return union(ring(cx, cy, r - width / 2, r + width / 2, a0, a1),
                 arrow_head((ex + 6 * dx, ey + 6 * dy), (dx, dy), 8, 5))


def block(img, cx, cy, s):
    """A small shaded block: front face, top and right side in an oblique view."""
    d = s * 0.45
    x0, y0 = cx - s / 2 - d / 2, cy - s / 2 + d / 2
    paint(img, box(x0, y0, x0 + s, y0 + s), BLOCK_FRONT)
    paint(img, triangle((x0, y0), (x0 + d, y0 - d), (x0 + s + d, y0 - d)), BLOCK_TOP)
    paint(img, triangle((x0, y0), (x0 + s, y0), (x0 + s + d, y0 - d)), BLOCK_TOP)
    paint(img, triangle((x0 + s, y0), (x0 + s + d, y0 - d), (x0 + s + d, y0 + s - d)), BLOCK_SIDE)
    paint(img, triangle((x0 + s, y0), (x0 + s, y0 + s), (x0 + s + d, y0 + s - d)), BLOCK_SIDE)
    edges = union(frame(x0, y0, x0 + s, y0 + s, 1.2), segment(x0, y0, x0 + d, y0 - d, 0.6),
                  segment(x0 + s, y0, x0 + s + d, y0 - d, 0.6),
                  segment(x0 + s, y0 + s, x0 + s + d, y0 + s - d, 0.6),
                  segment(x0 + d, y0 - d, x0 + s + d, y0 - d, 0.6),
                  segment(x0 + s + d, y0 - d, x0 + s + d, y0 + s - d, 0.6))
    paint(img, edges, INK)


def camera_glyph(cx, cy):
    """A small camera body with its lens to the right, centred near (cx, cy)."""
    body = box(cx - 9, cy - 5, cx + 3, cy + 5)
    lens = triangle((cx + 3, cy), (cx + 10, cy - 5), (cx + 10, cy + 5))
    reels = union(disc(cx - 6, cy - 8, 3), disc(cx + 1, cy - 8, 3))
    return union(body, lens, reels)


def camera_tool(draw_motion):
    def draw():
        img = tool_key()
        draw_motion(img)
        return img
    return draw


def orbit_motion(img):
    symbol(img, union(camera_glyph(30, 30), arc_arrow(32, 28, 20, math.radians(200),
                                                      math.radians(-20))))


def pan_motion(img):
    symbol(img, union(camera_glyph(22, 32), arc_arrow(22, 32, 26, math.radians(-25),
                                                      math.radians(25))))


def dolly_motion(img):
    symbol(img, union(camera_glyph(18, 30), double_arrow(33, 30, 58, 30)))


def track_motion(img):
    symbol(img, union(camera_glyph(30, 36), double_arrow(8, 12, 56, 12)))


def zoom_motion(img):
    symbol(img, union(camera_glyph(20, 32), segment(34, 32, 56, 18, 1.5),
                      segment(34, 32, 56, 46, 1.5), arrow_head((56, 18), (22, -14), 7, 4),
                      arrow_head((56, 46), (22, 14), 7, 4)))


def bank_motion(img):
    symbol(img, union(camera_glyph(31, 32), arc_arrow(32, 30, 22, math.radians(40),
                                                      math.radians(140))))


def object_tool(cx, cy, s, shape=None, after=None):
    def draw():
        img = tool_key()
        block(img, cx, cy, s)
        if shape:
            symbol(img, shape)
        if after:
            after(img)
        return img
    return draw


def four_way(cx, cy, r):
    return union(double_arrow(cx - r, cy, cx + r, cy), double_arrow(cx, cy - r, cx, cy + r))


def axis_move(ch):
    return object_tool(20, 32, 16, union(double_arrow(32, 44, 60, 44), letter(ch, 44, 8, 12)))


def axis_turn(ch):
    return object_tool(30, 33, 16, union(arc_arrow(31, 31, 21, math.radians(200),
                                                   math.radians(-20)), letter(ch, 46, 4, 10)))


def drop_floor(img):
    paint(img, box(6, 49, 58, 51), INK)
    symbol(img, double_arrow(50, 8, 50, 44))


# ---- The Composer's mesh creation tools ----
def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def outline(shape, width=1.2):
    """The shape's rim: its points with a point outside it within the width."""
    steps = [(width * math.cos(k * math.pi / 4), width * math.sin(k * math.pi / 4)) for k in range(8)]
    return lambda x, y: shape(x, y) and any(not shape(x + dx, y + dy) for dx, dy in steps)


def mesh_tool(parts):
    """A key with shapes painted in order, each (shape, colour), each outlined in ink."""
    def draw():
        img = tool_key()
        for shape, rgb in parts:
            paint(img, shape, rgb)
            paint(img, outline(shape), INK)
        return img
    return draw


def shaded_disc(cx, cy, r):
    def draw():
        img = tool_key()
        for k in range(6):  # lighter towards the upper left
            t = k / 5
            paint(img, disc(cx - 4 * t, cy - 4 * t, r * (1 - 0.75 * t)), mix(BLOCK_SIDE, BLOCK_TOP, t))
        paint(img, outline(disc(cx, cy, r)), INK)
        return img
    return draw


def plane_grid():
    def draw():
        img = tool_key()
        corners = ((8, 42), (40, 46), (56, 22), (24, 18))

        def lerp(a, b, t):
            return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)
        quad = union(triangle(corners[0], corners[1], corners[2]),
                     triangle(corners[0], corners[2], corners[3]))
        paint(img, quad, BLOCK_TOP)
        lines = []
        for k in range(5):
            t = k / 4
            a, b = lerp(corners[0], corners[1], t), lerp(corners[3], corners[2], t)
            c, d = lerp(corners[0], corners[3], t), lerp(corners[1], corners[2], t)
            lines += [segment(a[0], a[1], b[0], b[1], 0.7), segment(c[0], c[1], d[0], d[1], 0.7)]
        paint(img, union(*lines), INK)
        return img
    return draw


MESH_ICONS = {
    4180: shaded_disc(32, 28, 19),
    4181: mesh_tool([(union(box(18, 14, 46, 42), ellipse(32, 42, 14, 6)), BLOCK_FRONT),
                     (ellipse(32, 14, 14, 6), BLOCK_TOP)]),
    4182: None,
    4183: mesh_tool([(union(triangle((32, 6), (17, 42), (47, 42)), ellipse(32, 42, 15, 6)),
                      BLOCK_FRONT)]),
    4184: mesh_tool([(lambda x, y: ellipse(32, 30, 24, 14)(x, y)
                      and not ellipse(32, 28, 11, 5)(x, y), BLOCK_FRONT)]),
    4185: plane_grid(),
}


def cube_icon():
    img = tool_key()
    block(img, 32, 30, 26)
    return img


MESH_ICONS[4182] = cube_icon


# ---- The text, BioSphere and wax tools ----
WAX_LIGHT = (236, 206, 142)
WAX_FRONT = (206, 164, 92)
BLOB_LIGHT = (236, 150, 196)
BLOB_FRONT = (206, 96, 156)

# A thick upright "T" with its extruded side.
TEXT_T = union(box(14, 10, 50, 20), box(27, 10, 37, 48))
MESH_ICONS[4186] = mesh_tool([(offset(TEXT_T, 4, 4), BLOCK_SIDE), (TEXT_T, BLOCK_FRONT)])
MESH_ICONS[4200] = mesh_tool([(disc(24, 32, 12), BLOB_FRONT), (disc(40, 24, 13), BLOB_LIGHT),
                              (disc(38, 40, 9), BLOB_FRONT)])
WAX_SPHERE = disc(32, 28, 18)
MESH_ICONS[4220] = mesh_tool([(WAX_SPHERE, WAX_FRONT), (disc(27, 23, 7), WAX_LIGHT)])
MESH_ICONS[4221] = mesh_tool([(union(box(18, 14, 46, 42), ellipse(32, 42, 14, 6)), WAX_FRONT),
                              (ellipse(32, 14, 14, 6), WAX_LIGHT)])
MESH_ICONS[4222] = mesh_tool([(box(16, 18, 42, 44), WAX_FRONT),
                              (union(triangle((16, 18), (26, 8), (52, 8)),
                                     triangle((16, 18), (52, 8), (42, 18))), WAX_LIGHT),
                              (union(triangle((42, 18), (52, 8), (52, 34)),
                                     triangle((42, 18), (52, 34), (42, 44))), WAX_FRONT)])
MESH_ICONS[4223] = mesh_tool([(union(triangle((32, 6), (17, 42), (47, 42)),
                                     ellipse(32, 42, 15, 6)), WAX_FRONT)])
MESH_ICONS[4224] = mesh_tool([(lambda x, y: ellipse(32, 30, 24, 14)(x, y)
                               and not ellipse(32, 28, 11, 5)(x, y), WAX_FRONT)])
# A mesh triangle turning into a lump of wax.
MESH_ICONS[4225] = mesh_tool([(triangle((6, 44), (18, 16), (28, 44)), BLOCK_FRONT),
                              (union(segment(28, 28, 36, 28, 1.5),
                                     arrow_head((40, 28), (1, 0), 6, 4)), INK),
                              (disc(50, 30, 9), WAX_FRONT)])

COMPOSER_ICONS = {
    4120: camera_tool(orbit_motion),
    4121: camera_tool(pan_motion),
    4122: camera_tool(dolly_motion),
    4123: camera_tool(track_motion),
    4124: camera_tool(zoom_motion),
    4125: camera_tool(bank_motion),
    4140: object_tool(32, 29, 14, four_way(32, 28, 24)),
    4141: object_tool(24, 30, 16, double_arrow(48, 6, 48, 50)),
    4142: axis_move("X"),
    4143: object_tool(22, 32, 16, union(double_arrow(46, 8, 46, 50), letter("Y", 52, 4, 9))),
    4144: axis_move("Z"),
    4145: object_tool(32, 30, 16, union(arc_arrow(32, 28, 21, math.radians(200),
                                                  math.radians(-20)),
                                        arc_arrow(32, 28, 21, math.radians(20),
                                                  math.radians(160)))),
    4146: object_tool(32, 32, 16, arc_arrow(32, 30, 23, math.radians(30), math.radians(150))),
    4147: axis_turn("X"),
    4148: axis_turn("Y"),
    4149: axis_turn("Z"),
    4150: object_tool(20, 38, 12, union(frame(10, 8, 50, 48, 1.2),
                                        segment(30, 26, 46, 12, 1.6),
                                        arrow_head((50, 8), (1, -1), 8, 5))),
    4151: object_tool(24, 22, 16, after=drop_floor),
}


# ---- Picture 5100: the object-type icons (row y 0-14, 20 x 14 each, left edge by type), the
# time line's row switches and key markers (y 14-28) and the ruler's range markers (y 28-42) ----
STRIP_W, STRIP_H = 240, 42
STRIP_BG = (190, 190, 190)


def cell(w, h, shapes):
    img = [[STRIP_BG for _ in range(w)] for _ in range(h)]
    for shape, rgb in shapes:
        paint(img, shape, rgb)
    return img


def blit(dst, src, x0, y0):
    for y, row in enumerate(src):
        for x, px in enumerate(row):
            dst[y0 + y][x0 + x] = px


def rect_shape(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def icon_strip():
    img = [[STRIP_BG for _ in range(STRIP_W)] for _ in range(STRIP_H)]
    dark, yellow = (40, 40, 48), (250, 210, 40)
    icons = {
        0: [(ring(10, 7, 4.5, 6, None, None), dark), (segment(10, 7, 10, 3.5, 0.8), dark),
            (segment(10, 7, 12.5, 7, 0.8), dark)],                                # time
        20: [(disc(10, 7, 6), (60, 120, 210)),
             (union(disc(8, 5, 2.2), disc(12, 9, 1.8)), (70, 170, 80))],          # World
        40: [(rect_shape(3, 4, 13, 11), dark), (triangle((13, 7.5), (18, 4), (18, 11)), dark),
             (disc(6, 3, 1.8), dark), (disc(10, 3, 1.8), dark)],                   # camera
        60: [(segment(3, 4, 15, 4, 0.8), yellow), (segment(3, 7, 15, 7, 0.8), yellow),
             (segment(3, 10, 15, 10, 0.8), yellow),
             (triangle((15, 2), (18, 4), (15, 6)), yellow),
             (triangle((15, 5), (18, 7), (15, 9)), yellow),
             (triangle((15, 8), (18, 10), (15, 12)), yellow)],                     # parallel
        80: [(disc(10, 7, 3.5), yellow)] + [
            (segment(10 + 4.5 * math.cos(a), 7 + 4.5 * math.sin(a),
                     10 + 6.5 * math.cos(a), 7 + 6.5 * math.sin(a), 0.7), yellow)
            for a in [k * math.pi / 4 for k in range(8)]],                          # radial
        100: [(triangle((10, 1), (3, 13), (17, 13)), yellow), (disc(10, 2.5, 1.8), dark)],
        120: [(triangle((4, 5), (10, 2), (16, 5)), (150, 170, 220)),
              (rect_shape(4, 5, 10, 13), (90, 110, 170)),
              (rect_shape(10, 5, 16, 13), (60, 80, 140))],                          # mesh
        140: [(disc(7, 8, 4), (210, 90, 150)), (disc(13, 6, 3.5), (230, 120, 180))],  # blobs
        160: [(union(disc(10, 9, 4.5), triangle((10, 1), (5.8, 7.5), (14.2, 7.5))),
               (200, 160, 90))],                                                    # wax
        180: [(union(disc(7, 8, 3.5), disc(11, 6, 4), disc(14, 9, 3)), (235, 235, 240))],
        200: [(rect_shape(5, 1, 15, 13), (250, 250, 250)),
              (segment(7, 4, 13, 4, 0.5), dark), (segment(7, 7, 13, 7, 0.5), dark),
              (segment(7, 10, 11, 10, 0.5), dark)],                                 # project
    }
    for x, shapes in icons.items():
        blit(img, cell(20, 14, shapes), x, 0)
    eye = lambda: union(ring(7, 7, 4, 5.5, None, None), disc(7, 7, 2))
    switches = {
        0: [(segment(2, 7, 12, 7, 0.8), dark)],                                     # hidden
        20: [(eye(), dark)],                                                        # shown
        40: [(segment(3, 3, 11, 11, 1), (200, 40, 40)),
             (segment(3, 11, 11, 3, 1), (200, 40, 40))],                            # no render
        60: [(disc(7, 7, 4), (40, 150, 60))],                                       # rendered
        80: [(triangle((4, 3), (11, 7), (4, 11)), dark)],                           # collapsed
        100: [(triangle((3, 4), (11, 4), (7, 11)), dark)],                          # expanded
        200: [(segment(4, 7, 10, 7, 0.6), (130, 130, 130))],
        220: [(segment(4, 7, 10, 7, 0.6), (130, 130, 130))],
    }
    for x, shapes in switches.items():
        blit(img, cell(14, 14, shapes), x, 14)
    fill(img, 120, 14, 124, 28, (160, 160, 160))
    fill(img, 121, 14, 122, 28, (120, 120, 120))
    blit(img, cell(5, 11, [(triangle((2.5, 0), (5, 5.5), (2.5, 11)), (220, 40, 40)),
                           (triangle((2.5, 0), (0, 5.5), (2.5, 11)), (220, 40, 40))]), 160, 15)
    blit(img, cell(5, 11, [(triangle((2.5, 0), (5, 5.5), (2.5, 11)), (60, 60, 60)),
                           (triangle((2.5, 0), (0, 5.5), (2.5, 11)), (60, 60, 60))]), 180, 15)
    blit(img, cell(6, 14, [(triangle((6, 0), (6, 14), (0, 7)), (40, 120, 40))]), 0, 28)
    blit(img, cell(6, 14, [(triangle((0, 0), (0, 14), (6, 7)), (160, 40, 40))]), 20, 28)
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
    write_png(os.path.join(OUT, "102.png"), 64, 64, preview_light())
    write_png(os.path.join(OUT, "103.png"), 256, 128, reflection())
    icons = (move_icon, zoom_icon, rotate_icon, bank_icon, light_icon)
    for k, draw in enumerate(icons):
        write_png(os.path.join(OUT, "%d.png" % (3000 + k)), TOOL_W, TOOL_H, draw())
    write_png(os.path.join(OUT, "4100.png"), TOOL_W, TOOL_H, select_icon())
    for number, draw in list(COMPOSER_ICONS.items()) + list(MESH_ICONS.items()):
        write_png(os.path.join(OUT, "%d.png" % number), TOOL_W, TOOL_H, draw())
    write_png(os.path.join(OUT, "5000.png"), 14, 14, options_mark(), alpha=True)
    write_png(os.path.join(OUT, "5001.png"), 12, 12, alternatives_mark(), alpha=True)
    write_png(os.path.join(OUT, "5100.png"), STRIP_W, STRIP_H, icon_strip())


if __name__ == "__main__":
    main()
