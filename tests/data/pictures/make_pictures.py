#!/usr/bin/env python3
"""Writes the picture fixtures of the header-size tests into this folder.

Run it again after changing a fixture; the output is the same on every run.
The GIF and PNG files marked "decodes" are complete pictures, so the tests can
check them against Qt's own readers; the others hold only what the size
readers look at, or are cut short on purpose.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


# --- PNG -------------------------------------------------------------------

def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(width, height, bit_depth, colour_type, row_bytes):
    raw = b"".join(b"\x00" + bytes(row_bytes) for _ in range(height))
    ihdr = struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + png_chunk(b"IDAT", zlib.compress(raw, 9))
            + png_chunk(b"IEND", b""))


# --- GIF -------------------------------------------------------------------

def gif_sub_blocks(data):
    out = b""
    for i in range(0, len(data), 255):
        part = data[i:i + 255]
        out += bytes([len(part)]) + part
    return out + b"\x00"


def gif_pixels(count):
    """LZW data for count pixels of colour 1, written without compression: a
    clear code before every second pixel keeps the codes 3 bits wide."""
    clear, end = 4, 5
    codes = []
    for i in range(count):
        if i % 2 == 0:
            codes.append(clear)
        codes.append(1)
    codes.append(end)
    bits = 0
    nbits = 0
    out = bytearray()
    for c in codes:
        bits |= c << nbits
        nbits += 3
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8
    if nbits:
        out.append(bits & 0xFF)
    return b"\x02" + gif_sub_blocks(bytes(out))


PALETTE4 = bytes([0, 0, 0, 255, 255, 255, 200, 30, 30, 30, 30, 200])


def gif_descriptor(width, height, flags=0):
    return b"\x2c" + struct.pack("<HHHHB", 0, 0, width, height, flags)


def gif_screen(version, width, height, flags):
    return version + struct.pack("<HHBBB", width, height, flags, 0, 0)


def gif87_local_palette():
    # No global colour table: the image brings its own.
    return (gif_screen(b"GIF87a", 5, 3, 0x00) + gif_descriptor(5, 3, 0x81) + PALETTE4 + gif_pixels(15)
            + b"\x3b")


def gif89_extensions():
    loop = b"\x21\xff" + gif_sub_blocks(b"NETSCAPE2.0")[:-1] + b"\x03\x01\x00\x00" + b"\x00"
    control = b"\x21\xf9\x04\x04\x0a\x00\x00\x00"
    # A comma inside the comment, followed by bytes that look like a descriptor.
    comment = b"\x21\xfe" + gif_sub_blocks(b"made by hand, " + b"\x2c\x00\x00\x00\x00\xe7\x03\xe7\x03\x00"
                                          + b"x" * 300)
    other_application = b"\x21\xff" + gif_sub_blocks(b"ORVTEST1.0,")[:-1] + gif_sub_blocks(b"\x2c" * 20)
    return (gif_screen(b"GIF89a", 37, 23, 0x81) + PALETTE4 + loop + comment + control + other_application
            + gif_descriptor(37, 23) + gif_pixels(37 * 23) + b"\x3b")


def main():
    write("picture.png", png(37, 23, 8, 2, 37 * 3))          # decodes
    write("wide.png", png(70000, 3, 1, 0, (70000 + 7) // 8))  # decodes; wider than 16 bits
    picture = png(37, 23, 8, 2, 37 * 3)
    write("cut-header.png", picture[:18])
    write("not-png.png", b"\x89PNX\r\n\x1a\n" + picture[8:])

    write("local-palette.gif", gif87_local_palette())         # decodes
    ext = gif89_extensions()
    write("extensions.gif", ext)                                # decodes
    write("wide.gif", gif_screen(b"GIF89a", 1, 1, 0) + gif_descriptor(0xFFFF, 40000) + b"\x3b")
    at_image = ext.index(gif_descriptor(37, 23))
    write("cut-descriptor.gif", ext[:at_image + 5])
    at_comment = ext.index(b"made by hand")
    write("cut-extension.gif", ext[:at_comment + 20])
    write("cut-colour-table.gif", gif_screen(b"GIF89a", 8, 8, 0x87) + PALETTE4 * 2)
    write("no-image.gif", gif_screen(b"GIF89a", 8, 8, 0x81) + PALETTE4 + b"\x3b")
    write("short-header.gif", b"GIF89a\x25\x00\x17")

    soi = b"\xff\xd8"
    jfif = b"\xff\xe0" + struct.pack(">H", 16) + b"JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00"
    # A comment holding a frame marker: segments are skipped, not scanned.
    comment = b"\xff\xfe" + struct.pack(">H", 2 + 9) + b"\xff\xc0\x00\x11\x08\x03\xe7\x03\xe7"
    frame = lambda code, h, w: b"\xff" + bytes([code]) + struct.pack(">HBHH", 17, 8, h, w) + b"\x03" + b"\x00" * 9
    write("segments.jpg", soi + jfif + comment + b"\xff\xff\xff" + frame(0xC0, 23, 37)[1:] + b"\xff\xd9")
    write("standalone-markers.jpg",
          soi + b"\xff\x01" + b"\xff\xd0" + b"\xff\xd7" + b"\xff\xe1\x00\x04ab" + frame(0xC2, 512, 768))
    write("extended-large.jpg", soi + jfif + frame(0xC1, 65534, 65535))
    write("lossless.jpg", soi + jfif + frame(0xC3, 10, 10) + b"\xff\xda\x00\x02")
    write("arithmetic.jpg", soi + jfif + frame(0xC9, 10, 10) + b"\xff\xd9")
    write("cut-frame.jpg", soi + jfif + frame(0xC0, 23, 37)[:7])
    write("cut-segment.jpg", soi + b"\xff\xe0\x10\x00" + b"JFIF\x00" * 4)
    write("bad-length.jpg", soi + b"\xff\xe0\x00\x01" + frame(0xC0, 23, 37))
    write("endless-fill.jpg", soi + b"\xff" * 100)
    write("no-marker.jpg", soi + b"\x00" + frame(0xC0, 23, 37))
    write("not-jpeg.jpg", b"\xff\xd9" + frame(0xC0, 23, 37))


if __name__ == "__main__":
    main()
