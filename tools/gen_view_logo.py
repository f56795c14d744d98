#!/usr/bin/env python3
"""Writes the small round logo texture of the 3D view's model state (64 x 64 RGBA PNG)
into resources/image/logwin_logo.png. Standard library only.

Usage: gen_view_logo.py [output folder]
"""
import math
import os
import sys

from pngwrite import png

SIZE = 64


def pixel(x, y):
    c = (SIZE - 1) / 2.0
    r = math.hypot(x - c, y - c)
    if r > 30:
        return (0, 0, 0, 0)
    if r > 26:
        return (0, 163, 224, 255)
    return (255, 255, 255, 255) if abs(x - c) < 4 or abs(y - c) < 4 else (39, 41, 49, 255)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', 'resources', 'image')
    rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    with open(os.path.join(out, 'logwin_logo.png'), 'wb') as f:
        f.write(png(SIZE, SIZE, rows))


if __name__ == '__main__':
    main()
