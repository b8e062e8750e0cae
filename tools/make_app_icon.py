#!/usr/bin/env python3
"""Writes the program's desktop icon: two beamed notes on a blue disc.

The drawing is given once, as shapes on a 256 by 256 canvas, and written both as an SVG and as
PNGs of the hicolor theme's sizes (each pixel the average of 4 by 4 samples), into data/icons/.
Run it after changing the drawing:

    python3 tools/make_app_icon.py
"""

import math
import os
import struct
import zlib

SIZES = [16, 22, 24, 32, 48, 64, 128, 256]
CANVAS = 256.0
SAMPLES = 4

DARK = (0x10, 0x28, 0x70)
BLUE = (0x20, 0x60, 0xD0)
WHITE = (0xFF, 0xFF, 0xFF)

CENTRE = (128.0, 128.0)
OUTER_RADIUS = 122.0
RING = 9.0
HEADS = [(88.0, 180.0), (172.0, 162.0)]  # note heads: ellipses tilted by HEAD_TILT
HEAD_RX, HEAD_RY, HEAD_TILT = 30.0, 21.0, -20.0
STEM_WIDTH = 11.0
STEMS = [(108.0, 70.0, 176.0), (192.0, 52.0, 158.0)]  # x of the left edge, top, bottom
BEAM = [(108.0, 70.0), (203.0, 52.0), (203.0, 82.0), (108.0, 100.0)]


def in_disc(x, y, radius):
    return (x - CENTRE[0]) ** 2 + (y - CENTRE[1]) ** 2 <= radius * radius


def in_head(x, y, cx, cy):
    angle = math.radians(HEAD_TILT)
    dx, dy = x - cx, y - cy
    u = dx * math.cos(angle) + dy * math.sin(angle)
    v = -dx * math.sin(angle) + dy * math.cos(angle)
    return (u / HEAD_RX) ** 2 + (v / HEAD_RY) ** 2 <= 1.0


def in_polygon(x, y, points):
    inside = False
    for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            inside = not inside
    return inside


def colour_at(x, y):
    """The colour at a canvas point, or None outside the icon (shapes painted in order)."""
    if not in_disc(x, y, OUTER_RADIUS):
        return None
    if any(in_head(x, y, cx, cy) for cx, cy in HEADS):
        return WHITE
    if any(left <= x <= left + STEM_WIDTH and top <= y <= bottom for left, top, bottom in STEMS):
        return WHITE
    if in_polygon(x, y, BEAM):
        return WHITE
    return BLUE if in_disc(x, y, OUTER_RADIUS - RING) else DARK


def render(size):
    rows = []
    step = CANVAS / size
    for py in range(size):
        row = bytearray([0])  # PNG filter type: none
        for px in range(size):
            r = g = b = covered = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour_at((px + (sx + 0.5) / SAMPLES) * step, (py + (sy + 0.5) / SAMPLES) * step)
                    if c is not None:
                        r, g, b, covered = r + c[0], g + c[1], b + c[2], covered + 1
            if covered:
                row += bytes([r // covered, g // covered, b // covered,
                              covered * 255 // (SAMPLES * SAMPLES)])
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return b"".join(rows)


def png(size, pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b""))


def hex_colour(c):
    return "#%02X%02X%02X" % c


def svg():
    heads = "".join(
        f'  <ellipse cx="{cx:g}" cy="{cy:g}" rx="{HEAD_RX:g}" ry="{HEAD_RY:g}" '
        f'transform="rotate({HEAD_TILT:g} {cx:g} {cy:g})" fill="{hex_colour(WHITE)}"/>\n'
        for cx, cy in HEADS)
    stems = "".join(
        f'  <rect x="{left:g}" y="{top:g}" width="{STEM_WIDTH:g}" height="{bottom - top:g}" '
        f'fill="{hex_colour(WHITE)}"/>\n' for left, top, bottom in STEMS)
    beam = " ".join(f"{x:g},{y:g}" for x, y in BEAM)
    return (
        '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">\n'
        f'  <circle cx="{CENTRE[0]:g}" cy="{CENTRE[1]:g}" r="{OUTER_RADIUS:g}" fill="{hex_colour(DARK)}"/>\n'
        f'  <circle cx="{CENTRE[0]:g}" cy="{CENTRE[1]:g}" r="{OUTER_RADIUS - RING:g}" fill="{hex_colour(BLUE)}"/>\n'
        + heads + stems +
        f'  <polygon points="{beam}" fill="{hex_colour(WHITE)}"/>\n'
        '</svg>\n')


def main():
    top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "icons", "hicolor")
    for size in SIZES:
        folder = os.path.join(top, f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "marrowtune.png"), "wb") as out:
            out.write(png(size, render(size)))
    folder = os.path.join(top, "scalable", "apps")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "marrowtune.svg"), "w") as out:
        out.write(svg())


if __name__ == "__main__":
    main()
