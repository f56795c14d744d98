#include "arrange/TrelGenerateNFP.h"

#include "arrange/TrelArrangeModel.h"
#include "scene/TrelModelData.h"

#include <algorithm>

namespace {

double cross(const QPointF &o, const QPointF &a, const QPointF &b)
{
    return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
}

} // namespace

QList<QPointF> TrelGenerateNFP::convexHull(QList<QPointF> points)
{
    if (points.size() <= 2)
        return {};
    std::sort(points.begin(), points.end(), [](const QPointF &a, const QPointF &b) {
        return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
    });
    const qsizetype n = points.size();
    QList<QPointF> hull(2 * n);
    qsizetype k = 0;
    for (qsizetype i = 0; i < n; ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    for (qsizetype i = n - 2, lower = k + 1; i >= 0; --i) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    hull.resize(k);
    return hull;
}

QList<QPointF> TrelGenerateNFP::generateProjectPath(const TrelArrangeModel &model)
{
    const QList<QVector3D> *vertices = model.mesh ? model.mesh->getVertexArray() : nullptr;
    if (!vertices || vertices->size() <= 2)
        return {};
    const QMatrix4x4 matrix = model.shapeMatrix();
    QList<QPointF> points;
    points.reserve(vertices->size());
    for (const QVector3D &v : *vertices) {
        const QVector3D p = matrix.map(v);
        points.append(QPointF(double(p.x()), double(p.y())));
    }
    return convexHull(std::move(points));
}
