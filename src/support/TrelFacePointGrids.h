#pragma once

#include <QList>
#include <QVector3D>

#include <vector>

namespace TrelSupportSpace {

// A square-cell grid over points in the x-y plane. Cells are numbered t + columns x v; a
// point falls in column t = floor((x - min x - margin x) / (d + 0.1)), so the pitch is 0.1 mm
// wider than the cell size d and points in the margins or past the last cell fall in none.
class Grids
{
public:
    Grids(float cellSize, const QVector3D &maxCorner, const QVector3D &minCorner,
          std::vector<QVector3D> points);

    // The indices of the points of every non-empty cell, cells in row order, and their
    // centres (mean x, mean y, lowest z from 999) in cellCentres.
    std::vector<std::vector<int>> getClusterPoints();
    const std::vector<QVector3D> &cellCentres() const { return m_cellCentres; }

    // New touch points from candidates: with no reference point those lower than
    // 2 r + liftHeight, otherwise those closer than 2 r + spacing to a reference point.
    static QList<QVector3D> getLowerPoints(const QList<QVector3D> &references,
                                           const QList<QVector3D> &candidates, float bodyRadius,
                                           float spacing, float liftHeight);

    int columns() const;
    int rows() const;

private:
    float m_cellSize;
    QVector3D m_maxCorner;
    QVector3D m_minCorner;
    std::vector<QVector3D> m_points;
    std::vector<QVector3D> m_cellCentres;
};

// Sample positions along one image axis: from a start offset that centres the lattice (at
// least 1), each the rounded running sum of step, while below size.
QList<int> sampleLattice(int size, float step);

} // namespace TrelSupportSpace
