#pragma once

// Small facet stores and a capture of standard output for the mesh library's tests.

#include "meshlib/StlFile.h"

#include <QByteArray>
#include <QMetaType>
#include <QTemporaryFile>

#include <array>
#include <cmath>
#include <cstdio>
#include <unistd.h>
#include <vector>

Q_DECLARE_METATYPE(stl_vertex)

namespace MeshlibTest {

using Triangle = std::array<stl_vertex, 3>;

// A store of the triangles as an in-memory mesh, with computed normals and extents.
inline stl_file makeStore(const std::vector<Triangle> &triangles)
{
    stl_file stl;
    stl.stats.type = in_memory;
    stl.stats.number_of_facets = uint32_t(triangles.size());
    stl.stats.original_number_of_facets = int(triangles.size());
    stl_allocate(&stl);
    for (size_t i = 0; i < triangles.size(); ++i) {
        for (int k = 0; k < 3; ++k)
            stl.facet_start[i].vertex[k] = triangles[i][size_t(k)];
        stl.facet_start[i].normal = stl_facet_normal(stl.facet_start[i]);
    }
    StlProcess::stl_get_size(&stl);
    return stl;
}

// A closed tetrahedron with outward corner order, shifted by offset.
inline std::vector<Triangle> tetrahedronFacets(const stl_vertex &offset = stl_vertex::Zero())
{
    const stl_vertex p0 = offset, p1 = offset + stl_vertex(1, 0, 0),
                     p2 = offset + stl_vertex(0, 1, 0), p3 = offset + stl_vertex(0, 0, 1);
    return {Triangle{p0, p2, p1}, Triangle{p0, p1, p3}, Triangle{p0, p3, p2}, Triangle{p1, p2, p3}};
}

// A strip of quads around a ring of radius 10, given a half turn before its ends join: a
// one-sided surface, on which no orientation fits every facet.
inline std::vector<Triangle> moebiusStrip(int segments)
{
    std::vector<Triangle> out;
    const auto at = [&](int s, float w) {
        const double u = 2.0 * M_PI * s / segments;
        const double r = 10 + w * std::cos(u / 2);
        return stl_vertex(float(r * std::cos(u)), float(r * std::sin(u)),
                          float(w * std::sin(u / 2)));
    };
    for (int s = 0; s < segments; ++s) {
        const stl_vertex a = at(s, -2), b = at(s, 2);
        // The last quad meets the first one's edge turned over.
        const stl_vertex c = s + 1 < segments ? at(s + 1, 2) : at(0, -2);
        const stl_vertex d = s + 1 < segments ? at(s + 1, -2) : at(0, 2);
        out.push_back(Triangle{a, d, c});
        out.push_back(Triangle{a, c, b});
    }
    return out;
}

inline Triangle reversed(const Triangle &t)
{
    return Triangle{t[1], t[0], t[2]};
}

// Everything the callable writes to standard output.
template<typename Callable>
QByteArray captureStdout(Callable &&callable)
{
    QTemporaryFile file;
    if (!file.open())
        return QByteArray("<no capture file>");
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    dup2(file.handle(), STDOUT_FILENO);
    callable();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    file.seek(0);
    return file.readAll();
}

} // namespace MeshlibTest
