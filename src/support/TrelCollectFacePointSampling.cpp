/*
 * Turns one face image into touch points: lattice pixels are decoded to face keys, traced up to
 * world positions on those faces, filtered by slope and thinned to one per grid cell.
 * calcImagePoint works with the camera, bounds and m_faceMap that apply(TrelModelInstance&) has
 * prepared, and appends to m_touchPoints, which keeps the points of earlier passes. usedFaces goes
 * back to the caller, which removes those faces before the next pass. For the guide indications a
 * second thinning supplies candidates for extra low points.
 */
#include "support/TrelCollectFacePoint.h"

#include "scene/TrelModelData.h"
#include "scene/TrelUtils.h"
#include "scenegraph/TrelGeometryUtils.h"
#include "support/TrelFacePointGrids.h"
#include "support/TrelSupportLog.h"

#include <QDebug>
#include <QImage>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

namespace {

// Kept in step with the list of positions, so that an index from nearestPerCell fits both.
struct Sample
{
    QVector3D position;
    QVector3D normal;
};

// Per non-empty cell of a grid over positions, the index of the position nearest its
// centre; the first of equally near ones.
QList<int> nearestPerCell(float cellSize, const QVector3D &low, const QVector3D &high,
                          const std::vector<QVector3D> &positions)
{
    TrelSupportSpace::Grids grid(cellSize, high, low, positions);
    const std::vector<std::vector<int>> cells = grid.getClusterPoints();
    QList<int> chosen;
    for (size_t c = 0; c < cells.size(); ++c) {
        const QVector3D centre = grid.cellCentres()[c];
        int best = -1;
        float bestDistance = 0.0f;
        for (int i : cells[c]) {
            const float distance = positions[size_t(i)].distanceToPoint(centre);
            if (best < 0 || distance < bestDistance) {
                best = i;
                bestDistance = distance;
            }
        }
        if (best >= 0)
            chosen.append(best);
    }
    return chosen;
}

// A position to a ten-thousandth of a millimetre.
using PointKey = std::tuple<qint64, qint64, qint64>;
// Rounding makes nearly equal positions compare as one: x of 1.00001 and 1.00004 both give 10000.
PointKey pointKey(const QVector3D &p)
{
    return {qRound64(double(p.x()) * 1e4), qRound64(double(p.y()) * 1e4),
            qRound64(double(p.z()) * 1e4)};
}

bool isGuideIndication(const QString &name)
{
    return name == QLatin1String("Surgical Guide") || name == QLatin1String("Direct Aligner")
           || name == QLatin1String("Splint");
}

} // namespace

void TrelCollectFacePoint::calcImagePoint(QImage &image, int pixelsPerMm, float spacing,
                                          QRect &rect, QList<unsigned int> &usedFaces, float angle)
{
    // At 9 pixels a millimetre the step is 1.8 pixels.
    const float step = 0.2f * float(pixelsPerMm);
    const QList<int> columns = TrelSupportSpace::sampleLattice(image.width(), step);
    const QList<int> rows = TrelSupportSpace::sampleLattice(image.height(), step);
    QSet<unsigned int> used(usedFaces.cbegin(), usedFaces.cend());

    std::vector<Sample> samples;
    std::vector<QVector3D> positions;
    // Only x and y are narrowed to the samples; z keeps the full float range.
    QVector3D low(3.4028235e38f, 3.4028235e38f, -3.4028235e38f);
    QVector3D high(-3.4028235e38f, -3.4028235e38f, 3.4028235e38f);
    for (int x : columns) {
        for (int y : rows) {
            const unsigned int pixel = image.pixel(x, y);
            if (TrelUtils::IsWhite(pixel))
                continue;
            const int key = qRed(pixel) + 256 * qGreen(pixel) + 65536 * qBlue(pixel);
            const auto face = m_faceMap.constFind(key);
            if (face == m_faceMap.cend())
                continue;
            // Image rows run downwards and window coordinates upwards: in an image 90 high, row 0
            // becomes 90 and row 89 becomes 1. Depth 0 puts u on the near plane, below the model,
            // and the line goes straight up from there.
            const QVector3D u = QVector3D(float(x), float(rect.bottom() - y - rect.top() + 1), 0.0f)
                                    .unproject(m_view, m_projection, rect);
            QVector3D q;
            if (!TrelGeometryUtils::getPlaneLineIntersection(
                    face->corner0, face->corner1, face->corner2, u, QVector3D(u.x(), u.y(), 500.0f),
                    q, true)
                || q.z() > m_bounds.zMax())
                continue;
            // angle is compared with the cosine of the tilt from straight down, not with degrees.
            // A normal of (0, 0, -2) gives 1 and one tilted by 60 degrees gives 0.5, so a limit of
            // 0.7 keeps only the first. The length test avoids a division by zero.
            const float normalLength = face->normal.length();
            if (normalLength > 0.0f && std::isfinite(normalLength)
                && -face->normal.z() / normalLength >= angle) {
                samples.push_back({q, face->normal});
                positions.push_back(q);
                low.setX(std::min(low.x(), q.x()));
                low.setY(std::min(low.y(), q.y()));
                high.setX(std::max(high.x(), q.x()));
                high.setY(std::max(high.y(), q.y()));
            }
            // A face too steep for a point still counts as reached, so the next pass can see what
            // lies above it.
            if (!used.contains(unsigned(key))) {
                used.insert(unsigned(key));
                usedFaces.append(unsigned(key));
            }
        }
    }
    if (positions.empty())
        return;

    // A facet written twice (a common export fault) shows again in the next layer at the
    // same place; one support is enough for one point.
    std::set<PointKey> taken;
    for (const QSharedPointer<TouchPoint> &point : std::as_const(m_touchPoints))
        taken.insert(pointKey(point->getTouchPoint()));
    for (int i : nearestPerCell(spacing, low, high, positions)) {
        if (taken.count(pointKey(samples[size_t(i)].position)))
            continue;
        taken.insert(pointKey(samples[size_t(i)].position));
        m_touchPoints.append(QSharedPointer<TouchPoint>::create(samples[size_t(i)].position,
                                                                samples[size_t(i)].normal));
    }

    if (!isGuideIndication(modelTypeName))
        return;
    qCDebug(lcTrelSupport).noquote() << "mSupportModelType = " + modelTypeName;
    QList<QVector3D> sorted;
    for (const QSharedPointer<TouchPoint> &point : m_touchPoints)
        sorted.append(point->getTouchPoint());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QVector3D &a, const QVector3D &b) { return a.z() < b.z(); });
    // With three points or more, the references are the lowest point and the next lowest one more
    // than four spacings away from it, the latter only if it is at most four spacings higher. At a
    // spacing of 3 mm both limits are 12 mm.
    QList<QVector3D> references;
    if (sorted.size() < 3) {
        references = sorted;
    } else {
        references.append(sorted.first());
        for (qsizetype i = 1; i < sorted.size(); ++i) {
            if (sorted[i].distanceToPoint(sorted.first()) > 4.0f * spacing) {
                references.append(sorted[i]);
                break;
            }
        }
        if (references.size() == 2 && references[1].z() - references[0].z() > 4.0f * spacing)
            references.removeLast();
    }
    const float r = m_params.supportBodyRadius;
    // With r = 1, a spacing of 1.5 keeps a cell of 1.5, a spacing of 2.5 gives 1 and a spacing of
    // 5 gives 2.5.
    float cell = spacing;
    if (spacing >= 2.0f * r && spacing <= 3.0f * r)
        cell = r;
    else if (spacing > 3.0f * r)
        cell = spacing / 2.0f;
    QList<QVector3D> candidates;
    for (int i : nearestPerCell(cell, low, high, positions))
        candidates.append(positions[size_t(i)]);
    for (const QVector3D &p : TrelSupportSpace::Grids::getLowerPoints(
             references, candidates, r, spacing, m_params.modelLiftHeight))
        m_touchPoints.append(QSharedPointer<TouchPoint>::create(p, QVector3D(0.0f, 0.0f, -1.0f)));
}

void TrelCollectFacePoint::changeVertexSequence(TrelModelData &mesh,
                                                const QList<unsigned int> &faces)
{
    QList<unsigned int> *indices = mesh.getIndexArray();
    if (!indices)
        return;
    // Swapping two corners turns the winding over, so a face listed twice ends as it began. Face 2
    // has its entries 7 and 8 swapped; a number beyond the list is skipped.
    for (unsigned int face : faces) {
        const qsizetype k = 3 * qsizetype(face);
        if (k + 2 < indices->size())
            std::swap((*indices)[k + 1], (*indices)[k + 2]);
    }
    mesh.setBuffersCreated(false);
}
