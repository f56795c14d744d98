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

namespace {

// One fixed viewpoint: the eye's offset from the centre, the up direction, the two axes of
// the box that the picture frames (0 x, 1 y, 2 z), the margin and the background.
struct Viewpoint
{
    QVector3D offset, up;
    int widthAxis, heightAxis;
    float zoom;
    QColor background;
};

const Viewpoint *viewpointOf(int type)
{
    static const QColor grey = QColor::fromRgbF(0.172f, 0.172f, 0.172f, 1.0f);
    // The preview is framed by the depth and height only, also for layouts long in x.
    static const Viewpoint viewpoints[] = {
        {{0, -1000, 0}, {0, 0, 1}, 0, 2, 1.2f, grey},
        {{0, 0, 1000}, {0, 1, 0}, 0, 1, 1.2f, grey},
        {{-1000, 0, 0}, {0, 0, 1}, 1, 2, 1.2f, grey},
        {{500, 800, 500}, {0, 0, 1}, 1, 2, 2.0f, QColor::fromRgbF(0.05f, 0.231f, 0.474f, 1.0f)},
    };
    return type >= 0 && type < 4 ? &viewpoints[type] : nullptr;
}

} // namespace

SnapshotFrame snapshotFrame(int type, const TrelBoundingBoxf &box)
{
    SnapshotFrame f;
    const Viewpoint *view = viewpointOf(type);
    if (!view)
        return f;
    // Without a model the frame stands at the origin: the empty box's corners would give
    // infinite extents and no picture at all.
    const bool empty = !box.valid();
    const QVector3D c = empty ? QVector3D() : box.center();
    const QVector3D e = empty ? QVector3D() : box.extent();
    const float w = e[view->widthAxis], h = e[view->heightAxis], k = view->zoom;
    f.up = view->up;
    f.background = view->background;
    constexpr float aspect = 1.3333334f;
    f.centre = c;
    f.eye = c + view->offset;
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
