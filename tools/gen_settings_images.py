#!/usr/bin/env python3
"""Writes the pictures of the Settings page into resources/image/: printer types,
indications, the add and caption icons, the Search and Import buttons, the
manufacturer logos and the profile editor's marks and logo button. All are neutral placeholders drawn from simple shapes: none
carries a maker's mark. Standard library only.

Usage: gen_settings_images.py [resources folder]
"""
import math
import os
import sys

from gen_widget_images import (BLUE, GREY, LIGHT, WHITE, Canvas, disc, rect, ring, rounded,
                               segment, union)
from pngwrite import png

PANEL = (53, 57, 69, 255)
DARK = (39, 41, 49, 255)
TEXT = (147, 153, 168, 255)


def printer(body_colour, wide, tall):
    c = Canvas(96, 68)
    w = 40 if wide else 30
    h = 52 if tall else 44
    x0, y0 = 48 - w / 2, 62 - h
    c.shape(rounded(x0, y0, x0 + w, 62, 3), body_colour)
    c.shape(rect(x0 + 3, y0 + 4, x0 + w - 3, y0 + h * 0.55), (180, 220, 240, 200))
    c.shape(rect(x0 + 4, 62 - h * 0.3, x0 + w - 4, 62 - h * 0.3 + 3), DARK)
    return c


def indication(seed):
    """A tooth-like outline with one of several marks, so the tiles differ."""
    c = Canvas(64, 64)
    tooth = union(rounded(18, 10, 46, 36, 10), segment(23, 34, 20, 54, 4), segment(41, 34, 44, 54, 4))
    c.shape(tooth, LIGHT)
    marks = [disc(32, 24, 5), rect(26, 20, 38, 28), ring(32, 24, 6, 1.5),
             segment(24, 18, 40, 30, 2), segment(24, 30, 40, 18, 2)]
    c.shape(marks[seed % len(marks)], BLUE)
    if seed >= len(marks):
        c.shape(disc(14 + 4 * (seed % 9), 58, 2.5), BLUE)
    return c


def logo(seed):
    c = Canvas(100, 60)
    hue = [(0, 163, 224, 255), (224, 128, 48, 255), (96, 176, 96, 255), (176, 96, 176, 255),
           (200, 200, 80, 255), (80, 160, 200, 255), (200, 80, 80, 255)][seed % 7]
    c.shape(rounded(6, 8, 94, 52, 8), hue)
    for k in range(1 + seed % 4):
        c.shape(disc(24 + 17 * k, 30, 6), WHITE)
    return c


def add_icon():
    c = Canvas(32, 32)
    c.shape(union(rect(14, 4, 18, 28), rect(4, 14, 28, 18)), TEXT)
    return c


def caption_icon():
    c = Canvas(12, 33)
    c.shape(rect(3, 8, 7, 25), BLUE)
    return c


def diff_icon():
    """The mark beside a value that differs from the downloaded profile."""
    c = Canvas(16, 16)
    c.shape(disc(8, 8, 7), (224, 128, 48, 255))
    c.shape(union(rect(7, 3, 9, 10), rect(7, 11.5, 9, 13.5)), WHITE)
    return c


def list_icon(colour):
    """The profile editor's list mark: shown profiles in blue."""
    c = Canvas(16, 16)
    c.shape(rect(3, 1, 13, 15), colour)
    c.shape(union(rect(5, 4, 11, 5), rect(5, 7, 11, 8), rect(5, 10, 9, 11)), WHITE)
    return c


def gear(colour):
    """The logo button's face: a small gear, drawn in the top right corner."""
    c = Canvas(30, 30)
    teeth = union(*[segment(22 + 5 * math.cos(a), 8 + 5 * math.sin(a),
                            22 + 7.5 * math.cos(a), 8 + 7.5 * math.sin(a), 1.6)
                    for a in [k * math.pi / 4 for k in range(8)]])
    c.shape(union(ring(22, 8, 4, 1.6), teeth), colour)
    return c


def button(icon, colour):
    c = Canvas(120, 34, PANEL)
    c.shape(icon, colour)
    return c


def magnifier(colour):
    return union(ring(18, 15, 6, 1.5), segment(22.5, 19.5, 28, 25, 1.8))


def arrow_in(colour):
    return union(segment(20, 6, 20, 22, 1.6), segment(14, 16, 20, 22, 1.6), segment(26, 16, 20, 22, 1.6),
                 rect(12, 26, 28, 28))


INDICATIONS = ['ScantoModel', 'OrthodonticModel', 'RestorativeModel', 'DiagnosticModel',
               'DirectAligner', 'IndirectBondingTray', 'SurgicalGuide', 'splint', 'DentalCasting',
               'GingivaMask', 'CustomTray', 'TemporaryCB', 'PermanentCB', 'DentureBase', 'Other']

LOGOS = ['trel', 'voco', 'Graphy', 'keystone', 'saremco', 'detax', 'WhipMix', 'Liqcreate', 'Rodin',
         'harz_labs', 'PrevestDenPro', 'pro3dure', 'VOXEL']


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), '..', 'resources')
    images = {
        'kova.png': printer(GREY, False, False),
        'kova_d.png': printer(DARK, False, False),
        'kova_h.png': printer(GREY, False, True),
        'crest2plus.png': printer(LIGHT, True, False),
        'add.png': add_icon(),
        'setting_left_icon.png': caption_icon(),
        'Search.png': button(magnifier(TEXT), TEXT),
        'Search_hover.png': button(magnifier(WHITE), WHITE),
        'Search_pressed.png': button(magnifier(BLUE), BLUE),
        'import.png': button(arrow_in(TEXT), TEXT),
        'import_hover.png': button(arrow_in(WHITE), WHITE),
        'import_pressed.png': button(arrow_in(BLUE), BLUE),
        'company_new.png': logo(6),
        'profile_diff_icon.png': diff_icon(),
        'icon_information_open_b.png': list_icon(BLUE),
        'set.png': gear(TEXT),
        'set_blue.png': gear(BLUE),
        'set_gray.png': gear(GREY),
    }
    for i, name in enumerate(INDICATIONS):
        images[name + '.png'] = indication(i)
    for i, name in enumerate(LOGOS):
        images[name + '.png'] = logo(i)
    for name, canvas in images.items():
        with open(os.path.join(root, 'image', name), 'wb') as f:
            f.write(png(canvas.width, canvas.height, canvas.rows()))


if __name__ == '__main__':
    main()
