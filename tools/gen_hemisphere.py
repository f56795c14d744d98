#!/usr/bin/env python3
"""Writes the support-edit dome: a closed half sphere of radius 0.25 around the origin
(z >= 0) as a binary STL of 122 triangles.

Usage: gen_hemisphere.py [output]  (default resources/Resources/SUPPORT_EDIT_HEMISPHEROID.stl)
"""
import math
import os
import struct
import sys

RADIUS = 0.25
# Rings from the pole down to the equator: (elevation in degrees, vertex count). The counts
# follow the ring's circumference; the triangle count is twice their sum (122).
RINGS = [(67.5, 8), (45.0, 14), (22.5, 18), (0.0, 21)]


def ring(elevation, count):
    e = math.radians(elevation)
    return [(RADIUS * math.cos(e) * math.cos(2 * math.pi * k / count),
             RADIUS * math.cos(e) * math.sin(2 * math.pi * k / count),
             RADIUS * math.sin(e), k / count) for k in range(count)]


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def normal(t):
    n = cross(sub(t[1], t[0]), sub(t[2], t[0]))
    length = math.sqrt(dot(n, n))
    return tuple(c / length for c in n)


def oriented(t, outward):
    """The triangle wound counter-clockwise seen from outward."""
    return t if dot(cross(sub(t[1], t[0]), sub(t[2], t[0])), outward) > 0 else (t[0], t[2], t[1])


def strip(upper, lower):
    """Triangles between two closed rings, walking both by angle."""
    tris = []
    i = j = 0
    nu, nl = len(upper), len(lower)
    while i < nu or j < nl:
        next_u = (i + 1) / nu
        next_l = (j + 1) / nl
        if j >= nl or (i < nu and next_u <= next_l):
            tris.append((upper[i % nu], upper[(i + 1) % nu], lower[j % nl]))
            i += 1
        else:
            tris.append((upper[i % nu], lower[(j + 1) % nl], lower[j % nl]))
            j += 1
    return tris


def dome():
    rings = [ring(e, n) for e, n in RINGS]
    pole = (0.0, 0.0, RADIUS)
    centre = (0.0, 0.0, 0.0)
    tris = []
    top = rings[0]
    for k in range(len(top)):
        tris.append((pole, top[k], top[(k + 1) % len(top)]))
    for upper, lower in zip(rings, rings[1:]):
        tris.extend(strip(upper, lower))
    result = []
    for t in tris:
        t = tuple(p[:3] for p in t)
        c = tuple(sum(p[i] for p in t) / 3 for i in range(3))
        result.append(oriented(t, c))
    equator = rings[-1]
    for k in range(len(equator)):
        t = (centre, equator[k][:3], equator[(k + 1) % len(equator)][:3])
        result.append(oriented(t, (0.0, 0.0, -1.0)))
    return result


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        here, '..', 'resources', 'Resources', 'SUPPORT_EDIT_HEMISPHEROID.stl')
    tris = dome()
    assert len(tris) == 122, len(tris)
    data = bytearray(b'Trel support-edit hemispheroid, radius 0.25'.ljust(80, b' '))
    data += struct.pack('<I', len(tris))
    for t in tris:
        data += struct.pack('<3f', *normal(t))
        for p in t:
            data += struct.pack('<3f', *p)
        data += b'\0\0'
    with open(out, 'wb') as f:
        f.write(data)


if __name__ == '__main__':
    main()
