#!/usr/bin/env python3
"""Writes the clip slider's handle picture stacked_selected.png (14 x 14 RGBA PNG, a white
disc with an accent ring) into resources/image/. Standard library only.

Usage: gen_slider_handle.py [output folder]
"""
import os
import sys

from pngwrite import png

SIZE = 14
RING = (0, 163, 224, 255)
FILL = (255, 255, 255, 255)


def picture():
    rows = []
    c = SIZE / 2
    for j in range(SIZE):
        row = []
        for i in range(SIZE):
            d2 = (i + 0.5 - c) ** 2 + (j + 0.5 - c) ** 2
            if d2 <= (c - 3) ** 2:
                row.append(FILL)
            elif d2 <= c ** 2:
                row.append(RING)
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return png(SIZE, SIZE, rows)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', 'resources', 'image')
    with open(os.path.join(out, 'stacked_selected.png'), 'wb') as f:
        f.write(picture())


if __name__ == '__main__':
    main()
