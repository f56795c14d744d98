#!/usr/bin/env python3
"""Writes the pictures of the model list's rows into resources/image/: the repair mark
and the eye of the shown and hidden check box with its two disabled forms (named
without a suffix, as the style sheet names them). Standard library only.

Usage: gen_modellist_images.py [resources folder]
"""
import math
import os
import sys

from gen_widget_images import BLUE, Canvas, disc, rounded, segment, union
from pngwrite import png

ORANGE = (244, 162, 36, 255)
DARK = (39, 41, 49, 255)
TEXT = (166, 166, 166, 255)
DIM = (89, 89, 89, 255)


def exclamation():
    c = Canvas(20, 20)
    c.shape(disc(10, 10, 9.5), ORANGE)
    c.shape(union(rounded(8.6, 3.5, 11.4, 12.5, 1.4), disc(10, 15.5, 1.6)), DARK)
    return c


def eye(colour, open_eye):
    """An eye 20 x 20; a closed one is a lid line with lashes, crossed out."""
    c = Canvas(20, 20)

    def lens(x, y):
        dx = (x - 10) / 8.5
        if abs(dx) >= 1:
            return False
        half = 4.6 * math.cos(dx * math.pi / 2)
        return abs(y - 10) <= half

    def outline(x, y):
        dx = (x - 10) / 8.5
        if abs(dx) >= 1.08:
            return False
        half = 4.6 * math.cos(min(abs(dx), 1.0) * math.pi / 2)
        return abs(abs(y - 10) - half) <= 1.0

    if open_eye:
        c.shape(outline, colour)
        c.shape(lambda x, y: lens(x, y) and (x - 10) ** 2 + (y - 10) ** 2 <= 3.2 ** 2, colour)
    else:
        c.shape(outline, colour)
        c.shape(segment(3, 17, 17, 3, 1.1), colour)
    return c


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), '..', 'resources')
    images = {
        'exclamation_mark_little.png': exclamation(),
        'modelListShow.png': eye(BLUE, True),
        'modelListHide.png': eye(TEXT, False),
        'checkbox_disenable': eye(DIM, True),
        'uncheckbox_disenable': eye(DIM, False),
    }
    os.makedirs(os.path.join(root, 'image'), exist_ok=True)
    for name, canvas in images.items():
        with open(os.path.join(root, 'image', name), 'wb') as f:
            f.write(png(canvas.width, canvas.height, canvas.rows()))


if __name__ == '__main__':
    main()
