#include "meshlib/TrelMeshOpenings.h"

#include "scene/TrelModelData.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace {

QString tr(const char *text, int n = -1)
{
    return QCoreApplication::translate("TrelMeshOpenings", text, nullptr, n);
}

// Disjoint sets over dense numbers, with path halving: the census runs on meshes of
// millions of triangles.
struct DenseSets
{
    std::vector<unsigned> parent;

    explicit DenseSets(size_t n)
        : parent(n)
    {
        std::iota(parent.begin(), parent.end(), 0u);
    }
    unsigned find(unsigned x)
    {
        while (parent[x] != x) {
            parent[x] = parent[parent[x]];
            x = parent[x];
        }
        return x;
    }
    void unite(unsigned a, unsigned b) { parent[find(a)] = find(b); }
};

struct EdgeUse
{
    unsigned from = 0; // the first use's direction
    unsigned to = 0;
    int uses = 0;
    int sameWay = 0; // later uses running from -> to
};

// Rounded to hundredths first, so that a centre a hair below zero reads 0.00, not -0.00.
double hundredths(float v)
{
    return std::round(double(v) * 100.0) / 100.0 + 0.0;
}

QString point(const QVector3D &p)
{
    return QStringLiteral("(%1, %2, %3)")
        .arg(hundredths(p.x()), 0, 'f', 2)
        .arg(hundredths(p.y()), 0, 'f', 2)
        .arg(hundredths(p.z()), 0, 'f', 2);
}

} // namespace

TrelMeshOpenings trelFindOpenings(const TrelModelData &mesh)
{
    TrelMeshOpenings out;
    const QList<unsigned int> *indices = mesh.getIndexArray();
    const QList<QVector3D> *vertices = mesh.getVertexArray();
    if (!indices || !vertices)
        return out;
    const size_t vertexCount = size_t(vertices->size());
    std::vector<std::array<unsigned, 3>> triangles;
    triangles.reserve(size_t(indices->size() / 3));
    for (qsizetype k = 0; k + 2 < indices->size(); k += 3) {
        const std::array<unsigned, 3> t{(*indices)[k], (*indices)[k + 1], (*indices)[k + 2]};
        if (t[0] < vertexCount && t[1] < vertexCount && t[2] < vertexCount)
            triangles.push_back(t);
    }
    out.triangles = int(triangles.size());

    std::unordered_map<unsigned long long, EdgeUse> edges;
    edges.reserve(triangles.size() * 2);
    DenseSets parts(vertexCount);
    for (const auto &t : triangles) {
        for (int c = 0; c < 3; ++c) {
            const unsigned a = t[size_t(c)], b = t[size_t((c + 1) % 3)];
            if (a == b)
                continue; // a collapsed corner is no edge
            const unsigned long long key
                = (static_cast<unsigned long long>(std::min(a, b)) << 32) | std::max(a, b);
            EdgeUse &use = edges[key];
            if (use.uses == 0) {
                use.from = a;
                use.to = b;
            } else if (use.from == a) {
                ++use.sameWay;
            }
            ++use.uses;
        }
        parts.unite(t[0], t[1]);
        parts.unite(t[1], t[2]);
    }

    DenseSets holes(vertexCount);
    std::vector<char> defectivePart(vertexCount, 0);
    std::vector<std::pair<unsigned, unsigned>> openEdges;
    for (const auto &entry : edges) {
        const EdgeUse &use = entry.second;
        if (use.uses == 1) {
            openEdges.emplace_back(use.from, use.to);
            holes.unite(use.from, use.to);
        } else if (use.uses == 2 && use.sameWay > 0) {
            ++out.misorientedEdges;
        } else if (use.uses >= 3) {
            ++out.nonManifoldEdges;
        } else {
            continue;
        }
        defectivePart[parts.find(use.from)] = 1;
    }
    out.openEdges = int(openEdges.size());

    std::vector<char> used(vertexCount, 0);
    for (const auto &t : triangles)
        for (unsigned v : t)
            used[v] = 1;
    for (unsigned v = 0; v < vertexCount; ++v) {
        if (used[v] && parts.find(v) == v) {
            ++out.parts;
            out.partsWithDefects += defectivePart[v];
        }
    }

    // A hole's corners, each once, summed per hole.
    struct Hole
    {
        QVector3D sum;
        int corners = 0;
        int edges = 0;
    };
    std::unordered_map<unsigned, Hole> byRoot;
    std::vector<char> counted(vertexCount, 0);
    for (const auto &e : openEdges) {
        Hole &hole = byRoot[holes.find(e.first)];
        ++hole.edges;
        for (unsigned v : {e.first, e.second}) {
            if (!counted[v]) {
                counted[v] = 1;
                hole.sum += (*vertices)[qsizetype(v)];
                ++hole.corners;
            }
        }
    }
    std::vector<Hole> list;
    list.reserve(byRoot.size());
    for (const auto &entry : byRoot)
        list.push_back(entry.second);
    std::stable_sort(list.begin(), list.end(), [](const Hole &a, const Hole &b) {
        if (a.edges != b.edges)
            return a.edges > b.edges;
        // Equal lengths in a fixed order, whatever the hash table's.
        const QVector3D ca = a.sum / float(a.corners), cb = b.sum / float(b.corners);
        return std::make_tuple(ca.x(), ca.y(), ca.z()) < std::make_tuple(cb.x(), cb.y(), cb.z());
    });
    out.holes = int(list.size());
    for (const Hole &hole : list) {
        out.holeCentres << hole.sum / float(hole.corners);
        out.holeEdges << hole.edges;
    }
    return out;
}

QString TrelMeshOpenings::describe() const
{
    QStringList parts_;
    if (openEdges > 0) {
        QString text = tr("%n hole(s)", holes) + QStringLiteral(" (")
                       + tr("%n open edge(s)", openEdges) + QStringLiteral(")");
        if (!holeCentres.isEmpty())
            text += (holes > 1 ? tr(", the largest at ") : tr(" at ")) + point(holeCentres.first());
        parts_ << text;
    }
    if (nonManifoldEdges > 0)
        parts_ << tr("%n non-manifold edge(s)", nonManifoldEdges);
    if (misorientedEdges > 0)
        parts_ << tr("%n wrongly oriented edge(s)", misorientedEdges);
    if (parts_.isEmpty())
        return QString();
    return parts_.join(QStringLiteral("; ")) + QStringLiteral("; ")
           + tr("in %1 of %2 part(s)").arg(partsWithDefects).arg(parts);
}
