#pragma once

// The digest the whole-process benches print of a result mesh: equal digests, the same
// vertices, triangles, normals and half-edge partners.

#include "scene/TrelModelData.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace TrelBench {

inline int openHalfEdges(const TrelModelData &mesh)
{
    int n = 0;
    for (const HalfEdge &e : *mesh.getHalfEdgeArray())
        n += e.mirror < 0;
    return n;
}

constexpr uint64_t digestSeed = 1469598103934665603ull;

// Folds bytes into a digest, eight at a step.
inline uint64_t hashBytes(uint64_t h, const void *data, size_t bytes)
{
    const auto *p = static_cast<const unsigned char *>(data);
    size_t k = 0;
    for (; k + 8 <= bytes; k += 8) {
        uint64_t word;
        std::memcpy(&word, p + k, 8);
        h = (h ^ word) * 0x9e3779b97f4a7c15ull;
        h ^= h >> 29;
    }
    for (; k < bytes; ++k)
        h = (h ^ p[k]) * 1099511628211ull;
    return h;
}

// A hash of the result arrays: equal digests, the same mesh.
inline uint64_t digestOf(const TrelModelData &mesh)
{
    uint64_t h = digestSeed;
    const auto add = [&h](const void *data, size_t bytes) { h = hashBytes(h, data, bytes); };
    if (const auto *v = mesh.getVertexArray())
        add(v->constData(), size_t(v->size()) * sizeof(QVector3D));
    if (const auto *i = mesh.getIndexArray())
        add(i->constData(), size_t(i->size()) * sizeof(unsigned int));
    if (const auto *n = mesh.getNormalArray())
        add(n->constData(), size_t(n->size()) * sizeof(QVector3D));
    if (const auto *e = mesh.getHalfEdgeArray()) {
        int mirrors[1024]; // a small block, so that the digest adds nothing to the peak
        for (size_t k = 0; k < e->size(); k += 1024) {
            const size_t n = std::min<size_t>(1024, e->size() - k);
            for (size_t j = 0; j < n; ++j)
                mirrors[j] = int((*e)[k + j].mirror);
            add(mirrors, n * sizeof(int));
        }
    }
    return h;
}

inline void printDigest(const char *job, const TrelModelData &mesh)
{
    std::printf("%s: %lld vertices, %lld triangles, %d open half-edges, digest %016llx\n", job,
                (long long)mesh.getVertexArray()->size(),
                (long long)(mesh.getIndexArray()->size() / 3), openHalfEdges(mesh),
                (unsigned long long)digestOf(mesh));
}

} // namespace TrelBench
