#!/usr/bin/env python3
"""Writes the two example models of the File menu into resources/Examples/ as small,
closed binary STL meshes: "Cylindrical Column.stl" and "Rook.stl" (a turned profile).
Standard library only.

Usage: gen_examples.py [resources folder]
"""
import math
import os
import struct
import sys


def lathe(profile, segments):
    """Triangles of the solid made by turning profile (r, z) pairs, bottom to top, about z.
    Both ends must lie on the axis (r == 0), so the solid is closed."""
    rings = []
    for r, z in profile:
        rings.append([(r * math.cos(2 * math.pi * k / segments),
                       r * math.sin(2 * math.pi * k / segments), z) for k in range(segments)])
    triangles = []
    for i in range(len(profile) - 1):
        lower, upper = rings[i], rings[i + 1]
        for k in range(segments):
            a, b = lower[k], lower[(k + 1) % segments]
            c, d = upper[k], upper[(k + 1) % segments]
            if profile[i][0] > 0:
                triangles.append((a, b, d))
            if profile[i + 1][0] > 0:
                triangles.append((a, d, c))
    return triangles


def normal(a, b, c):
    u = [b[i] - a[i] for i in range(3)]
    v = [c[i] - a[i] for i in range(3)]
    n = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
    length = math.sqrt(sum(x * x for x in n)) or 1.0
    return tuple(x / length for x in n)


def stl(name, triangles):
    header = name.encode('ascii')[:80].ljust(80, b' ')
    body = b''.join(struct.pack('<12fH', *normal(*t), *t[0], *t[1], *t[2], 0) for t in triangles)
    return header + struct.pack('<I', len(triangles)) + body


def column():
    r, h = 6.0, 24.0
    return lathe([(0, 0), (r, 0), (r, h), (0, h)], 48)


def rook():
    profile = [(0, 0), (11, 0), (11, 2.5), (9, 4), (7.5, 6), (6, 10), (5.5, 18), (6.5, 21),
               (8.5, 22), (8.5, 28), (6.5, 28), (6.5, 26), (0, 26)]
    return lathe(profile, 48)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), '..', 'resources')
    folder = os.path.join(root, 'Examples')
    os.makedirs(folder, exist_ok=True)
    for name, triangles in (('Cylindrical Column', column()), ('Rook', rook())):
        with open(os.path.join(folder, name + '.stl'), 'wb') as f:
            f.write(stl(name, triangles))


if __name__ == '__main__':
    main()
