#include "labels/TrelGlyph3D.h"

#include "meshlib/TrelTessellator.h"
#include "scenegraph/TrelTriangleCollectors.h"
#include "scenegraph/TriangleFunctor.h"

#include <QHash>
#include <QSharedPointer>

namespace {

constexpr float kGlyphDepth = 2.0f;

using Triangle = std::array<unsigned, 3>;

double twiceArea(const QList<QVector3D> &points, const Triangle &t)
{
    const QVector3D &a = points.at(t[0]), &b = points.at(t[1]), &c = points.at(t[2]);
    return (double(b.x()) - a.x()) * (double(c.y()) - a.y())
           - (double(c.x()) - a.x()) * (double(b.y()) - a.y());
}

// The tessellator lists flat triangles where points of the outline lie on one line
// (the inner side of a stem shared by two holes, say): their long edge runs over the
// middle point, which the cap then both touches and crosses, and a boolean takes the
// solid for self-intersecting. Each such triangle is flipped with its neighbour across
// the long edge, which keeps the cap's area, boundary and triangle count.
void flipFlatTriangles(const QList<QVector3D> &points, QList<Triangle> &triangles)
{
    const auto edgeKey = [](unsigned from, unsigned to) { return (quint64(from) << 32) | to; };
    const qsizetype limit = 4 * triangles.size() + 16;
    for (qsizetype round = 0; round < limit; ++round) {
        QHash<quint64, qsizetype> owner;
        for (qsizetype t = 0; t < triangles.size(); ++t)
            for (int k = 0; k < 3; ++k)
                owner.insert(edgeKey(triangles[t][k], triangles[t][(k + 1) % 3]), t);
        bool flipped = false;
        for (qsizetype t = 0; t < triangles.size() && !flipped; ++t) {
            if (twiceArea(points, triangles[t]) != 0.0)
                continue;
            // Turn the triangle to (a, b, c) with c the middle point of the three.
            Triangle flat = triangles[t];
            for (int turn = 0; turn < 3; ++turn) {
                const QVector3D a = points.at(flat[0]), b = points.at(flat[1]),
                                c = points.at(flat[2]);
                if (QVector3D::dotProduct(a - c, b - c) < 0.0f)
                    break;
                flat = {flat[1], flat[2], flat[0]};
            }
            const unsigned a = flat[0], b = flat[1], c = flat[2];
            const auto across = owner.constFind(edgeKey(b, a));
            if (across == owner.constEnd())
                continue;
            const Triangle neighbour = triangles.at(*across);
            unsigned d = neighbour[0];
            for (unsigned corner : neighbour)
                if (corner != a && corner != b)
                    d = corner;
            if (d == c || owner.contains(edgeKey(c, d)) || owner.contains(edgeKey(d, c)))
                continue;
            const Triangle first{c, a, d}, second{c, d, b};
            if (twiceArea(points, first) == 0.0 || twiceArea(points, second) == 0.0)
                continue;
            triangles[t] = first;
            triangles[*across] = second;
            flipped = true;
        }
        if (!flipped)
            return;
    }
}

} // namespace

TrelTextGeometry TrelGlyph3D::getGlyghGeometry() const
{
    // Every contour's points once, without the repeat of its first point that closes it;
    // each contour takes the next run of indices in the shared list.
    auto vertices = QSharedPointer<QList<QVector3D>>::create();
    QList<QSharedPointer<QList<uint32_t>>> loops;
    struct Run
    {
        unsigned start;
        unsigned count;
    };
    QList<Run> runs;
    for (const QList<unsigned> &contour : m_rawPrimitiveSet) {
        auto loop = QSharedPointer<QList<uint32_t>>::create();
        const Run run{unsigned(vertices->size()), 0};
        for (qsizetype k = 0; k + 1 < contour.size(); ++k) {
            const unsigned index = contour.at(k);
            // A contour naming a point the glyph lacks is a broken record; it is skipped
            // rather than read past the list.
            if (index >= unsigned(m_rawVertexArray.size())) {
                vertices->resize(run.start);
                loop->clear();
                break;
            }
            loop->append(uint32_t(vertices->size()));
            vertices->append(m_rawVertexArray.at(index));
        }
        runs.append({run.start, unsigned(loop->size())});
        loops.append(loop);
    }

    TrelTessellator tessellator;
    tessellator.retessellatePolygons(vertices, loops);
    TriangleIndexFunctor<CollectTriangleIndicesFunctor> front;
    for (const TrelTessellator::PrimitiveSet &set : std::as_const(tessellator.primitiveSets)) {
        if (set.indices && !set.indices->isEmpty())
            front.drawElements(set.mode, int(set.indices->size()), set.indices->constData());
    }
    tessellator.reset();

    TrelTextGeometry geometry;
    QList<QVector3D> &points = geometry.vertices;
    points = *vertices;
    QList<int> back(points.size(), -1);
    const auto backOf = [&](unsigned index) -> unsigned {
        if (back.at(index) < 0) {
            back[index] = int(points.size());
            const QVector3D p = points.at(index);
            points.append(QVector3D(p.x(), p.y(), p.z() - kGlyphDepth));
        }
        return unsigned(back.at(index));
    };

    const QList<unsigned> &frontIndices = front.indices;
    const qsizetype frontCount = frontIndices.size() / 3;
    QList<Triangle> frontTriangles;
    frontTriangles.reserve(frontCount);
    for (qsizetype t = 0; t < frontCount; ++t)
        frontTriangles.append(
            {frontIndices.at(3 * t), frontIndices.at(3 * t + 1), frontIndices.at(3 * t + 2)});
    flipFlatTriangles(points, frontTriangles);

    geometry.triangles.reserve(2 * frontCount);
    geometry.triangles.append(frontTriangles);
    for (const Triangle &t : std::as_const(frontTriangles))
        geometry.triangles.append({backOf(t[0]), backOf(t[2]), backOf(t[1])});

    for (const Run &run : std::as_const(runs)) {
        const unsigned s = run.start;
        const unsigned n = run.count;
        for (unsigned m = 0; m < n; ++m)
            backOf(s + m);
        // A lone point has no wall: its quad would be two triangles with repeated corners.
        if (n < 2)
            continue;
        for (unsigned m = 0; m < n; ++m) {
            const unsigned f0 = s + m;
            const unsigned f1 = s + (m + 1) % n;
            const unsigned b0 = backOf(f0);
            const unsigned b1 = backOf(f1);
            geometry.triangles.append({f0, f1, b0});
            geometry.triangles.append({b0, f1, b1});
        }
    }
    return geometry;
}
