#!/usr/bin/env python3
"""Writes the pictures of the shell's dialogs into resources/image/ and the window icon
resources/trel.icns: the About logo, the what's-new arrows and page dot, the splash
picture, the time dialog's close strip (four states, as the push button cuts every
strip) and an ICNS container holding one PNG. Standard library only.

Usage: gen_shell_images.py [resources folder]
"""
import os
import struct
import sys
import zlib

from gen_widget_images import (BLUE, BLUE_DARK, CLEAR, GREY, LIGHT, WHITE, Canvas, disc,
                               rect, rounded, segment, triangle, union)
from pngwrite import png


def logo():
    c = Canvas(360, 103)
    c.shape(rounded(8, 14, 84, 90, 14), BLUE)
    c.shape(union(rect(26, 32, 66, 42), rect(41, 32, 51, 74)), WHITE)
    # "TREL" as block letters beside the mark.
    letters = union(
        rect(104, 30, 140, 38), rect(118, 30, 126, 74),                       # T
        rect(150, 30, 158, 74), rect(150, 30, 180, 38), rect(172, 30, 180, 52),
        rect(150, 46, 180, 54), segment(162, 52, 180, 74, 4),                 # R
        rect(192, 30, 200, 74), rect(192, 30, 224, 38), rect(192, 48, 218, 56),
        rect(192, 66, 224, 74),                                               # E
        rect(234, 30, 242, 74), rect(234, 66, 266, 74))                       # L
    c.shape(letters, WHITE, 100, 26, 270, 78)
    c.shape(rect(104, 82, 266, 85), (166, 166, 166, 255), 100, 80, 270, 88)
    return c


def arrows():
    pre = Canvas(14, 18)
    pre.shape(triangle(11, 2, 11, 16, 3, 9), GREY)
    nxt = Canvas(14, 18)
    nxt.shape(triangle(3, 2, 3, 16, 11, 9), GREY)
    dot = Canvas(9, 9)
    dot.shape(disc(4.5, 4.5, 3.5), LIGHT)
    return {'hello_pre.png': pre, 'hello_next.png': nxt, 'stacked_unselected.png': dot}


def close_strip():
    cross = union(segment(5, 5, 12, 12, 1.1), segment(12, 5, 5, 12, 1.1))
    states = (WHITE, (224, 72, 72, 255), BLUE_DARK, LIGHT)  # normal, hover, pressed, disabled
    c = Canvas(17 * 4, 17)
    for k, colour in enumerate(states):
        x = 17 * k
        if k in (1, 2):
            c.shape(lambda px, py, x=x: rounded(x, 0, x + 17, 17, 3)(px, py), colour, x, 0, x + 17)
            c.shape(lambda px, py, x=x: cross(px - x, py), WHITE, x, 0, x + 17)
        else:
            c.shape(lambda px, py, x=x: cross(px - x, py), colour, x, 0, x + 17)
    return c


def boot_screen(width=3840, height=2160):
    """A dark blue field with a lighter band: rows of one colour, cheap to encode."""
    raw = bytearray()
    for y in range(height):
        t = y / (height - 1)
        r, g, b = int(12 + 18 * t), int(28 + 30 * t), int(54 + 50 * t)
        if 0.30 < t < 0.34:
            r, g, b = 0, 163, 224
        raw += b'\0' + bytes((r, g, b, 255)) * width

    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack(
            '>I', zlib.crc32(kind + body) & 0xFFFFFFFF)

    header = struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header)
            + chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + chunk(b'IEND', b''))


def icon_png():
    c = Canvas(128, 128)
    c.shape(rounded(8, 8, 120, 120, 24), BLUE)
    c.shape(union(rect(34, 34, 94, 46), rect(58, 34, 70, 98)), WHITE)
    return png(c.width, c.height, c.rows())


def icns(png_bytes):
    """One 'ic07' (128 x 128) entry whose data is a PNG."""
    entry = b'ic07' + struct.pack('>I', 8 + len(png_bytes)) + png_bytes
    return b'icns' + struct.pack('>I', 8 + len(entry)) + entry


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), '..', 'resources')
    images = {'logo_old.png': logo(), 'logwin_close': close_strip()}
    images.update(arrows())
    os.makedirs(os.path.join(root, 'image'), exist_ok=True)
    for name, canvas in images.items():
        with open(os.path.join(root, 'image', name), 'wb') as f:
            f.write(png(canvas.width, canvas.height, canvas.rows()))
    with open(os.path.join(root, 'image', 'bootScreen.png'), 'wb') as f:
        f.write(boot_screen())
    with open(os.path.join(root, 'trel.icns'), 'wb') as f:
        f.write(icns(icon_png()))


if __name__ == '__main__':
    main()
