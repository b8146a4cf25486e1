#!/usr/bin/env python3
"""Writes the bitmaps and the icon of gdi_test.rc. The tests compute the same pixels from the same rules."""
import struct

VGA = [0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
       0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF]


def table(colors):
    return b"".join(struct.pack("<BBBB", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, 0) for c in colors)


def rows(width, height, bits, index):
    stride = (width * bits + 31) // 32 * 4
    out = b""
    for y in reversed(range(height)):  # bottom row first
        row = bytearray(stride)
        for x in range(width):
            v = index(x, y)
            if bits == 8:
                row[x] = v
            elif bits == 4:
                row[x // 2] |= v << (0 if x % 2 else 4)
            elif bits == 1:
                row[x // 8] |= v << (7 - x % 8)
        out += bytes(row)
    return out


def info(width, height, bits, colors):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, 0, 0, 0, colors, 0)


def bmp(name, width, height, bits, colors, index):
    body = info(width, height, bits, len(colors)) + table(colors) + rows(width, height, bits, index)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(body), 0, 0, 14 + 40 + 4 * len(colors))
    open(name, "wb").write(header + body)


def palette8(i):
    return (i << 16) | ((255 - i) << 8) | ((i * 5) % 256)


# 4-bit, 13 x 7: VGA colour (x + 2y) mod 16; 8-bit, 10 x 6: entry (7x + 3y) mod 256 of a ramp palette;
# 1-bit, 9 x 5: white where x + y is even.
bmp("four.bmp", 13, 7, 4, VGA, lambda x, y: (x + 2 * y) % 16)
bmp("eight.bmp", 10, 6, 8, [palette8(i) for i in range(256)], lambda x, y: (7 * x + 3 * y) % 256)
bmp("mono.bmp", 9, 5, 1, [0x000000, 0xFFFFFF], lambda x, y: 1 if (x + y) % 2 == 0 else 0)

# A 32 x 32 16-colour icon: a red square from (8,8) to (24,24), transparent elsewhere; a white pixel in
# the transparent part is drawn inverted (XOR over a set mask bit).
w = h = 32
color = rows(w, h, 4, lambda x, y: 9 if 8 <= x < 24 and 8 <= y < 24 else (15 if (x, y) == (2, 2) else 0))
mask = rows(w, h, 1, lambda x, y: 0 if 8 <= x < 24 and 8 <= y < 24 else 1)
image = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, 4, 0, 0, 0, 0, 16, 0) + table(VGA) + color + mask
ico = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", w, h, 16, 0, 1, 4, len(image), 22) + image
open("square.ico", "wb").write(ico)
