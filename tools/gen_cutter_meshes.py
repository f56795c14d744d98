#!/usr/bin/env python3
"""Writes the cut and drill tools' unit meshes as ASCII STL: the three cutters (a 48-sided
cylinder, the unit cube and a hexagonal prism, each closed, wound outward and standing on
z = 0 with its axis along +z) and the 10 mm cut-plane square.

Usage: gen_cutter_meshes.py [folder]  (default resources/Resources)
"""
import math
import os
import sys


def clean(v):
    # Nine decimals keep the shared corners identical and turn 3e-17 into 0.
    return tuple(round(c, 9) + 0.0 for c in v)


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def unit(v):
    length = math.sqrt(sum(c * c for c in v))
    return tuple(c / length for c in v)


def prism(corners):
    """A prism over a convex outline (counter-clockwise seen from +z), z from 0 to 1, each
    cap a fan around its centre vertex."""
    n = len(corners)
    bottom = [clean((x, y, 0.0)) for x, y in corners]
    top = [clean((x, y, 1.0)) for x, y in corners]
    c0, c1 = (0.0, 0.0, 0.0), (0.0, 0.0, 1.0)
    facets = []
    for k in range(n):
        j = (k + 1) % n
        facets.append((c0, bottom[j], bottom[k]))
        facets.append((c1, top[k], top[j]))
        facets.append((bottom[k], bottom[j], top[j]))
        facets.append((bottom[k], top[j], top[k]))
    return facets


def polygon(count, radius):
    return [(radius * math.cos(2 * math.pi * k / count), radius * math.sin(2 * math.pi * k / count))
            for k in range(count)]


def cube():
    v = [clean((i & 1, (i >> 1) & 1, (i >> 2) & 1)) for i in range(8)]
    faces = [(0, 2, 1), (1, 2, 3), (4, 5, 6), (5, 7, 6), (0, 1, 4), (1, 5, 4),
             (2, 6, 3), (3, 6, 7), (0, 4, 2), (2, 4, 6), (1, 3, 5), (3, 7, 5)]
    return [tuple(v[i] for i in f) for f in faces]


def plane():
    # Both facets face down (0, 0, -1).
    return [((0.0, 10.0, 0.0), (10.0, 10.0, 0.0), (0.0, 0.0, 0.0)),
            ((0.0, 0.0, 0.0), (10.0, 10.0, 0.0), (10.0, 0.0, 0.0))]


def number(c):
    return "%.9g" % c


def stl(name, facets):
    lines = ["solid %s" % name]
    for t in facets:
        n = clean(unit(cross(sub(t[1], t[0]), sub(t[2], t[0]))))
        lines.append("  facet normal %s" % " ".join(number(c) for c in n))
        lines.append("    outer loop")
        for p in t:
            lines.append("      vertex %s" % " ".join(number(c) for c in p))
        lines.append("    endloop")
        lines.append("  endfacet")
    lines.append("endsolid %s" % name)
    return "\n".join(lines) + "\n"


MESHES = {
    "Cylinder.stl": ("Cylinder", lambda: prism(polygon(48, 0.5))),
    "1cmCube.STL": ("Cube", cube),
    "Hexahedron.stl": ("Hexahedron", lambda: prism(polygon(6, 0.5))),
    "qiefen_plane.STL": ("1", plane),
}


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "resources", "Resources")
    for file_name, (solid, build) in MESHES.items():
        with open(os.path.join(folder, file_name), "w", newline="\n") as out:
            out.write(stl(solid, build()))


if __name__ == "__main__":
    main()
