#!/usr/bin/env python3
"""Writes Examples/images/chart.png: a test chart with structure for the warp examples.

Colour gradients across and down, a white grid every 16 pixels, a ring about the centre and a
solid triangle in one corner, so that any warp shows where each part of the picture went.
Plain Python: the PNG is written with zlib alone.
"""
import math
import os
import struct
import zlib

W, H = 192, 108


def pixel(x, y):
    r, g, b = x / (W - 1), y / (H - 1), 0.5 + 0.5 * math.sin(x / 9.0) * math.cos(y / 7.0)
    if x % 16 == 0 or y % 16 == 0:
        r = g = b = 1.0
    d = math.hypot(x - W / 2, y - H / 2)
    if 30 <= d <= 36:
        r, g, b = 0.1, 0.1, 0.1
    if x < 40 and y > H - 40 and (H - y) > x * 0.9:
        r, g, b = 0.95, 0.8, 0.1
    return [int(round(255 * c)) for c in (r, g, b)] + [255]


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


rows = b"".join(b"\x00" + bytes(sum((pixel(x, y) for x in range(W)), [])) for y in range(H))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "images", "chart.png")
with open(out, "wb") as f:
    f.write(png)
