#!/usr/bin/env python3
"""Writes the three meshes of the honeycomb base as binary STL files.

Usage: tools/gen_honeycomb_meshes.py [output folder]   (default: resources/Resources)

  three_cube.STL       three 10 x 10 x 5 socket blocks, each with a blind bore opening in
                       its bottom face (mouth radius 3.757, a 45 degree chamfer to 3.05 at
                       z 0.707, ceiling at z 4.0; circles of 200 sides), 1212 triangles each
  three_cube2.stl      three 9.9 mm cubes, the window cutters under the blocks
  Hexagonal_mesh.STL   a slab 1 unit high with hexagonal through-holes: cells 8 mm across
                       the flats, holes 6.4 mm across the flats (walls 1.6 mm), 27 columns
                       by 21 rows, covering at least 208 x 140 mm
  Hexagonal2_mesh.STL  the raft's pattern: the same lattice with its box centred on the
                       origin, z from -0.5 to 0.5, so that a scale by the raft's thickness
                       and a lift by half of it put it on the tray

Every mesh is closed and wound outward; the script checks both, and the triangle counts,
before it writes anything. Standard library only.
"""

import math
import os
import struct
import sys


# The vector helpers are the support pieces' own.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_support_meshes import as_float32, cross, dot, sub, unit_normal  # noqa: E402


class Mesh:
    def __init__(self):
        self.triangles = []
        self.points = {}

    def point(self, p):
        """One float32 point for every place, so that shared corners weld exactly."""
        key = tuple(round(v, 4) for v in p)
        if key not in self.points:
            self.points[key] = as_float32(p)
        return self.points[key]

    def tri(self, a, b, c, facing=None):
        a, b, c = self.point(a), self.point(b), self.point(c)
        if facing is not None and dot(cross(sub(b, a), sub(c, a)), facing) < 0:
            b, c = c, b
        self.triangles.append((a, b, c))

    def quad(self, a, b, c, d, facing=None):
        """a, b, c, d round the quad; counter-clockwise seen from outside unless facing
        says where outside is."""
        self.tri(a, b, c, facing)
        self.tri(a, c, d, facing)

    def add(self, other):
        for t in other.triangles:
            self.tri(*t)

    def check(self, triangles):
        assert len(self.triangles) == triangles, (len(self.triangles), triangles)
        edges = set()
        for t in self.triangles:
            assert len(set(t)) == 3, 'degenerate triangle'
            for i in range(3):
                edge = (t[i], t[(i + 1) % 3])
                assert edge not in edges, 'edge used twice in one direction'
                edges.add(edge)
        for a, b in edges:
            assert (b, a) in edges, 'open edge'
        volume = sum(dot(t[0], cross(t[1], t[2])) for t in self.triangles) / 6.0
        assert volume > 0, volume
        return volume

    def write(self, path):
        with open(path, 'wb') as f:
            f.write(b'Trel Dental honeycomb base mesh'.ljust(80, b' '))
            f.write(struct.pack('<I', len(self.triangles)))
            for a, b, c in self.triangles:
                f.write(struct.pack('<3f', *unit_normal(a, b, c)))
                for p in (a, b, c):
                    f.write(struct.pack('<3f', *p))
                f.write(struct.pack('<H', 0))


def box(lo, hi):
    mesh = Mesh()
    (x0, y0, z0), (x1, y1, z1) = lo, hi
    c = [(x, y, z) for z in (z0, z1) for y in (y0, y1) for x in (x0, x1)]
    centre = ((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2)
    for face in ((0, 1, 3, 2), (4, 5, 7, 6), (0, 1, 5, 4), (2, 3, 7, 6), (0, 2, 6, 4),
                 (1, 3, 7, 5)):
        pts = [c[k] for k in face]
        mid = tuple(sum(p[i] for p in pts) / 4 for i in range(3))
        mesh.quad(*pts, facing=sub(mid, centre))
    return mesh


SIDES = 200
MOUTH = 3.757
BORE = 3.05
CHAMFER_TOP = 0.707
CEILING = 4.0


def socket_block(cx, cy):
    """A 10 x 10 x 5 block from z 0 with its bore opening downward."""
    mesh = box((cx - 5, cy - 5, 0), (cx + 5, cy + 5, 5))
    # The bottom face is rebuilt round the mouth: drop the box's two bottom triangles.
    mesh.triangles = [t for t in mesh.triangles if not all(p[2] == 0 for p in t)]
    angles = [2 * math.pi * k / SIDES for k in range(SIDES)]

    def ring(radius, z):
        return [(cx + radius * math.cos(a), cy + radius * math.sin(a), z) for a in angles]

    mouth, chamfer, ceiling = ring(MOUTH, 0), ring(BORE, CHAMFER_TOP), ring(BORE, CEILING)
    down = (0, 0, -1)
    corners = [(cx + 5, cy + 5, 0), (cx - 5, cy + 5, 0), (cx - 5, cy - 5, 0), (cx + 5, cy - 5, 0)]
    quarter = SIDES // 4
    for k in range(SIDES):
        mesh.tri(corners[k // quarter], mouth[k], mouth[(k + 1) % SIDES], down)
    for q in range(4):
        mesh.tri(corners[q - 1], corners[q], mouth[q * quarter], down)
    for k in range(SIDES):
        j = (k + 1) % SIDES
        inward = (-math.cos(angles[k]), -math.sin(angles[k]), 0)
        mesh.quad(mouth[k], mouth[j], chamfer[j], chamfer[k], inward)
        mesh.quad(chamfer[k], chamfer[j], ceiling[j], ceiling[k], inward)
    for k in range(1, SIDES - 1):
        mesh.tri(ceiling[0], ceiling[k], ceiling[k + 1], down)
    return mesh


def three_cube():
    mesh = Mesh()
    for cx, cy in ((-25, 12), (0, -12), (25, 12)):
        block = socket_block(cx, cy)
        block.check(1212)
        mesh.add(block)
    mesh.check(3636)
    return mesh


def three_cube2():
    mesh = Mesh()
    for x0, y0 in ((-89.95, -9.95), (-64.95, -33.95), (-39.95, -9.95)):
        mesh.add(box((x0, y0, 0), (x0 + 9.9, y0 + 9.9, 9.9)))
    mesh.check(36)
    return mesh


PITCH = 8.0
HOLE = 6.4
COLUMNS = 27
ROWS = 21


def hexagonal_mesh(z0=0.0, centred=False):
    """The lattice from z0 to z0 + 1; centred puts its box's middle on the z axis."""
    mesh = Mesh()
    outer_r = PITCH / math.sqrt(3)
    inner_r = HOLE / math.sqrt(3)
    angles = [math.radians(30 + 60 * k) for k in range(6)]
    up, down = (0, 0, 1), (0, 0, -1)
    outer_edges = {}
    # The box runs from the first column's left flat to the last odd row's right flat, and
    # from the first row's bottom corner to the last row's top corner.
    dx = -((COLUMNS - 1) * PITCH + PITCH / 2) / 2 if centred else 0.0
    dy = -((ROWS - 1) * 1.5 * outer_r) / 2 if centred else 0.0
    z1 = z0 + 1
    for row in range(ROWS):
        for col in range(COLUMNS):
            cx = dx + col * PITCH + (PITCH / 2 if row % 2 else 0)
            cy = dy + row * 1.5 * outer_r
            o = [(cx + outer_r * math.cos(a), cy + outer_r * math.sin(a)) for a in angles]
            i = [(cx + inner_r * math.cos(a), cy + inner_r * math.sin(a)) for a in angles]
            for k in range(6):
                j = (k + 1) % 6
                for z, facing in ((z1, up), (z0, down)):
                    mesh.quad((*o[k], z), (*o[j], z), (*i[j], z), (*i[k], z), facing)
                into_hole = (cx - (i[k][0] + i[j][0]) / 2, cy - (i[k][1] + i[j][1]) / 2, 0)
                mesh.quad((*i[k], z0), (*i[j], z0), (*i[j], z1), (*i[k], z1), into_hole)
                a, b = mesh.point((*o[k], z0)), mesh.point((*o[j], z0))
                key = tuple(sorted((a[:2], b[:2])))
                outward = ((o[k][0] + o[j][0]) / 2 - cx, (o[k][1] + o[j][1]) / 2 - cy, 0)
                outer_edges.setdefault(key, []).append((o[k], o[j], outward))
    for uses in outer_edges.values():
        if len(uses) == 1:
            a, b, outward = uses[0]
            mesh.quad((*a, z0), (*b, z0), (*b, z1), (*a, z1), outward)
    xs = [p[0] for t in mesh.triangles for p in t]
    ys = [p[1] for t in mesh.triangles for p in t]
    zs = [p[2] for t in mesh.triangles for p in t]
    assert max(xs) - min(xs) >= 200 + PITCH and max(ys) - min(ys) >= 130 + PITCH
    assert min(zs) == z0 and max(zs) == z1
    if centred:
        assert abs(min(xs) + max(xs)) < 1e-3 and abs(min(ys) + max(ys)) < 1e-3
    mesh.check(len(mesh.triangles))
    return mesh


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), '..', 'resources', 'Resources')
    meshes = {
        'three_cube.STL': three_cube(),
        'three_cube2.stl': three_cube2(),
        'Hexagonal_mesh.STL': hexagonal_mesh(),
        'Hexagonal2_mesh.STL': hexagonal_mesh(-0.5, True),
    }
    for name, mesh in meshes.items():
        mesh.write(os.path.join(out, name))
        print(name, len(mesh.triangles), 'triangles')


if __name__ == '__main__':
    main()
