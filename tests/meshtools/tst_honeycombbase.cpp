#include "MeshToolsTestMeshes.h"
#include "TrelTestMain.h"

#include "meshlib/TrelMeshOperations.h"
#include "meshtools/TrelModelDataToOffFormat.h"
#include "modelio/TrelModelLoader.h"
#include "scene/TrelMeshShells.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"

#include <QRegularExpression>
#include <QtMath>

#include <cmath>
#include <map>
#include <set>

namespace {

using Contours = QList<QList<QVector3D>>;

// A thin-walled horseshoe standing on z = 0, 70 x 50 mm, its opening toward +y: legs along
// x = +-33.75 from y 35 to 50 and a half circle of radius 33.75 round (0, 35) between them,
// walls 2.5 mm thick (they miss the three socket bores) and height mm high. Bottom points
// every millimetre or so along both edges. ring: a full ring of the radius instead, round
// (0, 35).
void addHorseshoe(QList<QVector3D> &v, QList<unsigned int> &f, float height, bool ring,
                  float radius)
{
    struct Sample
    {
        QVector2D at, out;
    };
    QList<Sample> path;
    const QVector2D centre(0, 35);
    if (ring) {
        for (int k = 0; k < 180; ++k) {
            const float a = qDegreesToRadians(2.0f * k);
            const QVector2D out(std::cos(a), std::sin(a));
            path.append({centre + radius * out, out});
        }
    } else {
        for (int y = 50; y > 35; --y)
            path.append({QVector2D(-radius, float(y)), QVector2D(-1, 0)});
        for (int k = 0; k <= 90; ++k) {
            const float a = qDegreesToRadians(180.0f + 2.0f * k);
            const QVector2D out(std::cos(a), std::sin(a));
            path.append({centre + radius * out, out});
        }
        for (int y = 36; y <= 50; ++y)
            path.append({QVector2D(radius, float(y)), QVector2D(1, 0)});
    }
    const auto first = unsigned(v.size());
    for (const Sample &s : path) {
        const QVector2D o = s.at + 1.25f * s.out, i = s.at - 1.25f * s.out;
        v << QVector3D(o, 0) << QVector3D(i, 0) << QVector3D(o, height) << QVector3D(i, height);
    }
    const auto tri = [&](unsigned a, unsigned b, unsigned c, const QVector3D &facing) {
        a += first;
        b += first;
        c += first;
        const QVector3D n = QVector3D::crossProduct(v[b] - v[a], v[c] - v[a]);
        if (QVector3D::dotProduct(n, facing) < 0)
            std::swap(b, c);
        f << a << b << c;
    };
    const auto quad = [&](unsigned a, unsigned b, unsigned c, unsigned d, const QVector3D &facing) {
        tri(a, b, c, facing);
        tri(a, c, d, facing);
    };
    const auto n = unsigned(path.size());
    const unsigned steps = ring ? n : n - 1;
    for (unsigned k = 0; k < steps; ++k) {
        const unsigned a = 4 * k, b = 4 * ((k + 1) % n);
        const QVector3D out((path[k].out + path[(k + 1) % n].out).normalized(), 0);
        quad(a + 0, b + 0, b + 1, a + 1, QVector3D(0, 0, -1));
        quad(a + 2, b + 2, b + 3, a + 3, QVector3D(0, 0, 1));
        quad(a + 0, b + 0, b + 2, a + 2, out);
        quad(a + 1, b + 1, b + 3, a + 3, -out);
    }
    if (!ring) {
        const unsigned e = 4 * (n - 1);
        quad(0, 1, 3, 2, QVector3D(0, 1, 0));
        quad(e, e + 1, e + 3, e + 2, QVector3D(0, 1, 0));
    }
}

QSharedPointer<TrelModelData> horseshoeMesh(float height = 10, bool ring = false)
{
    QList<QVector3D> v;
    QList<unsigned int> f;
    addHorseshoe(v, f, height, ring, 33.75f);
    return MeshToolsTest::meshOf(v, f);
}

// Two rings round (0, 35), radii 33.75 and 12: the outline's traces run along the outer
// ring's outside and the inner ring's inside, so the plate fills the gap between them, where
// the sockets stand.
QSharedPointer<TrelModelData> twoRingsMesh()
{
    QList<QVector3D> v;
    QList<unsigned int> f;
    addHorseshoe(v, f, 10, true, 33.75f);
    addHorseshoe(v, f, 10, true, 12.0f);
    return MeshToolsTest::meshOf(v, f);
}

QSharedPointer<TrelModelInstance> placedModel(const QSharedPointer<TrelModelData> &mesh,
                                              const QVector3D &position = {},
                                              const QQuaternion &attitude = {})
{
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(mesh);
    instance->setPosition(position);
    instance->setAttitude(attitude);
    return instance;
}

double signedArea(const QList<QVector3D> &contour)
{
    double area = 0;
    for (qsizetype k = 0; k < contour.size(); ++k) {
        const QVector3D &a = contour.at(k), &b = contour.at((k + 1) % contour.size());
        area += double(a.x()) * b.y() - double(b.x()) * a.y();
    }
    return area / 2;
}

// Parity of a ray's crossings, independent of CGAL; the direction avoids the axes the test
// meshes are built along.
bool insideSolid(const TrelModelData &mesh, const QVector3D &p)
{
    const QVector3D dir = QVector3D(0.5731f, 0.3189f, 0.7547f).normalized();
    const QList<QVector3D> &v = *mesh.getVertexArray();
    const QList<unsigned int> &idx = *mesh.getIndexArray();
    int hits = 0;
    for (qsizetype k = 0; k + 2 < idx.size(); k += 3) {
        const QVector3D a = v[idx[k]], e1 = v[idx[k + 1]] - a, e2 = v[idx[k + 2]] - a;
        const QVector3D h = QVector3D::crossProduct(dir, e2);
        const double det = QVector3D::dotProduct(e1, h);
        if (std::abs(det) < 1e-12)
            continue;
        const QVector3D s = p - a;
        const double u = QVector3D::dotProduct(s, h) / det;
        if (u < 0 || u > 1)
            continue;
        const QVector3D q = QVector3D::crossProduct(s, e1);
        const double w = QVector3D::dotProduct(dir, q) / det;
        if (w < 0 || u + w > 1)
            continue;
        if (QVector3D::dotProduct(e2, q) / det > 0)
            ++hits;
    }
    return hits % 2 == 1;
}

struct SolidCheck
{
    bool closed = false;
    bool boundsVolume = false;
    double volume = 0;
};

SolidCheck solidOf(TrelModelDataToOffFormat &worker, TrelModelData &data)
{
    SolidCheck check;
    Mesh mesh;
    if (!worker.TrelModelDataToOffInternal(&data, mesh).ok())
        return check;
    check.closed = trelIsClosed(mesh);
    check.boundsVolume = trelBoundsVolume(mesh);
    check.volume = trelVolume(mesh);
    return check;
}

QSharedPointer<TrelModelData> plateOf(const TrelModelDataToOffFormat::CounterGeometry &prism)
{
    QList<unsigned int> indices;
    for (const auto &t : prism.triangles)
        indices << t[0] << t[1] << t[2];
    return MeshToolsTest::meshOf(prism.vertices, indices);
}

QList<QVector3D> squareContour(float lo, float hi, bool clockwise)
{
    QList<QVector3D> c{{lo, lo, 0}, {hi, lo, 0}, {hi, hi, 0}, {lo, hi, 0}};
    if (clockwise)
        std::reverse(c.begin(), c.end());
    return c;
}

// The sockets of a box from y = 0 centred on x = 0, at their bores' mid-height.
const QList<QVector2D> &honeycombSockets()
{
    static const QList<QVector2D> sockets{{-25, 30.5f}, {0, 6.5f}, {25, 30.5f}};
    return sockets;
}

// The pieces a mesh falls into, its triangles joined through shared corners.
int honeycombShells(const TrelModelData &mesh)
{
    return trelShellCount(*mesh.getIndexArray(), mesh.getVertexArray()->size());
}

} // namespace

class tst_HoneycombBase : public QObject
{
    Q_OBJECT

private slots:
    void resourcesAreClosed_data();
    void resourcesAreClosed();
    void outlineModes_data();
    void outlineModes();
    void outlineOpeningAtPlusX();
    void outlineSectorsAndOrigin();
    void outlineAfterFloorDropAndLift();
    void prismSquareAndRing();
    void honeycombOnHorseshoe();
    void honeycombIsOnePiece_data();
    void honeycombIsOnePiece();
    void honeycombWindows();
    void honeycombStopsOnCancel();
    void honeycombStyles_data();
    void honeycombStyles();
    void appendShiftsAndRebuilds();
    void labelReachesIntoTheBase_data();
    void labelReachesIntoTheBase();
    void labelJoinsTheBase();

private:
    TrelModelDataToOffFormat worker;
};

void tst_HoneycombBase::resourcesAreClosed_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("triangles");
    QTest::addColumn<QVector3D>("size");
    QTest::newRow("socket blocks") << ":/Resources/three_cube.STL" << 3636 << QVector3D(60, 34, 5);
    QTest::newRow("window cutters")
        << ":/Resources/three_cube2.stl" << 36 << QVector3D(59.9f, 33.9f, 9.9f);
    QTest::newRow("lattice") << ":/Resources/Hexagonal_mesh.STL" << -1 << QVector3D(200, 130, 1);
}

void tst_HoneycombBase::resourcesAreClosed()
{
    QFETCH(QString, path);
    QFETCH(int, triangles);
    QFETCH(QVector3D, size);

    TrelModelLoader loader;
    QSharedPointer<TrelModelData> mesh;
    QVERIFY_THROWS_NO_EXCEPTION(mesh = loader.GetModelFromFile(path));
    QVERIFY(mesh);
    if (triangles >= 0)
        QCOMPARE(mesh->getIndexArray()->size(), 3 * triangles);
    TrelBoundingBoxf box;
    for (const QVector3D &p : *mesh->getVertexArray())
        box.expandBy(p);
    const QVector3D extent = box.maxPoint() - box.minPoint();
    if (triangles >= 0) {
        QVERIFY(std::abs(extent.x() - size.x()) < 1e-3f);
        QVERIFY(std::abs(extent.y() - size.y()) < 1e-3f);
        QVERIFY(std::abs(extent.z() - size.z()) < 1e-3f);
    } else {
        // Large enough to cover any tray's outline, one unit high.
        QVERIFY(extent.x() >= size.x() && extent.y() >= size.y());
        QVERIFY(std::abs(extent.z() - size.z()) < 1e-4f);
    }
    // Centred on its box by the loader.
    QVERIFY(box.center().length() < 1e-3f);
    const SolidCheck solid = solidOf(worker, *mesh);
    QVERIFY(solid.closed);
    QVERIFY(solid.boundsVolume);
    QVERIFY(solid.volume > 0);
}

void tst_HoneycombBase::outlineModes_data()
{
    QTest::addColumn<bool>("ring");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("contours");
    QTest::newRow("horseshoe, mode 0: the outer trace") << false << 0 << 1;
    QTest::newRow("horseshoe, mode 1: both traces") << false << 1 << 2;
    QTest::newRow("horseshoe, mode 2: one joined contour") << false << 2 << 1;
    QTest::newRow("horseshoe, mode 3: the opening's four points") << false << 3 << 1;
    QTest::newRow("horseshoe, unknown mode") << false << 4 << 0;
    QTest::newRow("ring, mode 2: both traces") << true << 2 << 2;
    QTest::newRow("ring, mode 3: both traces") << true << 3 << 2;
}

void tst_HoneycombBase::outlineModes()
{
    QFETCH(bool, ring);
    QFETCH(int, mode);
    QFETCH(int, contours);

    const auto model = placedModel(horseshoeMesh(10, ring));
    const Contours traces = worker.getInstanceBaseCounter2(model.data(), 1);
    QCOMPARE(traces.size(), 2);
    const QList<QVector3D> &outer = traces.at(0), &inner = traces.at(1);
    // Outer counter-clockwise and inner clockwise seen from above, round the box centre.
    QVERIFY(outer.size() > 60 && inner.size() > 30);
    QVERIFY(signedArea(outer) > 0);
    QVERIFY(signedArea(inner) < 0);
    const QVector3D centre(0, 25, 0);
    for (const QVector3D &p : outer)
        QVERIFY(std::abs((p - centre).length()) > 20);

    const Contours result = worker.getInstanceBaseCounter2(model.data(), mode);
    QCOMPARE(result.size(), contours);
    if (mode == 0 || mode == 1 || (ring && mode >= 2)) {
        QCOMPARE(result.first(), outer);
        if (contours == 2)
            QCOMPARE(result.at(1), inner);
    } else if (mode == 2) {
        const QList<QVector3D> &joined = result.first();
        QCOMPARE(joined.size(), outer.size() + inner.size());
        QVERIFY(signedArea(joined) > 0);
        // It runs along the outer edge up to the opening, crosses the wall's end, follows the
        // inner edge the other way round and crosses back: a band with no step across the
        // opening.
        for (qsizetype k = 0; k < joined.size(); ++k)
            QVERIFY((joined.at((k + 1) % joined.size()) - joined.at(k)).length() < 4);
    } else if (mode == 3) {
        const QList<QVector3D> &opening = result.first();
        QCOMPARE(opening.size(), 4);
        // The ends of the two legs, outer then inner edge, at the opening's side.
        for (const QVector3D &p : opening) {
            QVERIFY(p.y() > 45);
            QVERIFY(std::abs(std::abs(p.x()) - 33.75f) < 1.3f);
        }
    }
}

void tst_HoneycombBase::outlineOpeningAtPlusX()
{
    // The horseshoe turned so that its opening holds direction 0: the closing step of each
    // trace crosses the opening and is not a step the join considers.
    const auto model
        = placedModel(horseshoeMesh(), QVector3D(), QQuaternion::fromAxisAndAngle(0, 0, 1, -90));
    const Contours traces = worker.getInstanceBaseCounter2(model.data(), 1);
    const QList<QVector3D> &outer = traces.at(0), &inner = traces.at(1);
    const auto largestStep = [](const QList<QVector3D> &trace) {
        qsizetype gap = 0;
        for (qsizetype i = 1; i + 1 < trace.size(); ++i)
            if ((trace[i + 1] - trace[i]).length() > (trace[gap + 1] - trace[gap]).length())
                gap = i;
        return gap;
    };
    const qsizetype go = largestStep(outer), gi = largestStep(inner);
    const Contours joined = worker.getInstanceBaseCounter2(model.data(), 2);
    QCOMPARE(joined.size(), 1);
    QCOMPARE(joined.first().size(), outer.size() + inner.size());
    QCOMPARE(joined.first().at(go), outer.at(go));
    QCOMPARE(joined.first().at(go + 1), inner.at(gi + 1));
    QCOMPARE(joined.first().last(), outer.last());
}

void tst_HoneycombBase::outlineSectorsAndOrigin()
{
    // Only p and q lie on the tray; the two raised corners set the box centre to the origin.
    const float r = 5;
    const QVector3D p(r * std::cos(qDegreesToRadians(4.5f)), r * std::sin(qDegreesToRadians(4.5f)),
                      0);
    const QVector3D q(6 * std::cos(qDegreesToRadians(6.0f)), 6 * std::sin(qDegreesToRadians(6.0f)),
                      0);
    const auto sectors = placedModel(
        MeshToolsTest::meshOf({{-10, -10, 5}, p, q, {10, 10, 5}}, {0, 1, 2, 0, 2, 3}));
    const Contours traces = worker.getInstanceBaseCounter2(sectors.data(), 1);
    QCOMPARE(traces.size(), 2);
    // p, 1.5 degrees off direction 1, falls into 1 and 2: outer 1 holds it, q (only in
    // direction 2) is the farther in 2, and p the nearer in both.
    QCOMPARE(traces.at(0), (QList<QVector3D>{p, q}));
    QCOMPARE(traces.at(1), (QList<QVector3D>{p}));

    // A box with a bottom corner at the origin: that corner is never stored.
    const auto corner = placedModel(MeshToolsTest::box(QVector3D(0, 0, 0), QVector3D(10, 10, 5)));
    const Contours around = worker.getInstanceBaseCounter2(corner.data(), 1);
    QCOMPARE(around.size(), 2);
    QVERIFY(!around.at(0).isEmpty());
    for (const QList<QVector3D> &trace : around)
        QVERIFY(!trace.contains(QVector3D(0, 0, 0)));
}

void tst_HoneycombBase::outlineAfterFloorDropAndLift()
{
    const QList<QVector3D> reference
        = worker.getInstanceBaseCounter2(placedModel(horseshoeMesh()).data(), 2).value(0);
    QVERIFY(reference.size() > 100);

    // A model centred on its box and dropped onto the floor at x = 37.3; its bottom vertices
    // scatter by a few hundred-thousandths of a millimetre, as rounding leaves them after a
    // drop, so that most of them miss z = 0 by more than 1e-6.
    auto dropMesh = horseshoeMesh();
    QList<QVector3D> &dropPoints = *dropMesh->getVertexArray();
    for (qsizetype k = 0; k < dropPoints.size(); ++k) {
        dropPoints[k] -= QVector3D(0, 25, 5);
        if (dropPoints[k].z() < 0)
            dropPoints[k].setZ(dropPoints[k].z() + 2e-5f * float(k % 3));
    }
    const auto dropped = placedModel(dropMesh, QVector3D(37.3f, 0, 5));
    QMatrix4x4 toWorld;
    dropped->computeLocalToWorldMatrix(toWorld);
    int offZero = 0;
    for (const QVector3D &v : dropPoints) {
        const float z = toWorld.map(v).z();
        if (std::abs(z) >= 1e-6f && std::abs(z) < 1e-4f)
            ++offZero;
    }
    QVERIFY(offZero > 100);
    const Contours outline = worker.getInstanceBaseCounter2(dropped.data(), 1);
    const Contours upright = worker.getInstanceBaseCounter2(placedModel(horseshoeMesh()).data(), 1);
    QCOMPARE(outline.size(), 2);
    // Ties between sectors may fall otherwise; the outline is whole all the same.
    QVERIFY(std::abs(outline.at(0).size() - upright.at(0).size()) <= 3);
    QVERIFY(std::abs(outline.at(1).size() - upright.at(1).size()) <= 3);

    // Lifted by 1 mm: no bottom points, two empty traces, and no base.
    const auto lifted = placedModel(horseshoeMesh(), QVector3D(0, 0, 1));
    const Contours none = worker.getInstanceBaseCounter2(lifted.data(), 1);
    QCOMPARE(none.size(), 2);
    QVERIFY(none.at(0).isEmpty() && none.at(1).isEmpty());
    QVERIFY(worker.getInstanceBaseCounter2(lifted.data(), 2).isEmpty());
    QVERIFY(worker.createHexagonalInstace2(lifted.data(), 1.99f, 1, 1).isEmpty());
}

void tst_HoneycombBase::prismSquareAndRing()
{
    const TrelModelDataToOffFormat::CounterGeometry square
        = worker.getCounterGeometry(Contours{squareContour(0, 10, false)}, 2);
    QCOMPARE(square.vertices.size(), 8);
    QCOMPARE(square.triangles.size(), 12);
    for (int k = 0; k < 4; ++k) {
        QCOMPARE(square.vertices.at(k).z(), 0.0f);
        QCOMPARE(square.vertices.at(4 + k).z(), 2.0f);
    }
    auto squarePlate = plateOf(square);
    SolidCheck solid = solidOf(worker, *squarePlate);
    QVERIFY(solid.closed && solid.boundsVolume);
    QVERIFY(std::abs(solid.volume - 200) < 1e-6);

    const TrelModelDataToOffFormat::CounterGeometry ring = worker.getCounterGeometry(
        Contours{squareContour(-10, 10, false), squareContour(-5, 5, true)}, 3);
    auto ringPlate = plateOf(ring);
    solid = solidOf(worker, *ringPlate);
    QVERIFY(solid.closed && solid.boundsVolume);
    QVERIFY(std::abs(solid.volume - (400 - 100) * 3) < 1e-6);
    QVERIFY(!insideSolid(*ringPlate, QVector3D(0.3f, 0.2f, 1.5f)));
    QVERIFY(insideSolid(*ringPlate, QVector3D(7.3f, 0.2f, 1.5f)));
    // The hole's walls (the last eight triangles) face into the hole.
    for (qsizetype k = ring.triangles.size() - 8; k < ring.triangles.size(); ++k) {
        const auto &t = ring.triangles.at(k);
        const QVector3D a = ring.vertices[t[0]], b = ring.vertices[t[1]], c = ring.vertices[t[2]];
        const QVector3D n = QVector3D::crossProduct(b - a, c - a);
        const QVector3D mid = (a + b + c) / 3;
        QVERIFY(QVector3D::dotProduct(n, QVector3D(-mid.x(), -mid.y(), 0)) > 0);
    }

    // Nothing to fill; a contour of two points takes no part; the variants without a height
    // raise by 1 mm, and the stored outline is empty.
    QVERIFY(worker.getCounterGeometry(Contours{}, 2).vertices.isEmpty());
    QVERIFY(worker.getCounterGeometry(Contours{{{0, 0, 0}, {1, 0, 0}}}, 2).triangles.isEmpty());
    const auto unit = worker.getCounterGeometry(squareContour(0, 10, false));
    QCOMPARE(unit.vertices.size(), 8);
    QCOMPARE(unit.vertices.last().z(), 1.0f);
    QVERIFY(worker.getCounterGeometry().vertices.isEmpty());
}

void tst_HoneycombBase::honeycombOnHorseshoe()
{
    // The plate's outline stands off the model's walls, so rounding the union to floats folds
    // nothing: the mesh needs no mending.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("mending")));
    auto modelMesh = horseshoeMesh();
    const auto model = placedModel(modelMesh);
    const QList<QVector3D> before = *modelMesh->getVertexArray();
    const QList<QSharedPointer<TrelModelData>> based
        = worker.createHexagonalInstace2(model.data(), 1.99f, 1, 1);
    QCOMPARE(based.size(), 1);
    TrelModelData &mesh = *based.first();
    QCOMPARE(*modelMesh->getVertexArray(), before);
    const SolidCheck solid = solidOf(worker, mesh);
    QVERIFY(solid.closed);
    QVERIFY(solid.boundsVolume);
    for (const QVector2D &socket : honeycombSockets()) {
        // The bore opens downward from z 0.01 to its ceiling at 4.01.
        QVERIFY2(!insideSolid(mesh, QVector3D(socket, 2.0f)), "a bore is filled");
        QVERIFY2(insideSolid(mesh, QVector3D(socket + QVector2D(4.2f, 0.3f), 2.5f)),
                 "a block wall is missing");
        QVERIFY2(insideSolid(mesh, QVector3D(socket + QVector2D(0.3f, 0.2f), 4.6f)),
                 "a block's top is missing");
        QVERIFY(!insideSolid(mesh, QVector3D(socket + QVector2D(0.3f, 0.2f), 5.3f)));
    }
    // The model is kept, standing on the tray.
    QVERIFY(insideSolid(mesh, QVector3D(-33.6f, 45.2f, 5.1f)));
    float lowest = 1e9f;
    for (const QVector3D &v : *mesh.getVertexArray())
        lowest = std::min(lowest, v.z());
    QVERIFY(std::abs(lowest) < 1e-4f);

    // The result depends only on the model and the arguments.
    const QList<QSharedPointer<TrelModelData>> again
        = worker.createHexagonalInstace2(model.data(), 1.99f, 1, 1);
    QCOMPARE(again.size(), 1);
    // The same solid: the corefinement may split flat regions into other triangles from one
    // call to the next, so the solid is compared, not its triangles.
    const SolidCheck second = solidOf(worker, *again.first());
    QVERIFY(second.boundsVolume);
    QVERIFY(std::abs(second.volume - solid.volume) < 1e-4 * solid.volume);
    TrelBoundingBoxf first, next;
    for (const QVector3D &v : *mesh.getVertexArray())
        first.expandBy(v);
    for (const QVector3D &v : *again.first()->getVertexArray())
        next.expandBy(v);
    QVERIFY((first.minPoint() - next.minPoint()).length() < 1e-4f);
    QVERIFY((first.maxPoint() - next.maxPoint()).length() < 1e-4f);
    for (const QVector2D &socket : honeycombSockets())
        QVERIFY(!insideSolid(*again.first(), QVector3D(socket, 2.0f)));
}

void tst_HoneycombBase::honeycombIsOnePiece_data()
{
    QTest::addColumn<float>("radius");
    QTest::addColumn<bool>("openTowardBlocks");
    // The sockets stand 25 mm either side of the middle: on a wide horseshoe a block stands
    // in its opening, where the plate does not reach, on a narrow one beside it.
    QTest::newRow("narrow, the side blocks beside it") << 21.0f << false;
    QTest::newRow("the blocks over its walls") << 26.5f << false;
    QTest::newRow("wide, a block in its opening") << 33.75f << false;
    // A wide arch open on the sockets' side, as a scan stands: the middle block deep in the
    // opening, far from either leg, and the side blocks just inside the curve.
    QTest::newRow("wide arch open toward the blocks") << 33.75f << true;
}

// Whatever the plate does not reach would lie loose on the tray: the base is one closed
// piece, free of crossing and degenerate triangles, and the same every time.
void tst_HoneycombBase::honeycombIsOnePiece()
{
    QFETCH(float, radius);
    QFETCH(bool, openTowardBlocks);
    QList<QVector3D> v;
    QList<unsigned int> f;
    addHorseshoe(v, f, 10, false, radius);
    if (openTowardBlocks) {
        // Mirrored across y = 25, the box stays where it was.
        for (QVector3D &p : v)
            p.setY(50 - p.y());
        for (qsizetype k = 0; k + 2 < f.size(); k += 3)
            std::swap(f[k + 1], f[k + 2]);
    }
    // The sockets stand by the box's front edge.
    float front = 1e9f;
    for (const QVector3D &p : v)
        front = std::min(front, p.y());
    const auto model = placedModel(MeshToolsTest::meshOf(v, f));
    int triangles = -1;
    for (int run = 0; run < 2; ++run) {
        const QList<QSharedPointer<TrelModelData>> based
            = worker.createHexagonalInstace2(model.data(), 1.99f, 1, 1);
        QCOMPARE(based.size(), 1);
        const TrelModelData &mesh = *based.first();
        QCOMPARE(honeycombShells(mesh), 1);
        Mesh solid;
        QVERIFY(worker.TrelModelDataToOffInternal(const_cast<TrelModelData *>(&mesh), solid).ok());
        QVERIFY(trelIsClosed(solid));
        QVERIFY(trelBoundsVolume(solid));
        QVERIFY(!trelDoesSelfIntersect(solid));
        // The model itself is kept, and every socket with it: a block's top over an open
        // bore.
        QVERIFY(
            insideSolid(mesh, QVector3D(-radius + 0.2f, openTowardBlocks ? 4.8f : 45.2f, 5.1f)));
        int sockets = 0;
        for (const QVector2D &socket : honeycombSockets())
            if (const QVector2D at = socket + QVector2D(0, front);
                !insideSolid(mesh, QVector3D(at, 2.0f))
                && insideSolid(mesh, QVector3D(at + QVector2D(0.3f, 0.2f), 4.6f)))
                ++sockets;
        QCOMPARE(sockets, 3);
        if (run == 1)
            QCOMPARE(int(mesh.getIndexArray()->size() / 3), triangles);
        triangles = int(mesh.getIndexArray()->size() / 3);
    }
}

void tst_HoneycombBase::honeycombWindows()
{
    // Under each block a 9.9 mm window through the plate, seen below the block's floor
    // (z 0.01): empty wherever the lattice alone has a wall, while the plate stays under the
    // block's 0.05 mm ledge round the window and beside the block. Points in the model's own
    // walls are left out.
    auto modelMesh = twoRingsMesh();
    const auto model = placedModel(modelMesh);
    const QList<QSharedPointer<TrelModelData>> based
        = worker.createHexagonalInstace2(model.data(), 1.99f, 1, 1);
    QCOMPARE(based.size(), 1);
    const TrelModelData &mesh = *based.first();
    QVERIFY(solidOf(worker, *based.first()).boundsVolume);
    const QList<QSharedPointer<TrelModelData>> plain
        = worker.createHexagonalInstace2(model.data(), 1.99f, 1, 0);
    QCOMPARE(plain.size(), 1);
    for (const QVector2D &socket : honeycombSockets()) {
        int inWindow = 0, onLedge = 0, beside = 0;
        const auto sample = [&](float u, float v) {
            const QVector3D p(socket + QVector2D(u, v), 0.005f);
            if (insideSolid(*modelMesh, p) || !insideSolid(*plain.first(), p))
                return;
            const float reach = std::max(std::abs(u), std::abs(v));
            if (reach < 4.9f) {
                ++inWindow;
                QVERIFY2(!insideSolid(mesh, p), "a window is closed");
            } else {
                ++(reach < 5.0f ? onLedge : beside);
                QVERIFY2(insideSolid(mesh, p), "the plate round a window is missing");
            }
        };
        for (float u = -4.8f; u <= 4.8f; u += 0.4f)
            for (float v = -4.8f; v <= 4.8f; v += 0.4f)
                sample(u, v);
        for (float t = -4.9f; t <= 4.9f; t += 0.2f)
            for (float edge : {-5.5f, -4.975f, 4.975f, 5.5f}) {
                sample(edge, t);
                sample(t, edge);
            }
        QVERIFY2(inWindow > 0 && onLedge > 0 && beside > 0, "no lattice wall met a window");
    }
}

// The chain's cancel reaches the base's booleans: a cancelled worker gives no base (and no
// label union) rather than finishing them, and once the next chain clears it, the base is
// made again.
void tst_HoneycombBase::honeycombStopsOnCancel()
{
    const auto model = placedModel(horseshoeMesh());
    TrelModelDataToOffFormat cancelled;
    cancelled.cancel();
    QVERIFY(cancelled.isChainStopped());
    QVERIFY(cancelled.createHexagonalInstace2(model.data(), 1.99f, 1, 1).isEmpty());
    QVERIFY(cancelled.createHexagonalInstace2(model.data(), 1.99f, 1, 0).isEmpty());
    const QSharedPointer<TrelModelData> box = MeshToolsTest::tetrahedron();
    QVERIFY(!cancelled.unitedWithLabel(*box, *MeshToolsTest::tetrahedron()));
    cancelled.clearCancel();
    QVERIFY(!cancelled.isChainStopped());
    const QList<QSharedPointer<TrelModelData>> based
        = cancelled.createHexagonalInstace2(model.data(), 1.99f, 1, 1);
    QCOMPARE(based.size(), 1);
    QCOMPARE(honeycombShells(*based.first()), 1);
    // The shut-down stops a chain step too, and no clearing of a cancel lifts it.
    TrelModelDataToOffFormat stopping;
    stopping.stopForShutdown();
    stopping.clearCancel();
    QVERIFY(stopping.isChainStopped());
    QVERIFY(stopping.createHexagonalInstace2(model.data(), 1.99f, 1, 1).isEmpty());
}

void tst_HoneycombBase::honeycombStyles_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("sockets");
    QTest::addColumn<int>("expected"); // 0 none, 1 lattice only, 2 with sockets
    QTest::newRow("style 0") << 0 << 1 << 0;
    QTest::newRow("style 2") << 2 << 1 << 0;
    QTest::newRow("style 3, sockets 2") << 3 << 2 << 0;
    QTest::newRow("unknown style") << 7 << 1 << 0;
    QTest::newRow("style 1, sockets 2") << 1 << 2 << 2;
    QTest::newRow("style 1, sockets 0") << 1 << 0 << 1;
}

void tst_HoneycombBase::honeycombStyles()
{
    QFETCH(int, style);
    QFETCH(int, sockets);
    QFETCH(int, expected);

    QTest::failOnWarning(QRegularExpression(QStringLiteral("mending")));
    const auto model = placedModel(horseshoeMesh());
    const QList<QSharedPointer<TrelModelData>> based
        = worker.createHexagonalInstace2(model.data(), 1.99f, style, sockets);
    QCOMPARE(based.size(), expected ? 1 : 0);
    if (!expected)
        return;
    QVERIFY(solidOf(worker, *based.first()).boundsVolume);
    for (const QVector2D &socket : honeycombSockets())
        QCOMPARE(insideSolid(*based.first(), QVector3D(socket + QVector2D(4.2f, 0.3f), 2.5f)),
                 expected == 2);
}

void tst_HoneycombBase::appendShiftsAndRebuilds()
{
    auto target = MeshToolsTest::box(QVector3D(0, 0, 0), QVector3D(4, 4, 4));
    const auto added = MeshToolsTest::tetrahedron();
    target->setBuffersCreated(true);
    const auto n = target->getVertexArray()->size();
    const auto j = target->getIndexArray()->size();
    const auto m = added->getVertexArray()->size();
    const auto k = added->getIndexArray()->size();
    const auto instance = placedModel(target);
    worker.addMeshToInstance(instance.data(), added.data());

    QCOMPARE(target->getVertexArray()->size(), n + m);
    QCOMPARE(target->getIndexArray()->size(), j + k);
    for (qsizetype i = j; i < j + k; ++i) {
        QVERIFY(target->getIndexArray()->at(i) >= n);
        QVERIFY(target->getIndexArray()->at(i) < n + m);
    }
    QCOMPARE(target->getVertexArray()->mid(n), *added->getVertexArray());
    QCOMPARE(target->getPickedFaceArray()->size(), j + k);
    QVERIFY(target->getNormalArray() && target->getColorArray());
    QCOMPARE(target->getNormalArray()->size(), j + k);
    QCOMPARE(target->getColorArray()->size(), j + k);
    QVERIFY(target->getFaceArray());
    QCOMPARE(qsizetype(target->getFaceArray()->size()), (j + k) / 3);
    QVERIFY(!target->getBuffersCreated());

    // Appended to itself: the arrays it read from are its own.
    worker.addMeshToModelData(added.data(), added.data());
    QCOMPARE(added->getVertexArray()->size(), 2 * m);
    QCOMPARE(added->getIndexArray()->last(), unsigned(m + MeshToolsTest::tetraIndices().last()));
}

void tst_HoneycombBase::labelReachesIntoTheBase_data()
{
    QTest::addColumn<bool>("blocked");
    QTest::newRow("the arch's opening is free") << false;
    QTest::newRow("a post stands in the opening") << true;
}

void tst_HoneycombBase::labelReachesIntoTheBase()
{
    QFETCH(bool, blocked);

    const auto model = placedModel(horseshoeMesh());
    // The based mesh in scene coordinates: here the model itself, and a post at its centre.
    auto base = horseshoeMesh();
    if (blocked) {
        const auto post = MeshToolsTest::box(QVector3D(-3, 20, 0), QVector3D(3, 30, 5));
        worker.addMeshToModelData(base.data(), post.data());
    }
    // The plate's extent as the QR label has it: 21 modules and the tab beyond them.
    auto label = MeshToolsTest::box(QVector3D(-10, -10, 0), QVector3D(11, 26, 2));
    QVERIFY(worker.placeLabelOnBase(label.data(), base.data(), model.data()));
    TrelBoundingBoxf placed;
    for (const QVector3D &v : *label->getVertexArray())
        placed.expandBy(v);
    QCOMPARE(placed.zMin(), 0.0f);
    QCOMPARE(placed.xMin() + 10.5f, 0.0f);
    if (blocked)
        QVERIFY(placed.yMin() > 27);
    // Its front edge reaches into the base, by no more than the overlap and one step.
    int within = 0;
    for (const QVector3D &v : *base->getVertexArray()) {
        if (v.x() > placed.xMin() && v.x() < placed.xMax() && v.y() > placed.yMin()
            && v.y() < placed.yMax() && v.z() < placed.zMax() + 1) {
            ++within;
            QVERIFY(v.y() <= placed.yMin() + 1.75f + 1e-3f);
        }
    }
    QVERIFY(within > 0);
    QVERIFY(!worker.placeLabelOnBase(nullptr, base.data(), model.data()));
}

void tst_HoneycombBase::labelJoinsTheBase()
{
    // A plate wide enough to carry the three sockets.
    const auto model = placedModel(twoRingsMesh());
    const QList<QSharedPointer<TrelModelData>> based
        = worker.createHexagonalInstace2(model.data(), 1.99f, 1, 1);
    QCOMPARE(based.size(), 1);
    const SolidCheck alone = solidOf(worker, *based.first());
    QSharedPointer<TrelModelData> label(worker.createStlQrCode(QStringLiteral("TREL-DENTAL")));
    QVERIFY(label);
    QVERIFY(worker.placeLabelOnBase(label.data(), based.first().data(), model.data()));
    const QSharedPointer<TrelModelData> joined = worker.unitedWithLabel(*based.first(), *label);
    QVERIFY(joined);
    // One solid: the label's volume added, less what it shares with the base.
    const SolidCheck solid = solidOf(worker, *joined);
    QVERIFY(solid.closed);
    QVERIFY(solid.boundsVolume);
    QVERIFY(solid.volume > alone.volume + 400);
    QVERIFY(solid.volume < alone.volume + 21 * 21 * 2 + 11 * 15);
    // Nothing loose: the triangles hang together through their corners.
    QCOMPARE(honeycombShells(*based.first()), 1);
    QCOMPARE(honeycombShells(*joined), 1);
}

TREL_TEST_GUILESS_MAIN(tst_HoneycombBase)
#include "tst_honeycombbase.moc"
