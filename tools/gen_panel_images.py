#!/usr/bin/env python3
"""Writes the fold-out arrows of the right-hand panel's headers into resources/image/:
a chevron pointing right (folded) and one pointing down (open), 20 x 20. Standard
library only.

Usage: gen_panel_images.py [resources folder]
"""
import os
import sys

from gen_widget_images import Canvas, segment, union
from pngwrite import png

TEXT = (209, 209, 209, 255)


def chevron(down):
    c = Canvas(20, 20)
    if down:
        shape = union(segment(5, 7.5, 10, 12.5, 1.3), segment(10, 12.5, 15, 7.5, 1.3))
    else:
        shape = union(segment(7.5, 5, 12.5, 10, 1.3), segment(12.5, 10, 7.5, 15, 1.3))
    c.shape(shape, TEXT)
    return c


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), '..', 'resources')
    images = {
        'noshowadvance.png': chevron(False),
        'down.png': chevron(True),
    }
    for name, canvas in images.items():
        with open(os.path.join(root, 'image', name), 'wb') as f:
            f.write(png(canvas.width, canvas.height, canvas.rows()))


if __name__ == '__main__':
    main()
