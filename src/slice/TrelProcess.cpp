/*
 * Walks a mesh from face to face along a cutting plane and collects the crossing points as
 * outlines. A walk starts at an unvisited half-edge that rises through the plane, looks for a
 * falling one by the next indices, records its crossing and steps to the neighbour by the mirror
 * index. Visited flags keep a crossing from being recorded twice; a last pass looks for edges
 * lying in the plane.
 */
#include "slice/TrelProcess.h"

#include <cmath>

bool TrelProcess::CrossZ(const tagPoint3D &a, const tagPoint3D &b, float z, tagPoint3D &result)
{
    // Divides by the height difference, so a.z and b.z must differ; GetOutLine calls this only for
    // segments that rises or falls accepted. From z 0 to 4 at height 1, t is 0.25.
    const float t = (z - a.z) / (b.z - a.z);
    result.x = a.x + (b.x - a.x) * t;
    result.y = -(a.y + (b.y - a.y) * t);
    result.z = z;
    return true;
}

bool TrelProcess::GetOutLine(std::vector<HalfEdge> &H, std::vector<tagPoint3D> &V, float z)
{
    const long long count = static_cast<long long>(H.size());
    // The shared record's next is unsigned: an index past the list stands for "none".
    auto nextOf = [&](long long h) -> long long {
        const long long n = static_cast<long long>(H[size_t(h)].next);
        return n < count ? n : -1;
    };
    auto vertexOf = [&](long long h, tagPoint3D &p) {
        const size_t v = H[size_t(h)].vertex;
        if (v >= V.size())
            return false;
        p = V[v];
        return true;
    };
    // The segment of h runs from its own vertex to the vertex two half-edges on.
    auto segment = [&](long long h, tagPoint3D &a, tagPoint3D &b) {
        const long long n1 = nextOf(h);
        const long long n2 = n1 < 0 ? -1 : nextOf(n1);
        return n2 >= 0 && vertexOf(h, a) && vertexOf(n2, b);
    };
    auto rises = [&](long long h) {
        tagPoint3D a, b;
        return segment(h, a, b) && a.z < z && z < b.z;
    };
    // A corner exactly at z counts as above here, while rises wants both ends off the plane: at z
    // = 1 a segment from 1 to 0 falls, but one from 0 to 1 does not rise.
    auto falls = [&](long long h) {
        tagPoint3D a, b;
        return segment(h, a, b) && a.z >= z && b.z < z;
    };
    auto crossing = [&](long long h) {
        tagPoint3D a, b, p;
        segment(h, a, b);
        CrossZ(a, b, z, p);
        return p;
    };

    // Lists just the half-edges flagged by this call, so clearing costs the length of the walks,
    // not a pass over the mesh.
    std::vector<long long> remembered;
    auto visit = [&](long long h) {
        H[size_t(h)].visited = true;
        remembered.push_back(h);
    };
    auto clearVisits = [&] {
        for (long long h : remembered)
            H[size_t(h)].visited = false;
    };

    QList<tagPoint3D> current;
    long long scan = 0;
    while (true) {
        long long start = -1;
        for (long long h = scan; h < count && start < 0; ++h)
            if (!H[size_t(h)].visited && rises(h))
                start = h;
        if (start < 0)
            break;
        // Half-edges before start were rejected or visited, and flags stay set until the end, so
        // the next search need not go back.
        scan = start;
        current.clear();
        current.append(crossing(start));
        visit(start);
        long long c = start;
        // Every step visits a half-edge or passes a face, so the list's length bounds it.
        for (long long steps = 0; steps <= 2 * count; ++steps) {
            const long long n = nextOf(c);
            if (n < 0)
                break;
            long long found = -1;
            if (falls(n)) {
                found = n;
            } else {
                const long long nn = nextOf(n);
                if (nn < 0)
                    break;
                if (falls(nn)) {
                    found = nn;
                } else {
                    c = nn;
                    continue;
                }
            }
            if (!H[size_t(found)].visited) {
                const tagPoint3D p = crossing(found);
                const tagPoint3D &last = current.last();
                const float d
                    = std::sqrt((p.x - last.x) * (p.x - last.x) + (p.y - last.y) * (p.y - last.y)
                                + (p.z - last.z) * (p.z - last.z));
                if (!(d < 1e-5f))
                    current.append(p);
                visit(found);
            }
            const long long o = H[size_t(found)].mirror;
            if (o < 0 || o >= count || o == start)
                break;
            visit(o);
            c = o;
        }
        m_outlines.append(current);
    }

    const float eps = 1.1920928955078125e-07f;
    for (long long h = 0; h < count; ++h) {
        if (H[size_t(h)].visited)
            continue;
        const long long n1 = nextOf(h);
        const long long n2 = n1 < 0 ? -1 : nextOf(n1);
        tagPoint3D a, b, c;
        if (n2 < 0 || !vertexOf(h, a) || !vertexOf(n1, b) || !vertexOf(n2, c))
            continue;
        // The third corner must be off the plane, so a face lying wholly in it does not discard
        // the outlines.
        if (std::abs(a.z - z) <= eps && std::abs(b.z - z) <= eps && std::abs(c.z - z) > eps) {
            current.clear();
            m_outlines.clear();
            clearVisits();
            return false;
        }
    }
    clearVisits();
    return true;
}
