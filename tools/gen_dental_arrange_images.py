#!/usr/bin/env python3
"""Writes the pictures of the dental arrangement panel's H and V buttons, dental_H.png and
dental_V.png (120 x 70 RGBA PNG: an arch lying flat, and one standing on edge), into
resources/image/. Standard library only.

Usage: gen_dental_arrange_images.py [output folder]
"""
import os
import sys

from pngwrite import png

W, H = 120, 70
BACK = (26, 26, 26, 255)
ARCH = (0, 163, 224, 255)


def picture(standing):
    rows = []
    for j in range(H):
        row = []
        for i in range(W):
            if standing:
                inside = 52 <= i < 68 and 10 <= j < 60
            else:
                inside = 20 <= i < 100 and 42 <= j < 56
            row.append(ARCH if inside else BACK)
        rows.append(row)
    return png(W, H, rows)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', 'resources', 'image')
    for name, standing in (('dental_H.png', False), ('dental_V.png', True)):
        with open(os.path.join(out, name), 'wb') as f:
            f.write(picture(standing))


if __name__ == '__main__':
    main()
