#include "scene/TrelInstanceLocation.h"

#include "scene/TrelModelInstance.h"

#include <QRandomGenerator>

#include <cmath>
#include <vector>

namespace TrelInstanceLocation {

namespace {

bool overlaps(const TrelBoundingBoxf &a, const TrelBoundingBoxf &b)
{
    return std::max(a.xMin(), b.xMin()) <= std::min(a.xMax(), b.xMax())
           && std::max(a.yMin(), b.yMin()) <= std::min(a.yMax(), b.yMax())
           && std::max(a.zMin(), b.zMin()) <= std::min(a.zMax(), b.zMax());
}

bool isUsableTray(const QVector3D &area)
{
    for (int axis = 0; axis < 3; ++axis) {
        // Far beyond any printer; keeps the random bounds inside 32 bits.
        if (!std::isfinite(area[axis]) || area[axis] <= 0.0f || area[axis] > 1.0e6f)
            return false;
    }
    return true;
}

qint64 randomIn(qint64 lo, qint64 hi)
{
    // The process-wide generator, seeded by the system.
    const quint32 r = QRandomGenerator::global()->generate();
    const quint64 range = quint64(hi - lo + 1);
    return lo + qint64(quint64(r) % range);
}

} // namespace

void findInstanceLocation(TrelModelInstance *instance,
                          const QList<QSharedPointer<TrelModelInstance>> &occupied,
                          const QVector3D &buildArea)
{
    if (!instance)
        return;
    const float z = instance->getPosition().z();
    instance->setPosition(QVector3D(0.0f, 0.0f, z));
    if (!isUsableTray(buildArea))
        return;
    const float trayW = buildArea.x();
    const float trayD = buildArea.y();
    const float trayH = buildArea.z();

    const TrelBoundingBoxf b = instance->getBoundingBox();
    if (!b.valid())
        return;
    const float bw = b.xMax() - b.xMin();
    const float bd = b.yMax() - b.yMin();

    std::vector<TrelBoundingBoxf> boxes;
    boxes.reserve(size_t(occupied.size()));
    for (const QSharedPointer<TrelModelInstance> &other : occupied) {
        if (!other || other.data() == instance)
            continue;
        const TrelBoundingBoxf box = other->getBoundingBox();
        if (box.valid())
            boxes.push_back(box);
    }
    if (bw >= trayW || bd >= trayD || boxes.empty())
        return;

    const bool heightFits = b.zMin() >= 0.0f && b.zMax() <= trayH;
    if (heightFits) {
        for (const TrelBoundingBoxf &ob : boxes) {
            const float centreX = (ob.xMin() + ob.xMax()) / 2.0f;
            const float centreY = (ob.yMin() + ob.yMax()) / 2.0f;
            const struct
            {
                float x, y;
            } candidates[4] = {
                {ob.xMin() - (bw / 2.0f + Gap), centreY},
                {ob.xMax() + bw / 2.0f + Gap, centreY},
                {centreX, ob.yMax() + bd / 2.0f + Gap},
                {centreX, ob.yMin() - (bd / 2.0f + Gap)},
            };
            for (const auto &c : candidates) {
                const float cx = c.x;
                const float cy = c.y;
                if (b.xMin() + cx < -trayW / 2.0f || b.yMin() + cy < -trayD / 2.0f
                    || b.xMax() + cx > trayW / 2.0f || b.yMax() + cy > trayD / 2.0f)
                    continue;
                const TrelBoundingBoxf moved(b.xMin() + cx, b.yMin() + cy, b.zMin(), b.xMax() + cx,
                                             b.yMax() + cy, b.zMax());
                bool free = true;
                for (const TrelBoundingBoxf &obstacle : boxes) {
                    if (overlaps(moved, obstacle)) {
                        free = false;
                        break;
                    }
                }
                if (free) {
                    instance->setPosition(QVector3D(cx, cy, z));
                    return;
                }
            }
        }
    }

    const qint64 xlo = qint64(-trayW / 2.0f + bw / 2.0f);
    const qint64 xhi = qint64(trayW / 2.0f - bw / 2.0f);
    const qint64 ylo = qint64(-trayD / 2.0f + bd / 2.0f);
    const qint64 yhi = qint64(trayD / 2.0f - bd / 2.0f);
    if (xhi < xlo || yhi < ylo)
        return;
    const qint64 x = randomIn(xlo, xhi);
    const qint64 y = randomIn(ylo, yhi);
    instance->setPosition(QVector3D(float(x), float(y), z));
}

} // namespace TrelInstanceLocation
