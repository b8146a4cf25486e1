#!/usr/bin/env python3
"""Draws the two pictures of the mode list dialog's panes as 16-colour .bmp files.

crt.bmp      125 x 80: a monitor seen from the front, its screen a teal desktop. The panes stretch it over
             their whole button; the icon and its title are drawn onto the screen.
iconbmp.bmp  32 x 32: a program icon (a small window with a blue title bar and a yellow picture). It uses
             neither teal nor black and covers its whole square, so where it lies on the teal screen can be
             told pixel for pixel from the screen and from the black icon title.

The files are written beside this script's parent folder (lib/res). Run it again after changing a picture:
    python3 lib/res/tools/make_panes.py
"""
import os
import struct

# The 16 standard VGA colours, by index.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, NAVY, TEAL, SILVER, GREY, RED, LIME, YELLOW, BLUE, WHITE = 0, 4, 6, 7, 8, 9, 10, 11, 12, 15


def canvas(width, height, colour):
    return [[colour] * width for _ in range(height)]


def fill(pixels, left, top, right, bottom, colour):
    """Fills the rectangle [left, right) x [top, bottom)."""
    for y in range(top, bottom):
        for x in range(left, right):
            pixels[y][x] = colour


def crt():
    w, h = 125, 80
    p = canvas(w, h, SILVER)                 # the pane's face around the monitor
    fill(p, 2, 1, 123, 68, WHITE)            # case, lit edge
    fill(p, 3, 2, 123, 68, SILVER)           # case
    fill(p, 122, 2, 123, 68, GREY)           # right edge in shadow
    fill(p, 2, 67, 123, 68, GREY)            # lower edge in shadow
    fill(p, 6, 4, 119, 65, BLACK)            # bezel
    fill(p, 7, 5, 118, 64, TEAL)             # the screen: a teal desktop
    fill(p, 112, 65, 116, 67, LIME)          # power light
    fill(p, 52, 68, 73, 73, GREY)            # neck
    fill(p, 34, 73, 91, 78, SILVER)          # foot
    fill(p, 34, 73, 91, 74, WHITE)           # foot's lit edge
    fill(p, 34, 77, 91, 78, BLACK)           # foot's shadow
    return p


def icon():
    s = 32
    p = canvas(s, s, WHITE)
    fill(p, 0, 0, s, 1, NAVY)                # outline
    fill(p, 0, s - 1, s, s, NAVY)
    fill(p, 0, 0, 1, s, NAVY)
    fill(p, s - 1, 0, s, s, NAVY)
    fill(p, 1, 1, 31, 7, BLUE)               # title bar
    fill(p, 2, 2, 6, 6, SILVER)              # system menu box
    fill(p, 3, 3, 5, 5, GREY)
    fill(p, 1, 7, 31, 8, NAVY)               # under the title bar
    fill(p, 4, 11, 28, 27, YELLOW)           # a picture: sun and hills
    fill(p, 19, 13, 25, 19, RED)
    for x in range(4, 28):                   # a hill rising to the right
        top = max(20, 27 - (x - 4) // 3)
        fill(p, x, top, x + 1, 27, BLUE)
    fill(p, 4, 28, 28, 30, GREY)             # status line
    return p


def write_bmp(path, pixels):
    """A 4-bit uncompressed Windows 3.x DIB file: rows bottom-up, each padded to 4 bytes."""
    height = len(pixels)
    width = len(pixels[0])
    row_bytes = ((width * 4 + 31) // 32) * 4
    data = bytearray()
    for row in reversed(pixels):
        packed = bytearray()
        for x in range(0, width, 2):
            high = row[x]
            low = row[x + 1] if x + 1 < width else 0
            packed.append((high << 4) | low)
        packed.extend(b"\0" * (row_bytes - len(packed)))
        data.extend(packed)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, len(data), 0, 0, 16, 16)
    offset = 14 + len(info) + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    with open(path, "wb") as f:
        f.write(header + info + palette + bytes(data))


def main():
    res = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    write_bmp(os.path.join(res, "crt.bmp"), crt())
    write_bmp(os.path.join(res, "iconbmp.bmp"), icon())


if __name__ == "__main__":
    main()
