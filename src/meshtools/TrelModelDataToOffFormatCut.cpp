#include "meshtools/TrelModelDataToOffFormat.h"

#include "meshlib/TrelMeshClip.h"
#include "scene/TrelGetModelDataVisitor.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"

#include <QDebug>

#include <bitset>

// The plane cut: the part of a closed mesh behind a plane, in front of it, or both, each
// closed along the cut.

namespace {

using CutParts = QList<QSharedPointer<TrelModelData>>;

// How many parts a side code asks for, and whether the first is the one behind the normal.
bool cutSideValid(int side)
{
    return side == 1 || side == 2 || side == 3;
}

// The plane through point with normal n, in double from the float components; the clip
// keeps the side opposite to n.
TrelClipResult clipBehind(Mesh &mesh, const QVector3D &n, const QVector3D &p, bool volume)
{
    const double a = n.x(), b = n.y(), c = n.z();
    const double d = -(a * double(p.x()) + b * double(p.y()) + c * double(p.z()));
    return trelClipByPlane(mesh, a, b, c, d, volume);
}

// Cuts the converted source into the parts of side. The source is converted once by the
// caller: the second part clips a copy of it, not a second conversion. secondRetry clips the
// part in front once more without closing it when the closed clip gives no manifold result.
CutParts cutParts(TrelModelDataToOffFormat &worker, Mesh source, QVector3D &normal,
                  const QVector3D &point, int side, bool secondRetry)
{
    CutParts parts;
    const bool behind = side == 1 || side == 3;
    const bool front = side == 2 || side == 3;
    if (behind) {
        Mesh mesh = front ? source.copy() : std::move(source);
        if (!clipBehind(mesh, normal, point, true).ok())
            return {};
        auto data = QSharedPointer<TrelModelData>::create();
        worker.offToModelData(mesh, data.data());
        parts << data;
    }
    if (front) {
        normal = -normal;
        Mesh mesh = std::move(source);
        const TrelClipResult clipped = clipBehind(mesh, normal, point, true);
        if (!clipped.ok())
            return {};
        if (secondRetry && !clipped.manifold && !clipBehind(mesh, normal, point, false).ok())
            return {};
        auto data = QSharedPointer<TrelModelData>::create();
        worker.offToModelData(mesh, data.data());
        parts << data;
    }
    return parts;
}

// No exception leaves a slot: a part that cannot be made empties the list.
template<typename Cut>
CutParts guardedCut(Cut &&cut)
{
    try {
        return cut();
    } catch (...) {
        qWarning() << "QieFen: the cut failed";
        return {};
    }
}

} // namespace

QList<QSharedPointer<TrelModelData>> TrelModelDataToOffFormat::QieFen(QVector3D &normal,
                                                                      QVector3D &point,
                                                                      TrelModelData &modelData,
                                                                      int side, bool needtopo)
{
    Q_UNUSED(needtopo)
    if (!cutSideValid(side))
        return {};
    Mesh source;
    if (!TrelModelDataToOffInternal(&modelData, source).ok()) {
        qWarning() << "QieFen: the mesh cannot be converted";
        return {};
    }
    return guardedCut(
        [&] { return cutParts(*this, std::move(source), normal, point, side, false); });
}

QList<QSharedPointer<TrelModelData>> TrelModelDataToOffFormat::QieFen(QVector3D &normal,
                                                                      QVector3D &point,
                                                                      TrelModelData &modelData,
                                                                      int side)
{
    return QieFen(normal, point, modelData, side, true);
}

QList<QSharedPointer<TrelModelData>> TrelModelDataToOffFormat::QieFen1(QVector3D &normal,
                                                                       QVector3D &point,
                                                                       TrelModelInstance *instance,
                                                                       int side)
{
    if (!instance || !cutSideValid(side))
        return {};
    TrelGetModelDataVisitor visitor;
    instance->accept(visitor);
    if (!visitor.modelData())
        return {};
    QMatrix4x4 toWorld;
    instance->computeLocalToWorldMatrix(toWorld);
    Mesh source;
    if (!TrelModelDataToOffInternal(visitor.modelData(), source, toWorld).ok()) {
        qWarning() << "QieFen1: the mesh cannot be converted";
        return {};
    }
    // An odd number of mirrored axes turns the faces inside out, and a volume clip of an
    // inside-out mesh keeps the wrong side of its cut.
    if (std::bitset<3>(unsigned(instance->getMirrorFlag()) & 7u).count() % 2 == 1)
        trelReverseOrientation(source);
    return guardedCut(
        [&] { return cutParts(*this, std::move(source), normal, point, side, true); });
}
