#!/usr/bin/env python3
"""Draws the gutter glyph strip and the wrapped-row glyph as PNG files.

Run from this folder: python3 make_glyphs.py. The PNGs are kept beside it; the
control loads them from its Qt resource. Transparent pixels leave the gutter
showing through.
"""
import struct
import zlib

W, H = 15, 16  # one image of the strip

DIGITS = {
    '0': ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    '1': ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    '2': ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    '3': ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    '4': ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    '5': ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    '6': ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    '7': ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    '8': ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    '9': ["01110", "10001", "10001", "01111", "00001", "00010", "01100"],
}

CLEAR = (0, 0, 0, 0)
BOOKMARK = (0, 96, 160, 255)
BOOKMARK_EDGE = (0, 48, 96, 255)
WHITE = (255, 255, 255, 255)
RED = (220, 0, 0, 255)
RED_EDGE = (128, 0, 0, 255)
ARROW = (255, 200, 0, 255)
ARROW_EDGE = (96, 64, 0, 255)
BLACK = (0, 0, 0, 255)


def blank(w, h):
    return [[CLEAR] * w for _ in range(h)]


def bookmark(n):
    img = blank(W, H)
    for y in range(1, 15):
        for x in range(2, 13):
            edge = y in (1, 14) or x in (2, 12)
            img[y][x] = BOOKMARK_EDGE if edge else BOOKMARK
    for row, bits in enumerate(DIGITS[str(n)]):
        for col, bit in enumerate(bits):
            if bit == '1':
                img[4 + row][5 + col] = WHITE
    return img


def breakpoint_dot():
    img = blank(W, H)
    cx, cy, r = 7, 7.5, 5.5
    for y in range(H):
        for x in range(W):
            d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
            if d <= r - 1:
                img[y][x] = RED
            elif d <= r:
                img[y][x] = RED_EDGE
    return img


def arrow():
    img = blank(W, H)
    for y in range(H):
        for x in range(W):
            shaft = 1 <= x <= 7 and 6 <= y <= 9
            head = 7 <= x <= 13 and abs(y - 7.5) <= (13 - x) * 0.9
            if shaft or head:
                img[y][x] = ARROW
    # outline the filled shape
    out = [row[:] for row in img]
    for y in range(H):
        for x in range(W):
            if img[y][x] == CLEAR:
                continue
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                nx, ny = x + dx, y + dy
                if not (0 <= nx < W and 0 <= ny < H) or img[ny][nx] == CLEAR:
                    out[y][x] = ARROW_EDGE
    return out


def wrapped():
    # A return arrow: down from the top right, then left, with a head.
    w, h = 11, 11
    img = blank(w, h)
    for y in range(1, 7):
        img[y][8] = BLACK
        img[y][9] = BLACK
    for x in range(2, 10):
        img[6][x] = BLACK
        img[7][x] = BLACK
    for d in range(1, 4):
        for y in (6 - d, 7 + d):
            if 0 <= y < h:
                img[y][2 + d] = BLACK
    return img


def write_png(path, img):
    h, w = len(img), len(img[0])
    raw = b''.join(b'\x00' + b''.join(bytes(p) for p in row) for row in img)

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)

    png = b'\x89PNG\r\n\x1a\n'
    png += chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(raw, 9))
    png += chunk(b'IEND', b'')
    with open(path, 'wb') as f:
        f.write(png)


def strip():
    images = [bookmark(n) for n in range(10)] + [breakpoint_dot(), arrow()]
    return [sum((img[y] for img in images), []) for y in range(H)]


if __name__ == '__main__':
    write_png('SEM_GUTTER.png', strip())
    write_png('SEM_WRAPPED.png', wrapped())
