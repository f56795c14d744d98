/*
 * Sorts points into square cells of the x-y plane, picks candidate points by height or by nearness
 * to references, and spaces sample positions along an image axis. getClusterPoints() works from
 * the box, cell size and points given at construction and refills the cell centres on each call,
 * so the centres are empty before the first call and afterwards match the returned clusters index
 * by index. The other two functions use no object state.
 */
#include "support/TrelFacePointGrids.h"

#include <cmath>
#include <map>

namespace TrelSupportSpace {

Grids::Grids(float cellSize, const QVector3D &maxCorner, const QVector3D &minCorner,
             std::vector<QVector3D> points)
    : m_cellSize(cellSize)
    , m_maxCorner(maxCorner)
    , m_minCorner(minCorner)
    , m_points(std::move(points))
{}

int Grids::columns() const
{
    if (!(m_cellSize > 0.0f) || !std::isfinite(m_cellSize))
        return 0;
    const double w = double(m_maxCorner.x()) - m_minCorner.x();
    return w > 0.0 ? int(std::floor(w / m_cellSize + 0.5)) : 0;
}

int Grids::rows() const
{
    if (!(m_cellSize > 0.0f) || !std::isfinite(m_cellSize))
        return 0;
    const double h = double(m_maxCorner.y()) - m_minCorner.y();
    return h > 0.0 ? int(std::floor(h / m_cellSize + 0.5)) : 0;
}

std::vector<std::vector<int>> Grids::getClusterPoints()
{
    m_cellCentres.clear();
    std::vector<std::vector<int>> clusters;
    const qint64 nc = columns(), nr = rows();
    if (nc * nr == 0)
        return clusters;
    const float d = m_cellSize;
    // Half of what whole cells leave over. As the column count is rounded to nearest, this can be
    // negative: a width of 10.6 with d = 1 gives 11 columns and ox = -0.2.
    const float ox = (m_maxCorner.x() - m_minCorner.x() - float(nc) * d) * 0.5f;
    const float oy = (m_maxCorner.y() - m_minCorner.y() - float(nr) * d) * 0.5f;
    // Only the cells that hold points, so a fine grid over a large area costs nothing.
    std::map<qint64, std::vector<int>> cells;
    for (int i = 0; i < int(m_points.size()); ++i) {
        const QVector3D &p = m_points[size_t(i)];
        const double t = std::floor((p.x() - m_minCorner.x() - ox) / (d + 0.1f));
        const double v = std::floor((p.y() - m_minCorner.y() - oy) / (d + 0.1f));
        // Tested as doubles and negated, so a NaN coordinate is skipped too before the cast to an
        // integer.
        if (!(t >= 0.0 && v >= 0.0 && t < double(nc) && v < double(nr)))
            continue;
        cells[qint64(t) + nc * qint64(v)].push_back(i);
    }
    for (auto &[cell, indices] : cells) {
        double sx = 0.0, sy = 0.0;
        float lowest = 999.0f;
        for (int i : indices) {
            sx += m_points[size_t(i)].x();
            sy += m_points[size_t(i)].y();
            lowest = std::min(lowest, m_points[size_t(i)].z());
        }
        const double n = double(indices.size());
        m_cellCentres.push_back(QVector3D(float(sx / n), float(sy / n), lowest));
        clusters.push_back(std::move(indices));
    }
    return clusters;
}

QList<QVector3D> Grids::getLowerPoints(const QList<QVector3D> &references,
                                       const QList<QVector3D> &candidates, float bodyRadius,
                                       float spacing, float liftHeight)
{
    QList<QVector3D> points;
    for (const QVector3D &c : candidates) {
        if (references.isEmpty()) {
            if (c.z() < 2.0f * bodyRadius + liftHeight)
                points.append(c);
            continue;
        }
        for (const QVector3D &r : references) {
            if (c.distanceToPoint(r) < 2.0f * bodyRadius + spacing) {
                points.append(c);
                // One near reference is enough; going on would append c again for the next one.
                break;
            }
        }
    }
    return points;
}

QList<int> sampleLattice(int size, float step)
{
    QList<int> positions;
    if (size <= 0 || !(step > 0.0f))
        return positions;
    // Half the remainder, cut to an integer. Size 11 with step 2.5 leaves 1, so 0.5 becomes 0 and
    // then 1; the sums 1, 3.5, 6 and 8.5 give positions 1, 4, 6 and 9, and 11 ends the loop.
    int start = int((float(size) - std::floor(float(size) / step) * step) * 0.5f);
    if (start == 0)
        start = 1;
    float accumulator = float(start);
    for (int position = start; position < size;
         accumulator += step, position = int(std::floor(accumulator + 0.5f)))
        positions.append(position);
    return positions;
}

} // namespace TrelSupportSpace
