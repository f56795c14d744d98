#include "support/TrelSupportBaseBuilder.h"

#include "meshlib/TrelMeshConversion.h"
#include "meshlib/TrelMeshOperations.h"
#include "meshlib/TrelTessellator.h"
#include "modelio/TrelModelLoader.h"
#include "support/TrelSupportLog.h"

#include "scene/TrelModelData.h"
#include "support/TrelSupportData.h"

#include <GL/glu.h>
#include <QDebug>
#include <QMatrix4x4>
#include <QVector2D>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using Triangles = std::vector<std::array<unsigned int, 3>>;

// The tessellator's primitives as triangles in their own winding.
void appendTriangles(const TrelTessellator &tess, Triangles &out)
{
    for (const TrelTessellator::PrimitiveSet &set : tess.primitiveSets) {
        if (!set.indices)
            continue;
        const QList<uint32_t> &s = *set.indices;
        const qsizetype n = s.size();
        switch (set.mode) {
        case GL_TRIANGLES:
            for (qsizetype k = 0; k + 2 < n; k += 3)
                out.push_back({s[k], s[k + 1], s[k + 2]});
            break;
        case GL_TRIANGLE_STRIP:
            for (qsizetype k = 2; k < n; ++k) {
                if (k % 2 == 0)
                    out.push_back({s[k - 2], s[k - 1], s[k]});
                else
                    out.push_back({s[k - 2], s[k], s[k - 1]});
            }
            break;
        case GL_TRIANGLE_FAN:
            for (qsizetype k = 2; k < n; ++k)
                out.push_back({s[0], s[k - 1], s[k]});
            break;
        default:
            break;
        }
    }
}

// Two rings of equal length joined point by point: (X_j, Y_j, X_j+1), (Y_j, Y_j+1, X_j+1).
void band(const std::vector<unsigned int> &x, const std::vector<unsigned int> &y, Triangles &out)
{
    const std::size_t n = std::min(x.size(), y.size());
    for (std::size_t j = 0; j < n; ++j) {
        const std::size_t k = (j + 1) % n;
        out.push_back({x[j], y[j], x[k]});
        out.push_back({y[j], y[k], x[k]});
    }
}

std::vector<unsigned int> shifted(const std::vector<unsigned int> &ring, unsigned int by)
{
    std::vector<unsigned int> out(ring);
    for (unsigned int &i : out)
        i += by;
    return out;
}

// For each vertex, the triangles or the vertices listed under it, in the order they were
// added: compressed rows, so that a raft of many thousand feet needs no node per entry.
struct Rows
{
    std::vector<unsigned int> start; // row v is entries[start[v] .. start[v + 1])
    std::vector<unsigned int> entries;

    template<typename ForEach>
    static Rows build(std::size_t rowCount, ForEach forEach)
    {
        Rows rows;
        rows.start.assign(rowCount + 1, 0);
        forEach([&rows](unsigned int row, unsigned int) { ++rows.start[row + 1]; });
        for (std::size_t v = 0; v < rowCount; ++v)
            rows.start[v + 1] += rows.start[v];
        rows.entries.resize(rows.start[rowCount]);
        std::vector<unsigned int> fill(rows.start.begin(), rows.start.end() - 1);
        forEach([&](unsigned int row, unsigned int entry) { rows.entries[fill[row]++] = entry; });
        return rows;
    }
    const unsigned int *begin(unsigned int v) const { return entries.data() + start[v]; }
    const unsigned int *end(unsigned int v) const { return entries.data() + start[v + 1]; }
};

std::size_t rowCountOf(const Triangles &face)
{
    unsigned int top = 0;
    for (const auto &t : face)
        top = std::max({top, t[0], t[1], t[2]});
    return face.empty() ? 0 : std::size_t(top) + 1;
}

// The rims of a face: closed walks over the edges that no other triangle of the face
// shares, each run against its triangles' winding. Taking them from the triangles and not
// from the contours keeps the slab closed where the tessellator split a contour edge (at a
// point where contours touch or cross) or put a merged point in place of a corner.
// Edges are visited in (from, to) order, walks start at the lowest free point and take the
// last edge listed there, so the loops and their first points do not depend on storage.
std::vector<std::vector<unsigned int>> rims(const Triangles &face)
{
    const std::size_t n = rowCountOf(face);
    Rows out = Rows::build(n, [&face](auto add) {
        for (const auto &t : face)
            for (int k = 0; k < 3; ++k)
                add(t[k], t[(k + 1) % 3]);
    });
    for (unsigned int v = 0; v < n; ++v)
        std::sort(out.entries.begin() + out.start[v], out.entries.begin() + out.start[v + 1]);
    const auto count = [&out](unsigned int a, unsigned int b) {
        const auto range = std::equal_range(out.begin(a), out.end(a), b);
        return int(range.second - range.first);
    };
    std::vector<std::vector<unsigned int>> onward(n);
    for (unsigned int a = 0; a < n; ++a) {
        for (const unsigned int *e = out.begin(a); e != out.end(a);) {
            const unsigned int b = *e;
            const unsigned int *runEnd = std::upper_bound(e, out.end(a), b);
            const int excess = int(runEnd - e) - count(b, a);
            for (int k = 0; k < excess; ++k)
                onward[b].push_back(a);
            e = runEnd;
        }
    }
    std::vector<std::vector<unsigned int>> loops;
    for (unsigned int start = 0; start < n; ++start) {
        std::vector<unsigned int> &ends = onward[start];
        while (!ends.empty()) {
            std::vector<unsigned int> loop{start};
            unsigned int at = start;
            for (;;) {
                std::vector<unsigned int> &next = onward[at];
                if (next.empty())
                    break; // cannot happen on a face whose rim is a cycle
                at = next.back();
                next.pop_back();
                if (at == start)
                    break;
                loop.push_back(at);
            }
            if (loop.size() >= 3)
                loops.push_back(std::move(loop));
        }
    }
    return loops;
}

// Gives each fan of triangles round a point its own copy of the point, where the face
// only touches itself there (contours meeting at a corner): every rim then passes a
// point once, and the walls over it stay edges of two triangles.
void splitPinches(Triangles &face, QList<QVector3D> &points)
{
    const std::size_t n = rowCountOf(face);
    const Rows around = Rows::build(n, [&face](auto add) {
        for (std::size_t t = 0; t < face.size(); ++t)
            for (unsigned int v : face[t])
                add(v, unsigned(t));
    });
    // Scratch of one fan at a time; fans hold a handful of triangles.
    std::vector<std::size_t> group;
    std::vector<std::pair<unsigned int, std::size_t>> byNeighbour;
    std::vector<std::pair<std::size_t, unsigned int>> copyOf;
    for (unsigned int v = 0; v < n; ++v) {
        const unsigned int *fan = around.begin(v);
        const std::size_t fanSize = std::size_t(around.end(v) - fan);
        if (fanSize < 2)
            continue;
        // Triangles round v joined through an edge from v; a fan per group.
        group.resize(fanSize);
        for (std::size_t i = 0; i < fanSize; ++i)
            group[i] = i;
        const auto root = [&](std::size_t i) {
            while (group[i] != i)
                i = group[i] = group[group[i]];
            return i;
        };
        byNeighbour.clear();
        for (std::size_t i = 0; i < fanSize; ++i) {
            for (unsigned int w : face[fan[i]]) {
                if (w == v)
                    continue;
                const auto seen = std::find_if(byNeighbour.begin(), byNeighbour.end(),
                                               [w](const auto &e) { return e.first == w; });
                if (seen == byNeighbour.end())
                    byNeighbour.emplace_back(w, i);
                else
                    group[root(i)] = root(seen->second);
            }
        }
        copyOf.clear();
        const std::size_t first = root(0);
        for (std::size_t i = 0; i < fanSize; ++i) {
            const std::size_t g = root(i);
            if (g == first)
                continue;
            auto it = std::find_if(copyOf.begin(), copyOf.end(),
                                   [g](const auto &e) { return e.first == g; });
            if (it == copyOf.end()) {
                copyOf.emplace_back(g, unsigned(points.size()));
                it = copyOf.end() - 1;
                const QVector3D p = points.at(v);
                points.append(p);
            }
            for (unsigned int &corner : face[fan[i]]) {
                if (corner == v)
                    corner = it->second;
            }
        }
    }
}

double signedArea(const QList<QVector3D> &points, const std::vector<unsigned int> &loop)
{
    double a = 0.0;
    for (std::size_t j = 0; j < loop.size(); ++j) {
        const QVector3D &p = points.at(loop[j]);
        const QVector3D &q = points.at(loop[(j + 1) % loop.size()]);
        a += double(p.x()) * double(q.y()) - double(q.x()) * double(p.y());
    }
    return 0.5 * a;
}

// The tessellated loops as the slab's bottom: every triangle turned to face down, those
// with a repeated corner dropped, and each pinch given its own point.
Triangles bottomFace(TrelTessellator &tess, const QSharedPointer<QList<QVector3D>> &points,
                     const QList<QSharedPointer<QList<uint32_t>>> &loops)
{
    tess.retessellatePolygons(points, loops);
    Triangles tessellated;
    appendTriangles(tess, tessellated);
    Triangles triangles;
    triangles.reserve(tessellated.size() * 2 + std::size_t(points->size()) * 6);
    for (const auto &tri : tessellated) {
        if (tri[0] == tri[1] || tri[1] == tri[2] || tri[2] == tri[0])
            continue;
        triangles.push_back({tri[0], tri[2], tri[1]});
    }
    if (!triangles.empty())
        splitPinches(triangles, *points);
    return triangles;
}

double signedVolume(const QList<QVector3D> &points, const Triangles &triangles)
{
    double volume = 0.0;
    for (const auto &t : triangles) {
        const QVector3D &a = points.at(t[0]), &b = points.at(t[1]), &c = points.at(t[2]);
        volume += double(QVector3D::dotProduct(a, QVector3D::crossProduct(b, c)));
    }
    return volume / 6.0;
}

} // namespace

TrelSupportBaseBuilder::TrelSupportBaseBuilder() = default;

TrelSupportBaseBuilder::~TrelSupportBaseBuilder() = default;

void TrelSupportBaseBuilder::setSupportData(QSharedPointer<TrelSupportData> data)
{
    m_supportData = std::move(data);
}

bool TrelSupportBaseBuilder::hasUsableSize() const
{
    // A slab without thickness would weld its top onto its bottom.
    return std::isfinite(m_radius) && m_radius > 0.0f && std::isfinite(m_thickness)
           && m_thickness > 0.0f;
}

QSharedPointer<TrelSupportData>
TrelSupportBaseBuilder::FormSupportData(TrelSupportParam::SupportShape)
{
    if (!m_supportData)
        return m_supportData;
    const Outline outline = buildSubface(m_baseType);
    if (outline.isEmpty())
        return m_supportData;
    auto vertices = QSharedPointer<QList<QVector3D>>::create();
    auto indices = QSharedPointer<QList<unsigned int>>::create();
    buildRaftFace(outline, m_baseType, vertices, indices);
    TrelSupportData::finishMesh(*m_supportData, vertices, indices, false);
    return m_supportData;
}

void TrelSupportBaseBuilder::buildRaftFace(const Outline &outline,
                                           TrelSupportParam::BaseStyle style,
                                           QSharedPointer<QList<QVector3D>> &vertices,
                                           QSharedPointer<QList<unsigned int>> &indices) const
{
    if (!vertices)
        vertices = QSharedPointer<QList<QVector3D>>::create();
    if (!indices)
        indices = QSharedPointer<QList<unsigned int>>::create();
    const float t = m_thickness;
    const bool skirt
        = style == TrelSupportParam::BASE_TRIANGULAR || style == TrelSupportParam::BASE_FULL;
    const bool walls = skirt || style == TrelSupportParam::BASE_LINEAR;

    TrelTessellator tess;
    tess.windingRule = GLU_TESS_WINDING_ODD;
    for (const QList<QList<QVector3D>> &part : outline) {
        auto points = QSharedPointer<QList<QVector3D>>::create();
        QList<QSharedPointer<QList<uint32_t>>> loops;
        for (const QList<QVector3D> &contour : part) {
            if (contour.size() < 3)
                continue;
            auto loop = QSharedPointer<QList<uint32_t>>::create();
            for (const QVector3D &p : contour) {
                loop->append(uint32_t(points->size()));
                points->append(QVector3D(p.x(), p.y(), 0.0f));
            }
            loops.append(loop);
        }
        if (loops.isEmpty())
            continue;

        Triangles triangles = bottomFace(tess, points, loops);
        const std::size_t bottomCount = triangles.size();
        if (bottomCount == 0)
            continue;
        const std::vector<std::vector<unsigned int>> edges = rims(triangles);

        // Top copies of every bottom point, including those the tessellator added where
        // contours touch, so each top copy pairs with its bottom point.
        const unsigned int h = unsigned(points->size());
        for (unsigned int j = 0; j < h; ++j) {
            const QVector3D p = points->at(j);
            points->append(QVector3D(p.x(), p.y(), t));
        }
        for (std::size_t k = 0; k < bottomCount; ++k) {
            const auto tri = triangles[k];
            triangles.push_back({tri[0] + h, tri[2] + h, tri[1] + h});
        }

        // The skirt replaces the wall of the outer rim, the one enclosing the most area.
        std::size_t outer = edges.size();
        if (skirt) {
            double largest = 0.0;
            for (std::size_t c = 0; c < edges.size(); ++c) {
                const double area = signedArea(*points, edges[c]);
                if (area > largest) {
                    largest = area;
                    outer = c;
                }
            }
        }
        if (walls) {
            for (std::size_t c = 0; c < edges.size(); ++c) {
                if (c != outer)
                    band(shifted(edges[c], h), edges[c], triangles);
            }
        }
        if (outer < edges.size()) {
            const std::vector<unsigned int> &rim = edges[outer];
            float minX = std::numeric_limits<float>::max(), minY = minX;
            float maxX = -std::numeric_limits<float>::max(), maxY = maxX;
            for (unsigned int j : rim) {
                const QVector3D &p = points->at(j);
                minX = std::min(minX, p.x());
                maxX = std::max(maxX, p.x());
                minY = std::min(minY, p.y());
                maxY = std::max(maxY, p.y());
            }
            const float cx = (minX + maxX) * 0.5f, cy = (minY + maxY) * 0.5f;
            const float w = maxX - minX, ht = maxY - minY;
            // The box grows by d in each direction, d / 2 on each side.
            const auto ring = [&](double d) {
                const float fx = w > 0.0f ? float((double(w) + d) / double(w)) : 1.0f;
                const float fy = ht > 0.0f ? float((double(ht) + d) / double(ht)) : 1.0f;
                std::vector<unsigned int> out;
                out.reserve(rim.size());
                for (unsigned int j : rim) {
                    const QVector3D p = points->at(j);
                    out.push_back(unsigned(points->size()));
                    points->append(QVector3D(cx + (p.x() - cx) * fx, cy + (p.y() - cy) * fy, t));
                }
                return out;
            };
            const std::vector<unsigned int> ringA = ring(2.5 * double(t));
            band(ringA, rim, triangles); // the slope
            const std::vector<unsigned int> ringB = ring(1.4 * double(t));
            band(ringB, ringA, triangles);
            band(shifted(rim, h), ringB, triangles);
        }

        const unsigned int offset = unsigned(vertices->size());
        indices->reserve(indices->size() + qsizetype(triangles.size()) * 3);
        for (const auto &tri : triangles)
            *indices << tri[0] + offset << tri[1] + offset << tri[2] + offset;
        vertices->append(*points);
    }
}

void TrelSupportBaseBuilder::getCounterGeometry(QSharedPointer<QList<QVector3D>> &vertices,
                                                QSharedPointer<QList<unsigned int>> &indices)
{
    qCDebug(lcTrelSupport) << "WWWWWWWWWWWWWW" << m_points;
    // Every failure leaves both lists empty: the caller cannot mistake the plain slab, or
    // half of it, for the patterned one.
    vertices = QSharedPointer<QList<QVector3D>>::create();
    indices = QSharedPointer<QList<unsigned int>>::create();
    const auto fail = [&](const QString &why) {
        qWarning().noquote() << "getCounterGeometry:" << why;
        vertices = QSharedPointer<QList<QVector3D>>::create();
        indices = QSharedPointer<QList<unsigned int>>::create();
    };
    const float t = m_thickness;
    if (!std::isfinite(t) || t <= 0.0f) {
        fail(QStringLiteral("the thickness is not positive"));
        return;
    }

    // The slab over the points as one closed contour.
    auto loop = QSharedPointer<QList<uint32_t>>::create();
    for (const QVector3D &p : m_points) {
        loop->append(uint32_t(vertices->size()));
        vertices->append(QVector3D(p.x(), p.y(), 0.0f));
    }
    TrelTessellator tess;
    tess.windingRule = GLU_TESS_WINDING_ODD;
    Triangles triangles = bottomFace(tess, vertices, {loop});
    if (triangles.empty() || vertices->size() < 4) {
        fail(QStringLiteral("the points enclose no area"));
        return;
    }
    const std::size_t bottomCount = triangles.size();
    std::vector<unsigned int> top(std::size_t(vertices->size()), ~0u);
    for (std::size_t k = 0; k < bottomCount; ++k) {
        const auto tri = triangles[k];
        for (unsigned int corner : tri) {
            if (top[corner] == ~0u) {
                top[corner] = unsigned(vertices->size());
                const QVector3D p = vertices->at(corner);
                vertices->append(QVector3D(p.x(), p.y(), t));
            }
        }
        triangles.push_back({top[tri[0]], top[tri[2]], top[tri[1]]});
    }
    // The wall runs along the bottom's own rim, against its winding, so that it closes the
    // slab whichever way the points turn and wherever the tessellator split the contour.
    for (const std::vector<unsigned int> &rim :
         rims(Triangles(triangles.begin(), triangles.begin() + std::ptrdiff_t(bottomCount)))) {
        std::vector<unsigned int> above;
        above.reserve(rim.size());
        for (unsigned int j : rim)
            above.push_back(top[j]);
        band(above, rim, triangles);
    }
    // Points turning clockwise give a slab wound inward, which the intersection would read
    // as everything outside it.
    if (signedVolume(*vertices, triangles) < 0.0) {
        for (auto &tri : triangles)
            std::swap(tri[1], tri[2]);
    }
    indices->reserve(qsizetype(triangles.size()) * 3);
    for (const auto &tri : triangles)
        *indices << tri[0] << tri[1] << tri[2];

    const QList<QVector3D> &v = *vertices;
    QMatrix4x4 place;
    place.translate((v[0].x() + v[1].x()) / 2, (v[0].y() + v[3].y()) / 2, t / 2);
    place.scale(1, 1, t);
    QSharedPointer<TrelModelData> pattern;
    const QString patternPath = QStringLiteral(":/Resources/Hexagonal2_mesh.STL");
    try {
        TrelModelLoader loader;
        pattern = loader.GetModelFromFile(patternPath);
    } catch (...) {
        pattern.reset();
    }
    if (!pattern) {
        fail(QStringLiteral("cannot read ") + patternPath);
        return;
    }

    const QSharedPointer<TrelModelData> slab = toModelData(vertices, indices);
    TrelSurfaceMesh slabMesh, patternMesh, patterned;
    TrelOutcome status = TrelModelDataToOffInternal(*slab, slabMesh, QMatrix4x4());
    if (status.ok())
        status = TrelModelDataToOffInternal(*pattern, patternMesh, place);
    if (!status.ok()) {
        fail(status.message);
        return;
    }
    const TrelOutcome outcome
        = trelCorefine(TrelBooleanOp::Intersection, slabMesh, patternMesh, patterned);
    if (!outcome.ok()) {
        fail(outcome.message);
        return;
    }
    TrelModelData result;
    offToModelData(patterned, result);
    vertices = QSharedPointer<QList<QVector3D>>::create(*result.getVertexArray());
    indices = QSharedPointer<QList<unsigned int>>::create(*result.getIndexArray());
    qCDebug(lcTrelSupport) << "WWWWWWWWWWWWWW1" << vertices->size() << "vertices"
                           << indices->size() / 3 << "triangles";
}

QSharedPointer<TrelModelData>
TrelSupportBaseBuilder::toModelData(const QSharedPointer<QList<QVector3D>> &vertices,
                                    const QSharedPointer<QList<unsigned int>> &indices)
{
    auto mesh = QSharedPointer<TrelModelData>::create();
    mesh->setVertexArray(
        QSharedPointer<QList<QVector3D>>::create(vertices ? *vertices : QList<QVector3D>()));
    const QList<unsigned int> copy = indices ? *indices : QList<unsigned int>();
    mesh->setIndiceArray(QSharedPointer<QList<unsigned int>>::create(copy));
    mesh->setPickedFaceArray(
        QSharedPointer<QList<QVector2D>>::create(copy.size(), QVector2D(0.0f, 0.0f)));
    return mesh;
}
