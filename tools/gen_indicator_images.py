#!/usr/bin/env python3
"""Writes the move and scale handle pictures (64 x 64 RGBA PNG, normal and hovered) into
resources/image/. Standard library only.

Usage: gen_indicator_images.py [output folder]
"""
import math
import os
import sys

from pngwrite import png

SIZE = 64
NORMAL = (39, 41, 49, 210)
HOVERED = (0, 163, 224, 235)
GLYPH = (255, 255, 255, 255)


def inside_arrow(x, y, length, shaft, head):
    """An arrow from the centre along +x in a frame centred on the picture."""
    if 0 <= x <= length - head and abs(y) <= shaft:
        return True
    return length - head <= x <= length and abs(y) <= (length - x) * 0.9


def move_glyph(x, y):
    for a in range(4):
        c, s = math.cos(a * math.pi / 2), math.sin(a * math.pi / 2)
        if inside_arrow(c * x + s * y, -s * x + c * y, 22, 2.5, 9):
            return True
    return False


def scale_glyph(x, y):
    d = math.sqrt(0.5)
    u, v = (x + y) * d, (y - x) * d
    return inside_arrow(u, v, 22, 2.5, 9) or inside_arrow(-u, -v, 22, 2.5, 9)


def picture(glyph, disc):
    rows = []
    for j in range(SIZE):
        row = []
        for i in range(SIZE):
            x, y = i + 0.5 - SIZE / 2, SIZE / 2 - (j + 0.5)
            if glyph(x, y):
                row.append(GLYPH)
            elif x * x + y * y <= (SIZE / 2 - 1) ** 2:
                row.append(disc)
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return png(SIZE, SIZE, rows)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', 'resources', 'image')
    for name, glyph in (('move_indicator', move_glyph), ('scale_indicator', scale_glyph)):
        for suffix, disc in (('', NORMAL), ('_hovered', HOVERED)):
            with open(os.path.join(out, name + suffix + '.png'), 'wb') as f:
                f.write(picture(glyph, disc))


if __name__ == '__main__':
    main()
