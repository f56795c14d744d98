#!/usr/bin/env python3
"""Writes the pictures of the printer settings dialog into resources/image/: the link
icon in its two states and the icon of printer and file rows; and the close button of
the upload-finished window in its three states. Standard library only.

Usage: gen_network_images.py [resources folder]
"""
import math
import os
import sys

from gen_widget_images import BLUE, GREY, WHITE, Canvas, disc, rect, segment, union
from pngwrite import png

RED = (224, 64, 64, 255)


def arc(cx, cy, r, half):
    """The upper quarter arcs of a radio wave, opening upwards."""
    return lambda x, y: (abs(math.hypot(x - cx, y - cy) - r) <= half
                         and y < cy and abs(x - cx) < (cy - y) * 1.1)


def link_icon(colour, crossed):
    c = Canvas(25, 25)
    waves = union(disc(12.5, 19.5, 2.2), arc(12.5, 19.5, 7.0, 1.3), arc(12.5, 19.5, 12.0, 1.3))
    c.shape(waves, colour)
    if crossed:
        c.shape(union(segment(15, 3, 23, 11, 1.4), segment(23, 3, 15, 11, 1.4)), RED)
    return c


def row_icon():
    c = Canvas(16, 16)
    c.shape(rect(3, 1, 13, 15), BLUE)
    c.shape(union(rect(5, 4, 11, 5), rect(5, 7, 11, 8), rect(5, 10, 9, 11)), WHITE)
    return c


def close_icon(colour):
    c = Canvas(16, 16)
    c.shape(union(segment(3, 3, 13, 13, 1.2), segment(13, 3, 3, 13, 1.2)), colour)
    return c


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), '..', 'resources')
    images = {
        'wifi_link_yes.png': link_icon(BLUE, False),
        'wifi_link_no.png': link_icon(GREY, True),
        'icon_information_open.png': row_icon(),
        'upload_close_btn.png': close_icon(GREY),
        'upload_close_hover.png': close_icon(BLUE),
        'upload_close_clicked.png': close_icon((4, 133, 207, 255)),
    }
    for name, canvas in images.items():
        with open(os.path.join(root, 'image', name), 'wb') as f:
            f.write(png(canvas.width, canvas.height, canvas.rows()))


if __name__ == '__main__':
    main()
