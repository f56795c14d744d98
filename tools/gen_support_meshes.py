#!/usr/bin/env python3
"""Writes the six built-in support-piece meshes as binary STL files.

Usage: tools/gen_support_meshes.py [output folder]   (default: resources/Resources)

Every mesh is closed and wound outward; the script checks both, and the triangle and
vertex counts, before it writes anything. Standard library only.
"""

import math
import os
import struct
import sys

OCTAGON_AZIMUTHS = [math.radians(22.5 + 45.0 * k) for k in range(8)]


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def unit_normal(a, b, c):
    n = cross(sub(b, a), sub(c, a))
    length = math.sqrt(dot(n, n))
    return (n[0] / length, n[1] / length, n[2] / length) if length > 0 else (0.0, 0.0, 0.0)


def as_float32(p):
    return tuple(struct.unpack('<f', struct.pack('<f', v))[0] for v in p)


class Mesh:
    def __init__(self):
        self.triangles = []

    def tri(self, a, b, c):
        self.triangles.append((as_float32(a), as_float32(b), as_float32(c)))

    def quad(self, a, b, c, d):
        """Counter-clockwise a, b, c, d seen from outside."""
        self.tri(a, b, c)
        self.tri(a, c, d)

    def check(self, triangles, vertices):
        assert len(self.triangles) == triangles, (len(self.triangles), triangles)
        distinct = {p for t in self.triangles for p in t}
        assert len(distinct) == vertices, (len(distinct), vertices)
        edges = {}
        for t in self.triangles:
            for i in range(3):
                edge = (t[i], t[(i + 1) % 3])
                assert edge not in edges, 'edge used twice in one direction'
                edges[edge] = True
        for a, b in edges:
            assert (b, a) in edges, 'open edge'
        # Outward winding: the signed volume is positive.
        volume = sum(dot(t[0], cross(t[1], t[2])) for t in self.triangles) / 6.0
        assert volume > 0, volume

    def write(self, path):
        with open(path, 'wb') as f:
            header = b'Trel Dental support piece mesh'
            f.write(header.ljust(80, b' '))
            f.write(struct.pack('<I', len(self.triangles)))
            for a, b, c in self.triangles:
                f.write(struct.pack('<3f', *unit_normal(a, b, c)))
                for p in (a, b, c):
                    f.write(struct.pack('<3f', *p))
                f.write(struct.pack('<H', 0))


def prism(bottom, top, zb, zt, cap_triangles):
    """A prism or frustum between two polygons of the same corner count (counter-clockwise
    seen from +z); cap_triangles lists corner index triples of one cap, counter-clockwise."""
    mesh = Mesh()
    n = len(bottom)
    lo = [(x, y, zb) for x, y in bottom]
    hi = [(x, y, zt) for x, y in top]
    for i in range(n):
        j = (i + 1) % n
        mesh.quad(lo[i], lo[j], hi[j], hi[i])
    for a, b, c in cap_triangles:
        mesh.tri(hi[a], hi[b], hi[c])
        mesh.tri(lo[a], lo[c], lo[b])
    return mesh


def plus_outline(length, width):
    """Two crossed bars, each `length` long and `width` wide, counter-clockwise."""
    l, w = length / 2.0, width / 2.0
    return [(l, w), (w, w), (w, l), (-w, l), (-w, w), (-l, w),
            (-l, -w), (-w, -w), (-w, -l), (w, -l), (w, -w), (l, -w)]


# Centre square (corners 1, 4, 7, 10) and the four arms, no extra vertices.
PLUS_CAP = [(1, 4, 7), (1, 7, 10),
            (0, 1, 10), (0, 10, 11),
            (3, 4, 1), (3, 1, 2),
            (6, 7, 4), (6, 4, 5),
            (9, 10, 7), (9, 7, 8)]

OCTAGON_CAP = [(0, k, k + 1) for k in range(1, 7)]


def octagon_outline(across_flats):
    r = across_flats / 2.0 / math.cos(math.radians(22.5))
    return [(r * math.cos(a), r * math.sin(a)) for a in OCTAGON_AZIMUTHS]


def ring_sphere(rings, rings_xyz, north, south):
    """Closed sphere from rings (top down) of equal point counts and two poles."""
    mesh = Mesh()
    n = len(rings_xyz[0])
    for m in range(n):
        mesh.tri(north, rings_xyz[0][m], rings_xyz[0][(m + 1) % n])
    for i in range(rings - 1):
        a, b = rings_xyz[i], rings_xyz[i + 1]
        for m in range(n):
            k = (m + 1) % n
            mesh.tri(b[m], b[k], a[m])
            mesh.tri(b[k], a[k], a[m])
    last = rings_xyz[-1]
    for m in range(n):
        mesh.tri(south, last[(m + 1) % n], last[m])
    return mesh


def joint():
    # 8 segments, 8 stacks; the rings circumscribe the unit sphere's octagons. Lies at
    # z 1 .. 3, as the resource does; reading centres it.
    rings = []
    for i in range(1, 8):
        phi = math.radians(22.5 * i)
        r = math.sin(phi) / math.cos(math.radians(22.5))
        rings.append([(r * math.cos(a), r * math.sin(a), 2.0 + math.cos(phi))
                      for a in OCTAGON_AZIMUTHS])
    mesh = ring_sphere(7, rings, (0.0, 0.0, 3.0), (0.0, 0.0, 1.0))
    mesh.check(112, 58)
    return mesh


def touch():
    # Irregular: 4 rings of 13 points, each ring turned by half a step against the one
    # above and given its own radius, so the tessellation follows no grid. Radii stay in
    # 1.05 .. 1.10 and the poles set the z extent to +-1.05.
    count = 13
    radii = [1.078, 1.072, 1.076, 1.074]
    polar = [36.0, 73.0, 107.0, 144.0]
    rings = []
    for i in range(4):
        phi = math.radians(polar[i])
        turn = (i % 2) * 0.5
        ring = []
        for m in range(count):
            theta = 2.0 * math.pi * (m + turn) / count
            r = radii[i] + 0.004 * math.sin(3.0 * m + i)
            ring.append((r * math.sin(phi) * math.cos(theta), r * math.sin(phi) * math.sin(theta),
                         r * math.cos(phi)))
        rings.append(ring)
    mesh = ring_sphere(4, rings, (0.0, 0.0, 1.05), (0.0, 0.0, -1.05))
    # Centre the x and y extent so that reading leaves the radii as they are.
    points = {p for t in mesh.triangles for p in t}
    cx = (max(p[0] for p in points) + min(p[0] for p in points)) / 2.0
    cy = (max(p[1] for p in points) + min(p[1] for p in points)) / 2.0
    mesh.triangles = [tuple(as_float32((p[0] - cx, p[1] - cy, p[2])) for p in t)
                      for t in mesh.triangles]
    for p in {p for t in mesh.triangles for p in t}:
        d = math.sqrt(dot(p, p))
        assert 1.05 - 1e-4 <= d <= 1.10 + 1e-4, d
    mesh.check(104, 54)
    return mesh


def body():
    outline = plus_outline(1.0, 1.0 / 3.0)
    mesh = prism(outline, outline, -0.5, 0.5, PLUS_CAP)
    mesh.check(44, 24)
    return mesh


def body_octagon():
    outline = octagon_outline(1.0)
    mesh = prism(outline, outline, 0.0, 1.0, OCTAGON_CAP)
    mesh.check(28, 16)
    return mesh


def foot():
    mesh = prism(plus_outline(3.0, 1.0), plus_outline(1.0, 1.0 / 3.0), -0.5, 0.5, PLUS_CAP)
    mesh.check(44, 24)
    return mesh


def foot_octagon():
    mesh = prism(octagon_outline(2.0), octagon_outline(1.0), 0.0, 1.0, OCTAGON_CAP)
    mesh.check(28, 16)
    return mesh


MESHES = {
    'SUPPORT_Touch.stl': touch,
    'SUPPORT_Joint.stl': joint,
    'SUPPORT_Body.STL': body,
    'SUPPORT_Body_Octagon.STL': body_octagon,
    'SUPPORT_Foot.STL': foot,
    'SUPPORT_Foot_Octagon.STL': foot_octagon,
}


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, 'resources', 'Resources')
    os.makedirs(out, exist_ok=True)
    for name, make in MESHES.items():
        mesh = make()
        mesh.write(os.path.join(out, name))
        print('%s: %d triangles' % (name, len(mesh.triangles)))


if __name__ == '__main__':
    main()
