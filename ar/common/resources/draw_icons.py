#!/usr/bin/env python3
"""Draws the framework's four images as PNG files into this folder.

Pictures are plain vector shapes (circles and polygons) rasterised with 4x4 supersampling and written
with zlib; no image library is needed. Run it again after changing a picture:

    python3 ar/common/resources/draw_icons.py
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SS = 4  # samples per pixel along each axis


def write_png(path, width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples, 0-255."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)  # filter: none
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r_out, r_in):
    return lambda x, y: r_in * r_in < (x - cx) ** 2 + (y - cy) ** 2 <= r_out * r_out


def polygon(points):
    def inside(x, y):
        hit = False
        n = len(points)
        for i in range(n):
            x1, y1 = points[i]
            x2, y2 = points[(i + 1) % n]
            if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
                hit = not hit
        return hit
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def render(width, height, layers):
    """layers: list of (shape, (r, g, b, a)), painted in order (later over earlier)."""
    rows = []
    for py in range(height):
        row = []
        for px in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]  # premultiplied
            for sy in range(SS):
                for sx in range(SS):
                    x = px + (sx + 0.5) / SS
                    y = py + (sy + 0.5) / SS
                    col = [0.0, 0.0, 0.0, 0.0]
                    for shape, (r, g, b, a) in layers:
                        if shape(x, y):
                            af = a / 255.0
                            col = [r / 255.0 * af + col[0] * (1 - af), g / 255.0 * af + col[1] * (1 - af),
                                   b / 255.0 * af + col[2] * (1 - af), af + col[3] * (1 - af)]
                    for i in range(4):
                        acc[i] += col[i]
            n = SS * SS
            a = acc[3] / n
            if a <= 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(int(round(min(1.0, acc[i] / n / a) * 255)) for i in range(3)) +
                           (int(round(a * 255)),))
        rows.append(row)
    return rows


def destination_pin():
    # A teardrop pin: a round head over a point, with a white dot. 96 x 128.
    w, h = 96, 128
    cx, cy, r = 48, 44, 40
    # Tangent lines from the tip to the head circle.
    tip = (48, 124)
    d = tip[1] - cy
    ang = math.asin(r / d)
    left = (cx - r * math.cos(ang), cy + r * math.sin(ang))
    right = (cx + r * math.cos(ang), cy + r * math.sin(ang))
    body = union(circle(cx, cy, r), polygon([left, tip, right]))
    red = (229, 57, 53, 255)
    return w, h, [(body, red), (circle(cx, cy, 16), (255, 255, 255, 255))]


def location_arrow():
    # The compass-style location arrow pointing up and to the right. 128 x 128.
    pts = [(108, 20), (64, 112), (58, 70), (16, 64)]
    return 128, 128, [(polygon(pts), (0, 122, 255, 255))]


def nav_path():
    # A forward chevron (pointing up) laid on the floor along a route. 128 x 128.
    chevron = polygon([(64, 14), (116, 66), (116, 98), (64, 46), (12, 98), (12, 66)])
    stem = polygon([(64, 52), (96, 84), (96, 116), (64, 84), (32, 116), (32, 84)])
    return 128, 128, [(chevron, (46, 124, 189, 235)), (stem, (46, 124, 189, 150))]


def user_marker():
    # A white-rimmed blue disc with an arrow pointing up: the user's heading. 128 x 128.
    arrow = polygon([(64, 22), (98, 98), (64, 80), (30, 98)])
    return 128, 128, [
        (circle(64, 64, 60), (255, 255, 255, 255)),
        (circle(64, 64, 52), (0, 122, 255, 255)),
        (arrow, (255, 255, 255, 255)),
    ]


def main():
    for name, make in [("icon_destination_node", destination_pin), ("icon_location_arrow", location_arrow),
                       ("icon_nav_path", nav_path), ("icon_user_marker", user_marker)]:
        w, h, layers = make()
        write_png(os.path.join(HERE, name + ".png"), w, h, render(w, h, layers))


if __name__ == "__main__":
    main()
