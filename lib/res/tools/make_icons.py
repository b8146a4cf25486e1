#!/usr/bin/env python3
"""Draws the library's two icons as 32x32 16-colour .ico files.

vidsel.ico   the video-select window's icon: a monitor with a teal screen and three colour bars.
program.ico  icon 2, the utility's own icon: the same monitor showing a large "V" over a test grid.

The files are written beside this script's parent folder (lib/res). Run it again after changing a picture:
    python3 lib/res/tools/make_icons.py
"""
import os
import struct

SIZE = 32

# The 16 standard VGA colours, by index.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, TEAL, SILVER, GREY, RED, LIME, YELLOW, BLUE, CYAN, WHITE = 0, 6, 7, 8, 9, 10, 11, 12, 14, 15
CLEAR = None  # a transparent pixel


def blank():
    return [[CLEAR] * SIZE for _ in range(SIZE)]


def fill(pixels, left, top, right, bottom, colour):
    """Fills the rectangle [left, right) x [top, bottom)."""
    for y in range(top, bottom):
        for x in range(left, right):
            pixels[y][x] = colour


def monitor(pixels, screen):
    """A monitor seen from the front: case, bezel shadow, screen, neck and foot."""
    fill(pixels, 2, 2, 30, 24, SILVER)      # case
    fill(pixels, 2, 23, 30, 24, GREY)       # lower edge of the case
    fill(pixels, 29, 2, 30, 24, GREY)       # right edge of the case
    fill(pixels, 5, 5, 27, 21, BLACK)       # bezel
    fill(pixels, 6, 6, 26, 20, screen)      # screen
    fill(pixels, 13, 24, 19, 27, GREY)      # neck
    fill(pixels, 8, 27, 24, 30, SILVER)     # foot
    fill(pixels, 8, 29, 24, 30, GREY)       # foot's shadow
    pixels[21][25] = LIME                   # power light


def vidsel():
    pixels = blank()
    monitor(pixels, TEAL)
    for row, colour in ((8, RED), (12, YELLOW), (16, BLUE)):
        fill(pixels, 9, row, 23, row + 2, colour)
    return pixels


def program():
    pixels = blank()
    monitor(pixels, BLUE)
    for x in range(6, 26, 4):
        fill(pixels, x, 6, x + 1, 20, GREY)
    for y in range(6, 20, 4):
        fill(pixels, 6, y, 26, y + 1, GREY)
    # A "V" two pixels wide from the top corners of the screen down to its middle.
    for step in range(0, 13):
        y = 7 + step
        left = 8 + (step * 6) // 12
        right = 23 - (step * 6) // 12
        fill(pixels, left, y, left + 2, y + 1, YELLOW)
        fill(pixels, right - 1, y, right + 1, y + 1, YELLOW)
    return pixels


def ico_bytes(pixels):
    """One 32x32 image, 4 bits per pixel, with its AND mask; rows bottom-up as a DIB stores them."""
    xor_rows = []
    and_rows = []
    for y in reversed(range(SIZE)):
        row = pixels[y]
        nibbles = [0 if p is CLEAR else p for p in row]
        xor_rows.append(bytes((nibbles[x] << 4) | nibbles[x + 1] for x in range(0, SIZE, 2)))
        bits = 0
        for x, p in enumerate(row):
            if p is CLEAR:
                bits |= 1 << (31 - x)
        and_rows.append(struct.pack(">I", bits))
    xor = b"".join(xor_rows)
    mask = b"".join(and_rows)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    image = header + palette + xor + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def main():
    out_dir = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    for name, picture in (("vidsel.ico", vidsel()), ("program.ico", program())):
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(ico_bytes(picture))


if __name__ == "__main__":
    main()
