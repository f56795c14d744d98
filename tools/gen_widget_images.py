#!/usr/bin/env python3
"""Writes the pictures of the styled widget kit into resources/image/ (and the window
icon into resources/): message-box icons, close buttons, the numeric field's background
and arrow strips, the unit images, the title-bar strips and the progress bar's track and
fill. Strips hold their frames side by side. Standard library only.

Usage: gen_widget_images.py [resources folder]
"""
import math
import os
import struct
import sys

from pngwrite import png

CLEAR = (0, 0, 0, 0)
WHITE = (255, 255, 255, 255)
BLUE = (0, 163, 224, 255)
BLUE_DARK = (0, 128, 176, 255)
GREY = (128, 128, 128, 255)
LIGHT = (200, 200, 200, 255)
SS = 4  # supersampling per axis


def ico(width, height, pixels):
    """One 32-bit entry in the classic bitmap form, which every ICO reader knows."""
    xor = b''.join(bytes((p[2], p[1], p[0], p[3])) for row in reversed(pixels) for p in row)
    mask_row = ((width + 31) // 32) * 4
    mask = b'\0' * (mask_row * height)
    info = struct.pack('<IiiHHIIiiII', 40, width, height * 2, 1, 32, 0,
                       len(xor) + len(mask), 0, 0, 0, 0)
    image = info + xor + mask
    header = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', width, height, 0, 0, 1, 32, len(image), 6 + 16)
    return header + entry + image


class Canvas:
    def __init__(self, width, height, fill=CLEAR):
        self.width, self.height = width, height
        self.px = [[list(fill) for _ in range(width)] for _ in range(height)]

    def shape(self, inside, colour, x0=0, y0=0, x1=None, y1=None):
        """Blends colour over the pixels by the covered share of inside(x, y)."""
        x1 = self.width if x1 is None else x1
        y1 = self.height if y1 is None else y1
        for j in range(y0, y1):
            for i in range(x0, x1):
                hits = sum(inside(i + (a + 0.5) / SS, j + (b + 0.5) / SS)
                           for a in range(SS) for b in range(SS))
                if hits:
                    self.blend(i, j, colour, hits / (SS * SS))

    def blend(self, i, j, colour, cover):
        dst = self.px[j][i]
        a = colour[3] / 255.0 * cover
        out_a = a + dst[3] / 255.0 * (1 - a)
        if out_a <= 0:
            return
        for c in range(3):
            dst[c] = round((colour[c] * a + dst[c] * dst[3] / 255.0 * (1 - a)) / out_a)
        dst[3] = round(out_a * 255)

    def rows(self):
        return [[tuple(p) for p in row] for row in self.px]


def segment(ax, ay, bx, by, half):
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy or 1)))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) <= half
    return inside


def disc(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) <= r


def ring(cx, cy, r, half):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) <= half


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def rounded(x0, y0, x1, y1, r):
    def inside(x, y):
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return x0 <= x <= x1 and y0 <= y <= y1 and math.hypot(x - cx, y - cy) <= r
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def shifted(shape, dx):
    return lambda x, y: shape(x - dx, y)


def question(cx, cy, s, half):
    """A question mark of height about 2.2 s around (cx, cy)."""
    arc = lambda x, y: (abs(math.hypot(x - cx, y - (cy - 0.45 * s)) - 0.55 * s) <= half
                        and not (x < cx and y > cy - 0.45 * s))
    stem = segment(cx, cy + 0.1 * s, cx, cy + 0.45 * s, half)
    dot = disc(cx, cy + 0.85 * s, half * 1.2)
    return union(arc, stem, dot)


def message_icon(glyph, colour):
    c = Canvas(35, 35)
    c.shape(disc(17.5, 17.5, 16.5), colour)
    c.shape(glyph, WHITE)
    return c


def message_icons():
    return {
        'msg_choise.png': message_icon(question(17.5, 16.5, 9, 1.8), BLUE),
        'msg_error.png': message_icon(union(segment(11, 11, 24, 24, 2), segment(24, 11, 11, 24, 2)),
                                      (224, 72, 72, 255)),
        'msg_info.png': message_icon(union(disc(17.5, 10, 2.2), segment(17.5, 15, 17.5, 26, 2)), BLUE),
        'msg_right.png': message_icon(union(segment(10, 18, 15.5, 23.5, 2), segment(15.5, 23.5, 25.5, 12, 2)),
                                      (60, 196, 106, 255)),
        'msg_warn.png': message_icon(union(segment(17.5, 8, 17.5, 20, 2), disc(17.5, 26, 2.2)),
                                     (240, 160, 32, 255)),
    }


def close_buttons():
    cross = union(segment(4, 4, 11, 11, 1), segment(11, 4, 4, 11, 1))
    normal = Canvas(15, 15)
    normal.shape(cross, LIGHT)
    hover = Canvas(15, 15)
    hover.shape(rounded(0, 0, 15, 15, 3), (224, 72, 72, 255))
    hover.shape(cross, WHITE)
    return {'msb_close.png': normal, 'msb_close_hover.png': hover}


FOUR_STATES = (GREY, BLUE, BLUE_DARK, LIGHT)  # normal, hover, pressed or selected, disabled


def strip(frame_w, frame_h, states, draw):
    c = Canvas(frame_w * len(states), frame_h)
    for k, colour in enumerate(states):
        draw(c, k * frame_w, colour)
    return c


def triangle(ax, ay, bx, by, cx, cy):
    def inside(x, y):
        d1 = (x - bx) * (ay - by) - (ax - bx) * (y - by)
        d2 = (x - cx) * (by - cy) - (bx - cx) * (y - cy)
        d3 = (x - ax) * (cy - ay) - (cx - ax) * (y - ay)
        return not ((d1 < 0 or d2 < 0 or d3 < 0) and (d1 > 0 or d2 > 0 or d3 > 0))
    return inside


def field_images():
    bg = Canvas(82, 18)
    bg.shape(rounded(0, 0, 82, 18, 3), (218, 218, 218, 255))
    bg.shape(rounded(1, 1, 81, 17, 2), WHITE)
    up = strip(12, 10, FOUR_STATES, lambda c, x, col: c.shape(
        shifted(triangle(2, 8, 10, 8, 6, 2), x), col, x, 0, x + 12))
    down = strip(12, 10, FOUR_STATES, lambda c, x, col: c.shape(
        shifted(triangle(2, 2, 10, 2, 6, 8), x), col, x, 0, x + 12))

    def lock(c, x, col):
        c.shape(shifted(rounded(2.5, 7, 12.5, 14, 1.5), x), col, x, 0, x + 15)
        c.shape(shifted(lambda px, py: py <= 7.5 and abs(math.hypot(px - 7.5, py - 6.5) - 3.3) <= 1, x),
                col, x, 0, x + 15)
    return {'lineedit_bg.png': bg, 'lineedit_up.png': up, 'lineedit_down.png': down,
            'size_btn_locked.png': strip(15, 15, FOUR_STATES, lock)}


def bitmap(rows, colour):
    c = Canvas(len(rows[0]), len(rows))
    for j, row in enumerate(rows):
        for i, ch in enumerate(row):
            if ch == '#':
                c.px[j][i] = list(colour)
    return c


def unit_images():
    mm = bitmap(['                ',
                 '####### ####### ',
                 '#  #  # #  #  # ',
                 '#  #  # #  #  # ',
                 '#  #  # #  #  # ',
                 '#  #  # #  #  # '], GREY)
    sec = bitmap([' ####',
                  '#    ',
                  ' ### ',
                  '    #',
                  '#### ',
                  '     '], GREY)
    degree = Canvas(17, 20)
    degree.shape(ring(8.5, 6, 3.2, 1.1), GREY)
    return {'unit_mm.png': mm, 'unit_sec.png': sec, 'unit_degree.png': degree}


TITLE_STATES = ((0, 0, 0, 0), (62, 65, 76, 255), (0, 163, 224, 255))


def title_strip(glyph, pressed_bg=None):
    states = list(TITLE_STATES)
    if pressed_bg:
        states[1] = states[2] = pressed_bg
    c = Canvas(84, 28)
    for k, bg in enumerate(states):
        x = 28 * k
        if bg[3]:
            c.shape(rect(x, 0, x + 28, 28), bg, x, 0, x + 28)
        c.shape(shifted(glyph, x), WHITE, x, 0, x + 28)
    return c


def title_strips():
    gear = union(ring(14, 14, 5, 1.4),
                 *[segment(14 + 6 * math.cos(a * math.pi / 4), 14 + 6 * math.sin(a * math.pi / 4),
                           14 + 8 * math.cos(a * math.pi / 4), 14 + 8 * math.sin(a * math.pi / 4), 1.3)
                   for a in range(8)])
    return {
        'mini_btn.png': title_strip(segment(9, 14, 19, 14, 0.8)),
        'minmax_btn.png': title_strip(lambda x, y: rect(9, 9, 19, 19)(x, y) and not rect(10.5, 10.5, 17.5, 17.5)(x, y)),
        'close_btn.png': title_strip(union(segment(9.5, 9.5, 18.5, 18.5, 0.8), segment(18.5, 9.5, 9.5, 18.5, 0.8)),
                                     (232, 17, 35, 255)),
        'packup.png': title_strip(union(segment(9, 12, 14, 17, 0.9), segment(14, 17, 19, 12, 0.9))),
        'softwarehelp.png': title_strip(question(14, 13, 5, 1)),
        'softwareset.png': title_strip(gear),
    }


def progress_images():
    bg = Canvas(400, 14, (58, 61, 72, 255))
    fg = Canvas(400, 14, (0, 163, 224, 255))
    return {'processbar_bg.png': bg, 'processbar_fg.png': fg}


def app_icon():
    c = Canvas(30, 30)
    c.shape(rounded(2, 2, 28, 28, 6), BLUE)
    c.shape(union(rect(8, 8, 22, 11), rect(13.5, 8, 16.5, 23)), WHITE)
    return c


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), '..', 'resources')
    images = {}
    for group in (message_icons, close_buttons, field_images, unit_images, title_strips, progress_images):
        images.update(group())
    os.makedirs(os.path.join(root, 'image'), exist_ok=True)
    for name, canvas in images.items():
        with open(os.path.join(root, 'image', name), 'wb') as f:
            f.write(png(canvas.width, canvas.height, canvas.rows()))
    icon = app_icon()
    with open(os.path.join(root, 'trel.ico'), 'wb') as f:
        f.write(ico(icon.width, icon.height, icon.rows()))


if __name__ == '__main__':
    main()
