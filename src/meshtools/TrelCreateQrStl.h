#pragma once

#include <QImage>
#include <QList>
#include <QVector3D>

#include <ostream>

// The relief plate of a QR module image: one unit square column per module, 1 high for a
// light module and 2 for a dark one, walls only where neighbouring heights differ, and a flat
// tab along the last row, as one closed solid whose every edge meets two faces (dark modules
// that meet only at a corner are joined by a hair). Kept as a soup: three vertices a
// triangle, none shared; no file is written.
class createqrstl
{
public:
    // Image row i grows toward +y, column j toward +x; a black pixel (0) is a dark module.
    void createSTL(QImage image);
    // The triangles of the module in row i and column j of a w x h image, with its own height
    // t and the heights of the modules in row i - 1 and column j + 1 (not read where there
    // is none); the plate above is no longer built from these.
    void inat(int w, int h, int i, int j, int t, int above, int right, int size, int unit,
              std::ostream &out);
    // The tab's twelve triangles.
    void qrCodeHandle(int h, int height, std::ostream &out);

    const QList<QVector3D> &vertices() const { return m_vertices; }
    const QList<int> &indices() const { return m_indices; }

private:
    void facet(const QVector3D &normal, const QVector3D &a, const QVector3D &b, const QVector3D &c,
               std::ostream &out);
    // The quad a, b, c, d (counter-clockwise seen from where normal points) as two facets.
    void quad(const QVector3D &normal, const QVector3D &a, const QVector3D &b, const QVector3D &c,
              const QVector3D &d, std::ostream &out);
    void verticalWall(const QVector3D &from, const QVector3D &to, float z0, float z1,
                      const QVector3D &normal, std::ostream &out);

    QImage m_codeImage;
    QImage m_grayPicture;
    QList<QVector3D> m_vertices;
    QList<int> m_indices;
};
