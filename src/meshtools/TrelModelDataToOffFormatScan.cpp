/*
 * Cuts a surface mesh at a plane, grows rings of wall triangles from its longest border down to
 * one height, and fills the holes that remain. The three repair entry points share one path:
 * sources are taken from the scene, scanBaseMesh builds a new model from each, deliverResults puts
 * the models in place, and signals report the outcome. Within scanBaseMesh the order matters: the
 * walls are appended as plain vertex and index lists, so the mesh is rebuilt from those lists
 * before its holes are looked for. The two wall builders are chained by the border list, each
 * band's new ring being the border of the next.
 */
#include "meshtools/TrelMeshJobProgress.h"
#include "meshtools/TrelMeshtoolsLog.h"
#include "meshtools/TrelModelDataToOffFormat.h"

#include "meshlib/TrelMeshBorders.h"
#include "meshlib/TrelMeshConversion.h"
#include "meshlib/TrelMeshOperations.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"

#include <QDebug>
#include <QMatrix3x3>
#include <QVector2D>

#include <cmath>
#include <exception>

// Scan to model: an open intra-oral scan cut at a plane, walled down to a flat bottom ring,
// every hole closed, and handed over to replace the scan.

namespace {

// The border walk gives up after this many steps: a cycle that long is not a scan's edge.
constexpr std::size_t maxBorderSteps = 1000000;

// A point or direction in plan view, in double precision. Fold tests and offsets work here with z
// left out, so steps that pass over each other at different heights still count as crossing.
struct XY
{
    double x = 0;
    double y = 0;
};

XY operator-(XY a, XY b)
{
    return {a.x - b.x, a.y - b.y};
}

// Positive when b lies counter-clockwise of a seen from +Z: (1, 0) with (0, 1) gives 1. stepsTouch
// needs only the sign.
double cross(XY a, XY b)
{
    return a.x * b.y - a.y * b.x;
}

double dot(XY a, XY b)
{
    return a.x * b.x + a.y * b.y;
}

// Whether the steps p0→p1 and q0→q1 touch or cross: neither step has both ends of the other
// strictly on one side of its line, so steps on one common line touch.
bool stepsTouch(XY p0, XY p1, XY q0, XY q1)
{
    // Each product is negative when the two ends lie on opposite sides of the other step's line,
    // and zero when one lies on it. For p (0,0)→(2,0) and q (1,-1)→(1,1) the sides of q are -2 and
    // 2, the product is -4, and sideP is -4 too, so they cross.
    const double sideQ = cross(p1 - p0, q0 - p0) * cross(p1 - p0, q1 - p0);
    const double sideP = cross(q1 - q0, p0 - q0) * cross(q1 - q0, p1 - q0);
    return sideQ <= 0 && sideP <= 0;
}

// The ring point's window folds: its last step turns back, or meets an earlier step.
bool ringFolds(const QList<XY> &w)
{
    const qsizetype m = w.size();
    if (m < 4)
        return false;
    // A negative product means a turn of more than 90°; an exact right angle passes.
    if (dot(w[m - 1] - w[m - 2], w[m - 2] - w[m - 3]) < 0)
        return true;
    // The step just before the last one is left out, because it shares the point w[m - 2] and
    // would always count as touching. With 8 points, the steps starting at 0 to 4 are tested
    // against the step 6→7.
    for (qsizetype j = 0; j + 3 < m; ++j)
        if (stepsTouch(w[j], w[j + 1], w[m - 2], w[m - 1]))
            return true;
    return false;
}

// D turned 90° clockwise seen from +Z, as a unit vector; none for a vanishing direction.
XY outwardOffset(XY direction)
{
    // (1, 0) becomes (0, -1), which points away from the inside when the border is walked
    // counter-clockwise. For a border walked the other way it would point inwards.
    const XY o{direction.y, -direction.x};
    const double length2 = dot(o, o);
    if (length2 <= 1e-12)
        return {0, 0};
    if (std::abs(length2 - 1) <= 1e-12)
        return o;
    const double length = std::sqrt(length2);
    return {o.x / length, o.y / length};
}

} // namespace

// Only answers whether the mesh crosses itself; no repair is made here, whatever the name
// suggests.
bool TrelModelDataToOffFormat::isRepairSelfInterSectons(Mesh &mesh)
{
    return trelDoesSelfIntersect(mesh);
}

// The finish signal carries the same value here as after a success, so a listener can tell a
// refusal only by the second signal, which follows it.
void TrelModelDataToOffFormat::refuseScanJob(const char *job)
{
    qWarning("TrelModelDataToOffFormat::%s: the scan was not turned into a model", job);
    emit reapairScanDentalModelFinsh(true);
    emit cannotReapairScanDentalModel();
}

// Builds one walled and closed model from a source. The outputs result and selfIntersects are
// written only at the end, so a false return leaves both as the caller set them. A null cancel
// means that the work cannot be stopped; otherwise the flag is looked at between steps and before
// each hole, not inside a step.
bool TrelModelDataToOffFormat::scanBaseMesh(const Source &source, float cutHeight, float baseHeight,
                                            QVector3D normal, QVector3D point,
                                            const std::function<void(int)> &stage,
                                            QSharedPointer<TrelModelData> &result,
                                            bool &selfIntersects, const std::atomic<bool> *cancel)
{
    const auto cancelled = [cancel] { return cancel && cancel->load(); };
    if (!source.valid || !source.mesh)
        return false;
    // One NaN or infinity would spread through the plane and the bottom height into the vertices.
    for (const float value : {cutHeight, baseHeight, normal.x(), normal.y(), normal.z(), point.x(),
                              point.y(), point.z()})
        if (!std::isfinite(value))
            return false;
    Mesh mesh;
    if (!worldMeshOf(source, mesh))
        return false;

    // The point decides the kind of cut: at the origin the cut is level at cutHeight and the
    // normal is not used. That plane is -z + cutHeight = 0, whose left side is negative above the
    // cut.
    const bool tilted = point.x() != 0 || point.y() != 0 || point.z() != 0;
    double a = 0, b = 0, c = -1, d = cutHeight;
    if (tilted) {
        a = normal.x();
        b = normal.y();
        c = normal.z();
        // Chosen so that the plane passes through the point. The normal (0, 0, -1) with the point
        // (0, 0, 5) gives d = 5, the same plane as a level cut at height 5.
        d = -(double(normal.x()) * point.x() + double(normal.y()) * point.y()
              + double(normal.z()) * point.z());
    }
    const TrelOutcome clipped = trelClipByPlane(mesh, a, b, c, d);
    if (!clipped.ok()) {
        qWarning().noquote() << "scan base: the cut failed:" << clipped.message;
        return false;
    }
    float baseLevel = cutHeight;
    if (tilted) {
        // The plane turned level: its normal onto (0, 0, -1), about the origin.
        const QMatrix3x3 toLevel
            = QQuaternion::rotationTo(QVector3D(0, 0, -1), normal).toRotationMatrix().transposed();
        QMatrix4x4 rotation(toLevel);
        Mesh turned;
        if (!trelMappedSurfaceMesh(mesh, rotation, turned).ok())
            return false;
        mesh = std::move(turned);
        // Once the plane is level, any point on it gives its height. With the normal (-1, 0, 0)
        // and the point (5, 0, 0), the point turns to (0, 0, 5) and the level is 5. The mesh is
        // not turned back afterwards, so the finished model keeps this level attitude.
        baseLevel = rotation.map(point).z();
    }
    if (cancelled())
        return false;
    stage(2);

    auto data = QSharedPointer<TrelModelData>::create();
    // The lists start empty but must exist, since the wall builder writes through the pointers to
    // them.
    data->setVertexArray(QSharedPointer<QList<QVector3D>>::create());
    data->setIndiceArray(QSharedPointer<QList<unsigned int>>::create());
    data->setPickedFaceArray(QSharedPointer<QList<QVector2D>>::create());
    if (!offToScanDentalModelData(mesh, data.data(), baseLevel, baseHeight, 1, 1))
        return false;

    Mesh closed;
    const TrelOutcome converted = TrelModelDataToOffInternal(data.data(), closed);
    if (!converted.ok()) {
        qWarning().noquote() << "scan base: the walled scan was refused:" << converted.message;
        return false;
    }
    // Done before the borders are collected, since splitting vertices changes which halfedges make
    // up a border.
    trelDuplicateNonManifoldVertices(closed);
    const std::vector<TrelHalfedgeIndex> holes = trelBoundaryCycles(closed);
    stage(3);
    for (const TrelHalfedgeIndex h : holes) {
        if (cancelled())
            return false;
        // The holes were listed before any was filled, so a halfedge is tested again in case an
        // earlier filling has already taken it off the border.
        if (trelIsBorderHalfedge(closed, h))
            trelTriangulateHole(closed, h);
    }
    if (cancelled())
        return false;
    stage(4);

    selfIntersects = trelDoesSelfIntersect(closed);
    offToModelData(closed, data.data());
    result = data;
    return true;
}

void TrelModelDataToOffFormat::repairScanModelAndFairHole(TrelModelInstance *instance,
                                                          float cutHeight, float baseHeight,
                                                          QVector3D normal, QVector3D point)
{
    if (!instance)
        return;
    // The inner block ends the progress object's life before a signal goes out. Exceptions are
    // caught inside it, so a throwing step also ends in a refusal.
    bool ok = false;
    {
        TrelMeshJobProgress progress(captionAddingBase(), 5);
        progress.report(1);
        try {
            const QList<Source> sources = takeSources({instance});
            QSharedPointer<TrelModelData> data;
            bool selfIntersects = false;
            if (!sources.isEmpty()
                && scanBaseMesh(
                    sources.first(), cutHeight, baseHeight, normal, point,
                    [&progress](int s) { progress.report(s); }, data, selfIntersects)) {
                Placement placement;
                placement.removeIntersectingFaces = !selfIntersects;
                placement.position = sources.first().position;
                placement.names = {sources.first().entryPath};
                // An empty list of delivered instances counts as a failure, even though the mesh
                // itself was built.
                ok = !deliverResults({data}, placement, {instance}).isEmpty();
            }
        } catch (const std::exception &e) {
            qWarning() << "repairScanModelAndFairHole:" << e.what();
        } catch (...) {
            qWarning("repairScanModelAndFairHole failed");
        }
        progress.report(5);
    }
    if (!ok) {
        refuseScanJob("repairScanModelAndFairHole");
        return;
    }
    emit reapairScanDentalModelFinsh(true);
}

// Works as all or nothing: models are collected first and delivered together, so one scan that
// fails stops the loop and none is replaced. An empty list delivers nothing and still ends with
// the plain finish signal.
void TrelModelDataToOffFormat::repairScanModelListAndFairHole(QList<TrelModelInstance *> instances,
                                                              float cutHeight, float baseHeight,
                                                              QVector3D normal, QVector3D point)
{
    const int n = int(instances.size());
    bool ok = true;
    {
        // Each scan reports stages 2 to 4 shifted by 3 * i. Two scans give 2, 3, 4 and then 5, 6,
        // 7, with 1 before them and the closing 8 = 3 * 2 + 2 after.
        TrelMeshJobProgress progress(captionAddingBase(), 3 * n + 2);
        progress.report(1);
        try {
            const QList<Source> sources = takeSources(instances);
            QList<QSharedPointer<TrelModelData>> results;
            QStringList names;
            for (int i = 0; i < n && ok; ++i) {
                QSharedPointer<TrelModelData> data;
                bool selfIntersects = false;
                // Relies on takeSources giving one source per instance in the same order; a
                // shorter list would be read past its end.
                ok = scanBaseMesh(
                    sources.at(i), cutHeight, baseHeight, normal, point,
                    [&progress, i](int s) { progress.report(3 * i + s); }, data, selfIntersects);
                if (ok) {
                    results << data;
                    names << sources.at(i).entryPath;
                }
            }
            if (ok && n > 0) {
                Placement placement;
                placement.names = names;
                // A single scan is placed by its source's position; several are delivered with
                // inPlace set and no position given.
                if (n == 1) {
                    placement.position = sources.first().position;
                    placement.labeled = true;
                } else {
                    placement.inPlace = true;
                }
                ok = !deliverResults(results, placement, instances).isEmpty();
            }
        } catch (const std::exception &e) {
            qWarning() << "repairScanModelListAndFairHole:" << e.what();
            ok = false;
        } catch (...) {
            qWarning("repairScanModelListAndFairHole failed");
            ok = false;
        }
        progress.report(3 * n + 2);
    }
    if (!ok) {
        refuseScanJob("repairScanModelListAndFairHole");
        return;
    }
    emit reapairScanDentalModelFinsh(true);
}

// Adds the base as the first step of a longer chain. The steps, thickness, diameter and points are
// not used here, only passed on with the signal, whose instance is null after a cancel.
void TrelModelDataToOffFormat::repairScanModelHollowSpliteDighole(
    TrelModelInstance *instance, float cutHeight, float baseHeight, float wallThickness,
    float holeDiameter, QList<QVector3D> points, QList<bool> steps, QVector3D normal,
    QVector3D point)
{
    if (!instance)
        return;
    TrelModelInstance *created = nullptr;
    {
        // The chain takes a cancel once this step is in (see TrelMeshTools::cancelChain).
        TrelMeshJobProgress progress(captionAddingBase(), 5, true);
        progress.report(1);
        try {
            const QList<Source> sources = takeSources({instance});
            QSharedPointer<TrelModelData> data;
            bool selfIntersects = false;
            // The flag is read once more after scanBaseMesh returns, because its last look comes
            // before the self-intersection test and the copy into the result. Past this point the
            // delivery goes ahead.
            if (!sources.isEmpty()
                && scanBaseMesh(
                    sources.first(), cutHeight, baseHeight, normal, point,
                    [&progress](int s) { progress.report(s); }, data, selfIntersects, &chainStop)
                && !chainStop.load()) {
                qCDebug(lcTrelMeshtools)
                    << "repairScanModelHollowSpliteDighole: self-intersecting:" << selfIntersects;
                Placement placement;
                placement.removeIntersectingFaces = true;
                placement.position = sources.first().position;
                placement.names = {sources.first().entryPath};
                const QList<TrelModelInstance *> made
                    = deliverResults({data}, placement, {instance});
                if (!made.isEmpty())
                    created = made.first();
            }
        } catch (const std::exception &e) {
            qWarning() << "repairScanModelHollowSpliteDighole:" << e.what();
        } catch (...) {
            qWarning("repairScanModelHollowSpliteDighole failed");
        }
        progress.report(5);
    }
    // A cancel leaves the scan as it was and the chain, seeing no model, takes itself back
    // without a warning; a failure stops the chain here.
    if (!created && chainStop.load()) {
        emit unionReapairScanDentalModelFinsh(nullptr, steps, wallThickness, holeDiameter, points);
        return;
    }
    if (!created) {
        refuseScanJob("repairScanModelHollowSpliteDighole");
        return;
    }
    // A cancel that arrives after the delivery also ends here: the model exists, so it is passed
    // on and not reported as missing.
    emit unionReapairScanDentalModelFinsh(created, steps, wallThickness, holeDiameter, points);
}

// Replaces the lists in data with the repaired mesh and its wall bands. The mesh is rebuilt too,
// but gets no wall: only the lists hold the new triangles, so the caller has to build a mesh from
// them again.
bool TrelModelDataToOffFormat::offToScanDentalModelData(Mesh &mesh, TrelModelData *data,
                                                        float baseLevel, float baseHeight, int drop,
                                                        int spacing)
{
    if (!data)
        return false;
    // The clean rebuild: the mesh's own soup, repaired, oriented and tested as a polygon
    // mesh in every build type (a soup that fails the test would corrupt the mesh).
    ::offToModelData(mesh, *data);
    const TrelOutcome rebuilt = trelOrientedSoupMesh(*data, mesh);
    if (!rebuilt.ok()) {
        qWarning().noquote() << "offToScanDentalModelData: the cut scan is not a polygon mesh:"
                             << rebuilt.message;
        // The soup was already written into the lists, so they are emptied to keep a refused mesh
        // from being taken for a result.
        data->getVertexArray()->clear();
        data->getIndexArray()->clear();
        return false;
    }
    // Fresh from the soup the mesh has no removed elements: its vertex numbers are the
    // output's.
    ::offToModelData(mesh, *data);
    QList<QVector3D> &vertices = *data->getVertexArray();
    QList<unsigned int> &indices = *data->getIndexArray();

    QList<unsigned int> border;
    if (!scanDentalModeBorderIndexlist(mesh, border))
        return false;
    // A triangle hole has no edge to wall; a border no longer than the spacing would give a
    // ring of one point.
    if (border.size() <= 3) {
        qWarning("offToScanDentalModelData: the longest border has only %d vertices",
                 int(border.size()));
        return false;
    }
    // The length is measured in plan view, as the ring builder does, and leaves out the edge from
    // the last vertex back to the first.
    double length = 0;
    for (qsizetype i = 0; i + 1 < border.size(); ++i) {
        const QVector3D step = vertices.at(border.at(i + 1)) - vertices.at(border.at(i));
        length += std::hypot(double(step.x()), double(step.y()));
    }
    if (length <= spacing) {
        qWarning("offToScanDentalModelData: the longest border is too short for a wall");
        return false;
    }

    // With baseLevel 10, drop 1 and baseHeight 5 the bottom lies at 4.
    const float bottom = baseLevel - float(drop) - baseHeight;
    // Kind 1 makes a thinned ring set outwards, kind 2 a ring lowered by drop, kind 3 a ring at
    // the bottom height. The base is the vertex count before the band is added, so the new indices
    // are right only if the new vertices are appended directly after it and nothing else comes
    // between.
    auto band = [&](int kind) {
        QList<QVector3D> newVertices;
        QList<unsigned int> newIndices;
        QList<unsigned int> ring;
        const unsigned int base = unsigned(vertices.size());
        if (kind == 1)
            addTrigleToScanDentalMode(mesh, newVertices, newIndices, ring, border, base, spacing,
                                      drop);
        else
            addTrigleToScanDentalMode2(vertices, newVertices, newIndices, ring, border, base, drop,
                                       kind == 2, bottom);
        vertices << newVertices;
        indices << newIndices;
        border = ring;
    };
    band(1);
    // The middle band would reach the bottom or pass it. With a border at 10, drop 1 and
    // baseHeight 0.5, the first ring is at 9 and the bottom at 8.5, while another drop would lead
    // to 8.
    if (float(drop) >= baseHeight) {
        band(3);
    } else {
        band(2);
        band(3);
    }
    // One entry per index, not per triangle, and made last so that the wall's indices are counted.
    data->setPickedFaceArray(
        QSharedPointer<QList<QVector2D>>::create(indices.size(), QVector2D(0, 0)));
    return true;
}

bool TrelModelDataToOffFormat::scanDentalModeBorderIndexlist(Mesh &mesh,
                                                             QList<unsigned int> &border)
{
    border.clear();
    const std::vector<TrelHalfedgeIndex> cycles = trelBoundaryCycles(mesh);
    if (cycles.empty())
        return false;
    TrelHalfedgeIndex longest = trelNullHalfedge;
    std::size_t most = 0;
    for (const TrelHalfedgeIndex h : cycles) {
        // Longest means the most edges, not the greatest length; on a tie the first cycle stays.
        const std::size_t size = trelBorderCycleSize(mesh, h);
        if (size > most) {
            most = size;
            longest = h;
        }
    }
    std::vector<TrelVertexIndex> walk;
    // The direction of the walk sets both the side the ring is offset to and the facing of the
    // wall triangles. Walking the other way would turn the wall inside out. The walk also fails
    // when it needs more than the allowed steps.
    if (!trelBorderWalkBackwards(mesh, longest, maxBorderSteps, walk))
        return false;
    border.reserve(qsizetype(walk.size()));
    for (const TrelVertexIndex v : walk)
        border << unsigned(v);
    return true;
}

// Walks the border, gathers vertices until their run in plan exceeds the spacing, and makes one
// ring point per group: the group's average, moved one unit outwards and lowered by drop. With
// vertices at x = 0, 0.4, 0.8, 1.2 on a straight line and spacing 1, the third edge brings the run
// to 1.2, so the first three are averaged to x = 0.4.
void TrelModelDataToOffFormat::addTrigleToScanDentalMode(Mesh &mesh, QList<QVector3D> &newVertices,
                                                         QList<unsigned int> &newIndices,
                                                         QList<unsigned int> &ring,
                                                         QList<unsigned int> &border,
                                                         unsigned int base, int spacing, int drop)
{
    const qsizetype n = border.size();
    if (n < 3)
        return;
    auto pointOf = [&](qsizetype i) {
        const std::array<double, 3> p = trelPointOf(mesh, border.at(i));
        return QVector3D(float(p[0]), float(p[1]), float(p[2]));
    };
    auto triangle = [&newIndices](unsigned int p, unsigned int q, unsigned int r) {
        newIndices << p << q << r;
    };
    const auto R = [base](int j) { return base + unsigned(j); };
    const auto B = [&border](qsizetype i) { return border.at(i); };

    // k is the number of the next ring point and d the first border vertex of the open group. The
    // sums cover the vertices d to i, while L also counts the edge on to i + 1.
    int k = 0;
    qsizetype d = 0;
    double sx = 0, sy = 0, sz = 0, L = 0;
    XY previous;
    QList<XY> window;
    int rejections = 0;

    auto ringPoint = [&](qsizetype i, XY direction, bool folded) {
        const double c = double(i + 1 - d);
        const QVector3D average(float(sx / c), float(sy / c), float(sz / c));
        const XY offset = outwardOffset(direction);
        const QVector3D v(float(average.x() + offset.x), float(average.y() + offset.y),
                          average.z() - float(drop));
        newVertices << v;
        ring << R(k);
        bool kept = true;
        if (folded) {
            window << XY{v.x(), v.y()};
            if (window.size() > 8)
                window.removeFirst();
            // A folding point is taken back and its group is tied to the ring point before it,
            // which is why k steps down here and up again at the end. After five rejections in a
            // row the sixth point is kept even if it folds, so the ring goes on.
            if (ringFolds(window) && rejections <= 4) {
                newVertices.removeLast();
                ring.removeLast();
                window.removeLast();
                --k;
                ++rejections;
                kept = false;
            }
        }
        if (kept) {
            rejections = 0;
            // The average is kept without its offset, so the next direction follows the border and
            // not the shifted ring.
            previous = {average.x(), average.y()};
        }
        // Fills the gap between two neighbouring groups: they share the border vertex B(d), and
        // this triangle joins it to both ring points. A rejected point adds no ring edge, so it
        // needs none.
        if (kept && k > 0)
            triangle(B(d), R(k - 1), R(k));
        for (qsizetype m = d; m <= i; ++m)
            triangle(B(m + 1), B(m), R(k));
        // The last group closes the loop: one triangle takes the border edge from the last vertex
        // to the first, the other the ring edge back to R(0).
        if (i == n - 2) {
            triangle(B(0), B(n - 1), R(k));
            triangle(B(0), R(k), R(0));
        }
        ++k;
        sx = sy = sz = L = 0;
        d = i + 1;
    };

    for (qsizetype i = 0; i <= n - 2; ++i) {
        const QVector3D p = pointOf(i);
        const QVector3D q = pointOf(i + 1);
        sx += p.x();
        sy += p.y();
        sz += p.z();
        L += std::hypot(double(q.x() - p.x()), double(q.y() - p.y()));
        const QVector3D from = pointOf(d);
        const XY firstRule{double(p.x() - from.x()), double(p.y() - from.y())};
        if (L > spacing) {
            XY direction = firstRule;
            if (k > 0) {
                const double c = double(i + 1 - d);
                direction = {sx / c - previous.x, sy / c - previous.y};
            }
            ringPoint(i, direction, true);
        } else if (i == n - 2) {
            // What is left at the end makes a point however short its run, without the fold test.
            // Its direction runs from the last ring point towards the first, where the ring will
            // close.
            XY direction = firstRule;
            if (k > 0) {
                const QVector3D first = newVertices.first();
                const QVector3D last = newVertices.last();
                direction = {double(first.x() - last.x()), double(first.y() - last.y())};
            }
            ringPoint(i, direction, false);
        }
    }
}

// Puts one new point straight below each border point and joins the two rings with two triangles
// per edge. When relative is set the shape of the border is kept, lowered by drop; otherwise all
// points get the height z.
void TrelModelDataToOffFormat::addTrigleToScanDentalMode2(
    const QList<QVector3D> &vertices, QList<QVector3D> &newVertices,
    QList<unsigned int> &newIndices, QList<unsigned int> &ring, QList<unsigned int> &border,
    unsigned int base, int drop, bool relative, float z)
{
    const qsizetype n = border.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QVector3D p = vertices.at(border.at(i));
        newVertices << QVector3D(p.x(), p.y(), relative ? p.z() - float(drop) : z);
        ring << base + unsigned(i);
        const unsigned int N = base + unsigned(i);
        if (i > 0) {
            // With base 100 and the border 7, 8, 9, the step i = 1 gives (100, 8, 7) and (100,
            // 101, 8). The border edge runs 8→7 as in the first band, and the new edge 100→101 is
            // met in reverse by the next band, so the bands face the same way.
            newIndices << N - 1 << border.at(i) << border.at(i - 1);
            newIndices << N - 1 << N << border.at(i);
        }
        // Joins the last pair to the first; in the same example (102, 7, 9) and (102, 100, 7).
        if (i == n - 1) {
            newIndices << N << border.at(0) << border.at(n - 1);
            newIndices << N << base << border.at(0);
        }
    }
}
