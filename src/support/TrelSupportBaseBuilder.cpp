#include "support/TrelSupportBaseBuilder.h"

#include "meshlib/TrelTessellator.h"

#include "scene/TrelModelData.h"
#include "support/TrelSupportData.h"

#include <GL/glu.h>
#include <QVector2D>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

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
void band(unsigned int x0, unsigned int y0, unsigned int n, Triangles &out)
{
    for (unsigned int j = 0; j < n; ++j) {
        const unsigned int k = (j + 1) % n;
        out.push_back({x0 + j, y0 + j, x0 + k});
        out.push_back({y0 + j, y0 + k, x0 + k});
    }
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
    TrelSupportData::finishMesh(*m_supportData, vertices, indices);
    return m_supportData;
}

void TrelSupportBaseBuilder::buildRaftFace(const Outline &outline, TrelSupportParam::BaseStyle style,
                                           QSharedPointer<QList<QVector3D>> &vertices,
                                           QSharedPointer<QList<unsigned int>> &indices) const
{
    if (!vertices)
        vertices = QSharedPointer<QList<QVector3D>>::create();
    if (!indices)
        indices = QSharedPointer<QList<unsigned int>>::create();
    const float t = m_thickness;
    const bool skirt = style == TrelSupportParam::BASE_TRIANGULAR
                       || style == TrelSupportParam::BASE_FULL;
    const bool walls = skirt || style == TrelSupportParam::BASE_LINEAR;

    TrelTessellator tess;
    tess.windingRule = GLU_TESS_WINDING_ODD;
    for (const QList<QList<QVector3D>> &part : outline) {
        auto points = QSharedPointer<QList<QVector3D>>::create();
        QList<QSharedPointer<QList<uint32_t>>> loops;
        std::vector<std::pair<unsigned int, unsigned int>> rings; // first point, count
        for (const QList<QVector3D> &contour : part) {
            if (contour.size() < 3)
                continue;
            auto loop = QSharedPointer<QList<uint32_t>>::create();
            rings.emplace_back(unsigned(points->size()), unsigned(contour.size()));
            for (const QVector3D &p : contour) {
                loop->append(uint32_t(points->size()));
                points->append(QVector3D(p.x(), p.y(), 0.0f));
            }
            loops.append(loop);
        }
        if (rings.empty())
            continue;

        tess.retessellatePolygons(points, loops);
        Triangles tessellated;
        appendTriangles(tess, tessellated);
        Triangles triangles;
        triangles.reserve(tessellated.size() * 2 + points->size() * 6);
        for (const auto &tri : tessellated) {
            if (tri[0] == tri[1] || tri[1] == tri[2] || tri[2] == tri[0])
                continue;
            triangles.push_back({tri[0], tri[2], tri[1]}); // the bottom faces down
        }
        const std::size_t bottomCount = triangles.size();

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

        if (walls) {
            for (std::size_t c = skirt ? 1 : 0; c < rings.size(); ++c)
                band(rings[c].first + h, rings[c].first, rings[c].second, triangles);
        }
        if (skirt) {
            const auto [first, n] = rings.front();
            float minX = std::numeric_limits<float>::max(), minY = minX;
            float maxX = -std::numeric_limits<float>::max(), maxY = maxX;
            for (unsigned int j = 0; j < n; ++j) {
                const QVector3D &p = points->at(first + j);
                minX = std::min(minX, p.x());
                maxX = std::max(maxX, p.x());
                minY = std::min(minY, p.y());
                maxY = std::max(maxY, p.y());
            }
            const float cx = (minX + maxX) * 0.5f, cy = (minY + maxY) * 0.5f;
            const float w = maxX - minX, ht = maxY - minY;
            // The box grows by d in each direction, d / 2 on each side.
            const auto ring = [&](double d) {
                const unsigned int start = unsigned(points->size());
                const float fx = w > 0.0f ? float((double(w) + d) / double(w)) : 1.0f;
                const float fy = ht > 0.0f ? float((double(ht) + d) / double(ht)) : 1.0f;
                for (unsigned int j = 0; j < n; ++j) {
                    const QVector3D &p = points->at(first + j);
                    points->append(QVector3D(cx + (p.x() - cx) * fx, cy + (p.y() - cy) * fy, t));
                }
                return start;
            };
            const unsigned int ringA = ring(2.5 * double(t));
            band(ringA, first, n, triangles); // the slope
            const unsigned int ringB = ring(1.4 * double(t));
            band(ringB, ringA, n, triangles);
            band(first + h, ringB, n, triangles);
        }

        const unsigned int offset = unsigned(vertices->size());
        indices->reserve(indices->size() + qsizetype(triangles.size()) * 3);
        for (const auto &tri : triangles)
            *indices << tri[0] + offset << tri[1] + offset << tri[2] + offset;
        vertices->append(*points);
    }
}

QSharedPointer<TrelModelData>
TrelSupportBaseBuilder::toModelData(const QSharedPointer<QList<QVector3D>> &vertices,
                                    const QSharedPointer<QList<unsigned int>> &indices)
{
    auto mesh = QSharedPointer<TrelModelData>::create();
    mesh->setVertexArray(QSharedPointer<QList<QVector3D>>::create(
        vertices ? *vertices : QList<QVector3D>()));
    const QList<unsigned int> copy = indices ? *indices : QList<unsigned int>();
    mesh->setIndiceArray(QSharedPointer<QList<unsigned int>>::create(copy));
    mesh->setPickedFaceArray(
        QSharedPointer<QList<QVector2D>>::create(copy.size(), QVector2D(0.0f, 0.0f)));
    return mesh;
}
