#!/usr/bin/env python3
"""Writes the pictures of the central widget's controls into resources/image/: the tool
buttons (strips of four 65-pixel tiles: normal, hover, pressed or checked, disabled), the
view buttons (one sheet of 21-pixel tiles, a row per button, a column per state), the
step-bar buttons (strips of five 66-pixel tiles: normal, hover, pressed, checked,
disabled), the arrow between steps, the switches of the right-hand panel and the printer
strip, and the account button. Neutral pictograms drawn from simple shapes. Standard
library only.

Usage: gen_workflow_images.py [resources folder]
"""
import math
import os
import sys

from gen_widget_images import (BLUE, CLEAR, WHITE, disc, rect, ring, rounded, segment,
                               triangle, union)
from pngwrite import png

SS = 3
DARK = (39, 41, 49, 255)
HOVER_BG = (60, 64, 78, 255)
PRESSED_BG = (0, 163, 224, 255)
GLYPH = (200, 204, 214, 255)
DIM = (96, 99, 110, 255)


def mask(size_w, size_h, shape):
    """Covered share of every pixel, supersampled."""
    rows = []
    for j in range(size_h):
        row = []
        for i in range(size_w):
            hits = 0
            for a in range(SS):
                for b in range(SS):
                    if shape(i + (a + 0.5) / SS, j + (b + 0.5) / SS):
                        hits += 1
            row.append(hits / (SS * SS))
        rows.append(row)
    return rows


def over(dst, colour, cover):
    a = colour[3] / 255.0 * cover
    out_a = a + dst[3] / 255.0 * (1 - a)
    if out_a <= 0:
        return (0, 0, 0, 0)
    rgb = tuple(round((colour[c] * a + dst[c] * dst[3] / 255.0 * (1 - a)) / out_a) for c in range(3))
    return rgb + (round(out_a * 255),)


class Sheet:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.px = [[CLEAR for _ in range(width)] for _ in range(height)]

    def paint(self, x0, y0, cover, colour):
        for j, row in enumerate(cover):
            for i, c in enumerate(row):
                if c:
                    self.px[y0 + j][x0 + i] = over(self.px[y0 + j][x0 + i], colour, c)

    def save(self, path):
        with open(path, 'wb') as f:
            f.write(png(self.width, self.height, self.px))


def tiles(size, glyph, states, radius=8):
    """A strip: per state a background (or none) and a glyph colour."""
    back = mask(size, size, rounded(1, 1, size - 1, size - 1, radius))
    shape = mask(size, size, glyph)
    sheet = Sheet(size * len(states), size)
    for k, (bg, fg) in enumerate(states):
        if bg:
            sheet.paint(k * size, 0, back, bg)
        sheet.paint(k * size, 0, shape, fg)
    return sheet


TOOL_STATES = [(DARK, GLYPH), (HOVER_BG, WHITE), (PRESSED_BG, WHITE), (DARK, DIM)]
STEP_STATES = [(DARK, GLYPH), (HOVER_BG, WHITE), ((0, 128, 176, 255), WHITE),
               (PRESSED_BG, WHITE), ((30, 31, 36, 255), DIM)]


def scaled(shape, size, base=65):
    f = base / size
    return lambda x, y: shape(x * f, y * f)


# Pictograms on a 65-pixel tile, drawn around (32.5, 32.5).
C = 32.5


def arrow(ax, ay, bx, by, half=2.2, head=7):
    d = math.hypot(bx - ax, by - ay)
    ux, uy = (bx - ax) / d, (by - ay) / d
    px, py = -uy, ux
    return union(segment(ax, ay, bx - ux * head * 0.6, by - uy * head * 0.6, half),
                 triangle(bx, by, bx - ux * head + px * head * 0.7, by - uy * head + py * head * 0.7,
                          bx - ux * head - px * head * 0.7, by - uy * head - py * head * 0.7))


def arc(cx, cy, r, half, a0, a1):
    def inside(x, y):
        ang = math.degrees(math.atan2(y - cy, x - cx)) % 360
        lo, hi = a0 % 360, a1 % 360
        within = lo <= ang <= hi if lo <= hi else (ang >= lo or ang <= hi)
        return within and abs(math.hypot(x - cx, y - cy) - r) <= half
    return inside


def difference(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


def floppy():
    return difference(rounded(18, 18, 47, 47, 3), union(rect(24, 18, 41, 27), rect(23, 34, 42, 44)))


GLYPHS = {
    'toptool_open': lambda: union(difference(rounded(16, 22, 49, 45, 2), rect(19, 28, 46, 42)),
                                  rounded(16, 19, 30, 25, 2), rect(19, 30, 46, 42)),
    'toptool_save': floppy,
    'toptool_saveas': lambda: union(floppy(), segment(40, 50, 52, 38, 2.2)),
    'toptool_new': lambda: union(difference(rounded(20, 15, 45, 50, 2), rect(23, 18, 42, 47)),
                                 rect(31, 25, 34, 41), rect(24.5, 31.5, 40.5, 34.5)),
    'toptool_exportstl': lambda: union(difference(rect(17, 26, 38, 47), rect(20, 29, 35, 44)),
                                       arrow(30, 35, 50, 18)),
    'toptool_undo': lambda: union(arc(C, C + 3, 13, 2.2, 200, 360), arc(C, C + 3, 13, 2.2, 0, 20),
                                  triangle(13, 30, 26, 30, 19.5, 40)),
    'toptool_redo': lambda: union(arc(C, C + 3, 13, 2.2, 180, 340), arc(C, C + 3, 13, 2.2, 160, 180),
                                  triangle(39, 30, 52, 30, 45.5, 40)),
    'toptool_copy': lambda: union(difference(rect(16, 16, 38, 38), rect(19, 19, 35, 35)),
                                  difference(rect(27, 27, 49, 49), rect(30, 30, 46, 46))),
    'toptool_repair': lambda: union(segment(22, 44, 38, 28, 3.5), difference(disc(41, 24, 8), disc(45, 20, 5))),
    'leftTool_Dentalsort': lambda: union(*[disc(C + 15 * math.cos(math.radians(a)), 22 + 17 * math.sin(math.radians(a)), 4)
                                           for a in range(200, 341, 28)], rect(17, 44, 48, 46)),
    'lefttool_text': lambda: union(rect(19, 17, 46, 22), rect(30, 17, 35, 48)),
    'leftTool_ScanDentalReapair': lambda: union(rounded(20, 17, 45, 36, 8), segment(24, 34, 22, 48, 3),
                                                segment(41, 34, 43, 48, 3), disc(48, 16, 3)),
    'toptool_inlay': lambda: union(difference(rounded(17, 20, 48, 45, 9), rounded(26, 26, 39, 39, 4)),
                                   rounded(28, 28, 37, 37, 3)),
    'toptool_editer': lambda: union(segment(20, 45, 42, 23, 3.5), triangle(16, 49, 21, 40, 25, 44),
                                    segment(44, 21, 47, 18, 3.5)),
    'toptool_hollow': lambda: union(ring(C, C, 14, 2.2), ring(C, C, 7, 1.6)),
    'lefttool_bool': lambda: union(difference(rect(16, 30, 49, 47), disc(C, 38.5, 5)),
                                   segment(C, 14, C, 28, 2.2), triangle(28, 26, 37, 26, 32.5, 32)),
    'lefttool_split': lambda: union(difference(rect(17, 17, 48, 48), rect(20, 20, 45, 45)),
                                    segment(12, 50, 53, 15, 1.8)),
    'slicebtn': lambda: union(*[rounded(16, y, 49, y + 5, 2) for y in (18, 27, 36, 45)]),
    'deleteTrangleFaces': lambda: union(difference(triangle(C, 14, 14, 46, 51, 46), triangle(C, 21, 20, 42, 45, 42)),
                                        segment(36, 36, 50, 50, 2), segment(50, 36, 36, 50, 2)),
    'lefttool_print': lambda: union(difference(rect(18, 26, 47, 42), rect(21, 29, 44, 39)),
                                    rect(24, 17, 41, 26), rect(24, 40, 41, 49)),
    'lefttool_move': lambda: union(arrow(C, C, C, 13), arrow(C, C, C, 52), arrow(C, C, 13, C), arrow(C, C, 52, C)),
    'lefttool_rot': lambda: union(arc(C, C, 14, 2.2, 100, 420 - 40), triangle(C + 6, 10, C + 6, 26, C - 4, 18)),
    'lefttool_size': lambda: union(arrow(C, C, 15, 15), arrow(C, C, 50, 50), difference(rect(22, 22, 43, 43), rect(25, 25, 40, 40))),
    'lefttool_support': lambda: union(rounded(15, 16, 50, 24, 3), segment(21, 24, 21, 46, 1.5),
                                      segment(C, 24, C, 46, 1.5), segment(44, 24, 44, 46, 1.5),
                                      rect(15, 46, 50, 50)),
}

STEPS = {
    'workflow_settings': lambda: union(difference(disc(C, C, 15), disc(C, C, 6)),
                                       *[rect(C - 3, C - 20, C + 3, C - 12) for _ in [0]],
                                       *[lambda x, y, a=a: abs((x - C) * math.sin(a) - (y - C) * math.cos(a)) <= 3.2
                                         and 0 <= (x - C) * math.cos(a) + (y - C) * math.sin(a) <= 20
                                         for a in [k * math.pi / 4 for k in range(8)]]),
    'workflow_file': GLYPHS['toptool_open'],
    'workflow_edit': GLYPHS['toptool_editer'],
    'workflow_layout': lambda: union(*[rounded(x, y, x + 12, y + 12, 3) for x in (18, 35) for y in (18, 35)]),
    'workflow_support': GLYPHS['lefttool_support'],
    'workflow_slice': GLYPHS['slicebtn'],
}


def navigate():
    """Rows: left, right, top, home, front; columns: normal, hover, pressed."""
    glyphs = [
        triangle(5, 10.5, 15, 4, 15, 17),
        triangle(16, 10.5, 6, 4, 6, 17),
        triangle(10.5, 5, 4, 15, 17, 15),
        union(triangle(10.5, 3, 3, 10, 18, 10), rect(6, 10, 15, 17)),
        triangle(10.5, 16, 4, 6, 17, 6),
    ]
    states = [((39, 41, 49, 220), GLYPH), ((60, 64, 78, 235), WHITE), ((0, 163, 224, 255), WHITE)]
    back = mask(21, 21, rounded(0.5, 0.5, 20.5, 20.5, 3))
    sheet = Sheet(63, 105)
    for r, glyph in enumerate(glyphs):
        cover = mask(21, 21, glyph)
        for k, (bg, fg) in enumerate(states):
            sheet.paint(21 * k, 21 * r, back, bg)
            sheet.paint(21 * k, 21 * r, cover, fg)
    return sheet


def single(width, height, bg_shape, glyph, bg=(39, 41, 49, 230), fg=GLYPH):
    sheet = Sheet(width, height)
    sheet.paint(0, 0, mask(width, height, bg_shape), bg)
    sheet.paint(0, 0, mask(width, height, glyph), fg)
    return sheet


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), '..', 'resources')
    out = os.path.join(root, 'image')
    for name, glyph in GLYPHS.items():
        tiles(65, glyph(), TOOL_STATES).save(os.path.join(out, name + '.png'))
    for name, glyph in STEPS.items():
        tiles(66, scaled(glyph(), 66), STEP_STATES, radius=10).save(os.path.join(out, name + '.png'))
    account = union(disc(25, 18, 8), difference(disc(25, 44, 16), rect(0, 44, 50, 50)))
    tiles(50, account, TOOL_STATES, radius=25).save(os.path.join(out, 'title_account.png'))
    navigate().save(os.path.join(out, 'navigate.png'))
    # The right-hand panel's switch (13 x 80): an arrow towards where the panel goes.
    tab = rounded(0, 0, 13, 80, 3)
    single(13, 80, tab, triangle(4, 40, 10, 33, 10, 47)).save(os.path.join(out, 'righttools-on.png'))
    single(13, 80, tab, triangle(10, 40, 4, 33, 4, 47)).save(os.path.join(out, 'righttools-off-off.png'))
    # The printer strip's handle (80 x 13): down to hide the strip, up to bring it back.
    handle = rounded(0, 0, 80, 13, 3)
    single(80, 13, handle, triangle(40, 10, 33, 3, 47, 3)).save(os.path.join(out, 'righttools-on-on.png'))
    single(80, 13, handle, triangle(40, 3, 33, 10, 47, 10)).save(os.path.join(out, 'righttools-off-on.png'))
    # The arrow between two steps (9 x 16).
    chevron = Sheet(9, 16)
    chevron.paint(0, 0, mask(9, 16, union(segment(2, 3, 7, 8, 1.1), segment(7, 8, 2, 13, 1.1))), GLYPH)
    chevron.save(os.path.join(out, 'nextstate.png'))


if __name__ == '__main__':
    main()
