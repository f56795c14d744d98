#include "scene/TrelInstanceLocation.h"

#include "scene/TrelModelInstance.h"

#include <QQuaternion>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <limits>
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

struct Span
{
    qint64 lo;
    qint64 hi;
};

// The whole millimetres t for which [boxLo + t, boxHi + t] meets [obLo - clearance,
// obHi + clearance]: with a clearance the boxes may stand exactly that far apart, without
// one they must not touch.
Span blockedSpan(double boxLo, double boxHi, double obLo, double obHi, double clearance)
{
    const double lo = obLo - clearance - boxHi;
    const double hi = obHi + clearance - boxLo;
    if (clearance > 0.0)
        return {qint64(std::floor(lo)) + 1, qint64(std::ceil(hi)) - 1};
    return {qint64(std::ceil(lo)), qint64(std::floor(hi))};
}

struct Grid
{
    TrelBoundingBoxf box; // the model at x = y = 0
    std::vector<TrelBoundingBoxf> obstacles;
    qint64 xLo = 0, xHi = -1, yLo = 0, yHi = -1;
};

// The whole-millimetre spots that keep the box on the tray.
bool makeGrid(Grid &grid, const QVector3D &area)
{
    const TrelBoundingBoxf &b = grid.box;
    grid.xLo = qint64(std::ceil(-area.x() / 2.0 - b.xMin()));
    grid.xHi = qint64(std::floor(area.x() / 2.0 - b.xMax()));
    grid.yLo = qint64(std::ceil(-area.y() / 2.0 - b.yMin()));
    grid.yHi = qint64(std::floor(area.y() / 2.0 - b.yMax()));
    return grid.xLo <= grid.xHi && grid.yLo <= grid.yHi;
}

// The free stretches of one row of the grid, in x order.
void freeSpans(const Grid &grid, qint64 y, double clearance, std::vector<Span> &blocked,
               std::vector<Span> &free)
{
    const TrelBoundingBoxf &b = grid.box;
    blocked.clear();
    for (const TrelBoundingBoxf &ob : grid.obstacles) {
        const Span rows = blockedSpan(b.yMin(), b.yMax(), ob.yMin(), ob.yMax(), clearance);
        if (y < rows.lo || y > rows.hi)
            continue;
        const Span cols = blockedSpan(b.xMin(), b.xMax(), ob.xMin(), ob.xMax(), clearance);
        if (cols.lo <= cols.hi)
            blocked.push_back(cols);
    }
    std::sort(blocked.begin(), blocked.end(),
              [](const Span &a, const Span &c) { return a.lo < c.lo; });
    free.clear();
    qint64 from = grid.xLo;
    for (const Span &s : blocked) {
        if (s.hi < from)
            continue;
        if (s.lo > grid.xHi)
            break;
        if (s.lo > from)
            free.push_back({from, s.lo - 1});
        from = std::max(from, s.hi + 1);
        if (from > grid.xHi)
            break;
    }
    if (from <= grid.xHi)
        free.push_back({from, grid.xHi});
}

// Rows of a tray far beyond any printer are visited in coarser steps.
qint64 rowStep(const Grid &grid)
{
    const qint64 rows = grid.yHi - grid.yLo + 1;
    return std::max<qint64>(1, (rows + 3999) / 4000);
}

bool nearestToCentre(const Grid &grid, double clearance, qint64 &bestX, qint64 &bestY)
{
    std::vector<Span> blocked, free;
    double best = std::numeric_limits<double>::infinity();
    const qint64 step = rowStep(grid);
    for (qint64 y = grid.yLo; y <= grid.yHi; y += step) {
        freeSpans(grid, y, clearance, blocked, free);
        for (const Span &s : free) {
            const qint64 x = std::clamp<qint64>(0, s.lo, s.hi);
            const double d = double(x) * double(x) + double(y) * double(y);
            if (d < best) {
                best = d;
                bestX = x;
                bestY = y;
            }
        }
    }
    return std::isfinite(best);
}

bool prepareGrid(Grid &grid, TrelModelInstance *instance,
                 const QList<QSharedPointer<TrelModelInstance>> &occupied, const QVector3D &area)
{
    grid.box = instance->getBoundingBox();
    if (!grid.box.valid())
        return false;
    for (const QSharedPointer<TrelModelInstance> &other : occupied) {
        if (!other || other.data() == instance)
            continue;
        const TrelBoundingBoxf box = other->getBoundingBox();
        // Boxes apart in height never meet, wherever the model goes on the tray.
        if (box.valid()
            && std::max(box.zMin(), grid.box.zMin()) <= std::min(box.zMax(), grid.box.zMax()))
            grid.obstacles.push_back(box);
    }
    return makeGrid(grid, area);
}

} // namespace

bool modelFitsHeight(const TrelModelInstance &instance, const QVector3D &buildArea)
{
    const TrelBoundingBoxf b = instance.getBoundingBox();
    return !b.valid() || (b.zMin() >= 0.0f && b.zMax() <= buildArea.z());
}

bool tallerThanPrinter(const TrelModelInstance &instance, const QVector3D &buildArea)
{
    // Far below a layer: the rounding of a mesh's corners, not a model too tall.
    constexpr float slack = 0.001f;
    const TrelBoundingBoxf b = instance.getBoundingBox();
    return b.valid() && b.zMax() - b.zMin() > buildArea.z() + slack;
}

Outcome findInstanceLocation(TrelModelInstance *instance,
                             const QList<QSharedPointer<TrelModelInstance>> &occupied,
                             const QVector3D &buildArea)
{
    if (!instance)
        return Outcome::NoTray;
    const float z = instance->getPosition().z();
    instance->setPosition(QVector3D(0.0f, 0.0f, z));
    if (!isUsableTray(buildArea))
        return Outcome::NoTray;
    const float trayW = buildArea.x();
    const float trayD = buildArea.y();

    const TrelBoundingBoxf b = instance->getBoundingBox();
    if (!b.valid())
        return Outcome::NoTray;
    const float bw = b.xMax() - b.xMin();
    const float bd = b.yMax() - b.yMin();
    if (bw >= trayW || bd >= trayD)
        return Outcome::TooLarge;

    std::vector<TrelBoundingBoxf> boxes;
    boxes.reserve(size_t(occupied.size()));
    for (const QSharedPointer<TrelModelInstance> &other : occupied) {
        if (!other || other.data() == instance)
            continue;
        const TrelBoundingBoxf box = other->getBoundingBox();
        if (box.valid())
            boxes.push_back(box);
    }
    if (boxes.empty())
        return Outcome::Placed;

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
                return Outcome::Placed;
            }
        }
    }

    // The neighbours' sides are few; the tray may still have room elsewhere. A long model
    // beside one in the middle of the tray (an arch beside an arch) often has room only
    // turned a quarter about the vertical: the heading of a model on the tray is the user's
    // least concern, a model laid into another one is not.
    const QQuaternion heading = instance->getAttitude();
    for (const float turn : {0.0f, 90.0f}) {
        instance->setAttitude(QQuaternion::fromAxisAndAngle(0.0f, 0.0f, 1.0f, turn) * heading);
        instance->setPosition(QVector3D(0.0f, 0.0f, z));
        Grid grid;
        if (prepareGrid(grid, instance, occupied, buildArea)) {
            qint64 x = 0, y = 0;
            // Clear by a hair rather than by nothing: a turned box's corners carry the
            // rounding of the turn, and touching boxes count as overlapping.
            if (nearestToCentre(grid, Gap, x, y) || nearestToCentre(grid, 0.01, x, y)) {
                instance->setPosition(QVector3D(float(x), float(y), z));
                return Outcome::Placed;
            }
        }
    }
    instance->setAttitude(heading);
    instance->setPosition(QVector3D(0.0f, 0.0f, z));

    const qint64 xlo = qint64(-trayW / 2.0f + bw / 2.0f);
    const qint64 xhi = qint64(trayW / 2.0f - bw / 2.0f);
    const qint64 ylo = qint64(-trayD / 2.0f + bd / 2.0f);
    const qint64 yhi = qint64(trayD / 2.0f - bd / 2.0f);
    if (xhi < xlo || yhi < ylo)
        return Outcome::NoFreePlace;
    const qint64 x = randomIn(xlo, xhi);
    const qint64 y = randomIn(ylo, yhi);
    instance->setPosition(QVector3D(float(x), float(y), z));
    return Outcome::NoFreePlace;
}

bool findCornerLocation(TrelModelInstance *instance,
                        const QList<QSharedPointer<TrelModelInstance>> &occupied,
                        const QVector3D &buildArea)
{
    if (!instance || !isUsableTray(buildArea))
        return false;
    const float z = instance->getPosition().z();
    const QVector3D before = instance->getPosition();
    instance->setPosition(QVector3D(0.0f, 0.0f, z));
    Grid grid;
    if (prepareGrid(grid, instance, occupied, buildArea)) {
        std::vector<Span> blocked, free;
        const qint64 step = rowStep(grid);
        for (qint64 y = grid.yLo; y <= grid.yHi; y += step) {
            freeSpans(grid, y, Gap, blocked, free);
            if (!free.empty()) {
                instance->setPosition(QVector3D(float(free.front().lo), float(y), z));
                return true;
            }
        }
    }
    instance->setPosition(before);
    return false;
}

} // namespace TrelInstanceLocation
