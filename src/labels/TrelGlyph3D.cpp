#include "labels/TrelGlyph3D.h"

#include "meshlib/TrelTessellator.h"
#include "scenegraph/TriangleFunctor.h"
#include "scenegraph/TrelTriangleCollectors.h"

#include <QSharedPointer>

namespace {

constexpr float kGlyphDepth = 2.0f;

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
    geometry.triangles.reserve(2 * frontCount);
    for (qsizetype t = 0; t < frontCount; ++t)
        geometry.triangles.append(
            {frontIndices.at(3 * t), frontIndices.at(3 * t + 1), frontIndices.at(3 * t + 2)});
    for (qsizetype t = 0; t < frontCount; ++t) {
        const unsigned i = backOf(frontIndices.at(3 * t));
        const unsigned j = backOf(frontIndices.at(3 * t + 1));
        const unsigned k = backOf(frontIndices.at(3 * t + 2));
        geometry.triangles.append({i, k, j});
    }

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
