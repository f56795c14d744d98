#!/usr/bin/env python3
"""Writes the pictures of the account windows into resources/image/: the e-mail, password
and account icons of the sign-in window and the account dialog, and the field backgrounds
of the older sign-in dialog. Standard library only.

Usage: gen_account_images.py [resources folder]
"""
import math
import os
import sys

from gen_widget_images import GREY, LIGHT, WHITE, Canvas, disc, rect, rounded, segment, union
from pngwrite import png


def envelope(c, x0, y0, colour):
    c.shape(lambda x, y: rect(x0 + 1, y0 + 3, x0 + 15, y0 + 13)(x, y)
            and not rect(x0 + 2.2, y0 + 4.2, x0 + 13.8, y0 + 11.8)(x, y), colour)
    c.shape(union(segment(x0 + 2, y0 + 4, x0 + 8, y0 + 9, 0.7),
                  segment(x0 + 8, y0 + 9, x0 + 14, y0 + 4, 0.7)), colour)


def lock(c, x0, y0, colour):
    c.shape(rounded(x0 + 3, y0 + 7, x0 + 13, y0 + 15, 1.5), colour)
    c.shape(lambda x, y: y <= y0 + 7.5
            and abs(math.hypot(x - (x0 + 8), y - (y0 + 6.5)) - 3.3) <= 1, colour)


def person(c, x0, y0, colour):
    c.shape(disc(x0 + 8, y0 + 5, 3), colour)
    c.shape(lambda x, y: y >= y0 + 9.5 and y <= y0 + 15
            and math.hypot((x - (x0 + 8)) / 6.0, (y - (y0 + 15)) / 5.5) <= 1, colour)


def icon(draw):
    c = Canvas(16, 16)
    draw(c, 0, 0, GREY)
    return c


def field(draw):
    c = Canvas(196, 27)
    c.shape(rounded(0, 0, 196, 27, 3), LIGHT)
    c.shape(rounded(1, 1, 195, 26, 2), WHITE)
    draw(c, 5, 5.5, GREY)
    return c


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), '..', 'resources')
    images = {
        'email.png': icon(envelope),
        'password.png': icon(lock),
        'account.png': icon(person),
        'logwin_nameedit.png': field(envelope),
        'logwin_password.png': field(lock),
    }
    for name, canvas in images.items():
        with open(os.path.join(root, 'image', name), 'wb') as f:
            f.write(png(canvas.width, canvas.height, canvas.rows()))


if __name__ == '__main__':
    main()
