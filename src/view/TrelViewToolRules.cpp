#include "view/TrelViewToolRules.h"

#include <cmath>

namespace TrelViewToolRules {

QVector3D splitPlaneScale(const TrelBoundingBoxf &box)
{
    const QVector3D e = box.extent();
    return QVector3D(e.x() * 0.25f + 0.2f, e.y() * 0.25f + 0.2f, 1.0f);
}

QVector3D threePointPlaneScale(const TrelBoundingBoxf &box)
{
    const QVector3D e = box.extent();
    const float s = e.z() > e.x() ? e.z() : std::max(e.x(), e.y());
    return QVector3D(s * 0.25f, s * 0.25f, 1.0f);
}

bool threePointNormal(const QVector3D &p0, const QVector3D &p1, const QVector3D &p2,
                      QVector3D &normal)
{
    // In double: picked points lie a few millimetres apart on models far from the origin.
    const double ax = double(p0.x()) - p1.x(), ay = double(p0.y()) - p1.y(),
                 az = double(p0.z()) - p1.z();
    const double bx = double(p0.x()) - p2.x(), by = double(p0.y()) - p2.y(),
                 bz = double(p0.z()) - p2.z();
    double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (!(length >= kCollinearTolerance))
        return false;
    nx /= length;
    ny /= length;
    nz /= length;
    if (nz > 0) {
        nx = -nx;
        ny = -ny;
        nz = -nz;
    }
    normal = QVector3D(float(nx), float(ny), float(nz));
    return true;
}

SnapshotFrame snapshotFrame(int type, const TrelBoundingBoxf &box)
{
    SnapshotFrame f;
    // Without a model the frame stands at the origin: the empty box's corners would give
    // infinite extents and no picture at all.
    const bool empty = !box.valid();
    const QVector3D c = empty ? QVector3D() : box.center();
    const QVector3D e = empty ? QVector3D() : box.extent();
    float w = 0, h = 0, k = 1;
    QVector3D offset;
    const QColor grey = QColor::fromRgbF(0.172f, 0.172f, 0.172f, 1.0f);
    switch (type) {
    case 0:
        offset = QVector3D(0, -1000, 0);
        f.up = QVector3D(0, 0, 1);
        w = e.x();
        h = e.z();
        k = 1.2f;
        f.background = grey;
        break;
    case 1:
        offset = QVector3D(0, 0, 1000);
        f.up = QVector3D(0, 1, 0);
        w = e.x();
        h = e.y();
        k = 1.2f;
        f.background = grey;
        break;
    case 2:
        offset = QVector3D(-1000, 0, 0);
        f.up = QVector3D(0, 0, 1);
        w = e.y();
        h = e.z();
        k = 1.2f;
        f.background = grey;
        break;
    case 3:
        // Framed by the height and depth only, also for layouts long in x.
        offset = QVector3D(500, 800, 500);
        f.up = QVector3D(0, 0, 1);
        w = e.y();
        h = e.z();
        k = 2.0f;
        f.background = QColor::fromRgbF(0.05f, 0.231f, 0.474f, 1.0f);
        break;
    default:
        return f;
    }
    constexpr float aspect = 1.3333334f;
    f.centre = c;
    f.eye = c + offset;
    float halfW = 0, halfH = 0;
    if (w > aspect * h) { // w / h > aspect, also for a flat box
        halfW = w / 2 * k;
        halfH = (w / aspect) / 2 * k;
    } else {
        halfW = aspect * h / 2 * k;
        halfH = h / 2 * k;
    }
    f.left = -halfW;
    f.right = halfW;
    f.bottom = -halfH;
    f.top = halfH;
    f.valid = true;
    return f;
}

} // namespace TrelViewToolRules
