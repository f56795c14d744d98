#include "TrelTestMain.h"

#include "ArchMesh.h"
#include "meshfix/TrelHalfEdgeRepair.h"
#include "meshfix/TrelModelRepair.h"
#include "meshlib/TrelRepairMark.h"
#include "meshlib/TrelSoupRepair.h"
#include "meshlib/cgal/TrelCgalTypes.h"
#include "modelio/TrelModelLoader.h"
#include "scene/TrelMeshPreparation.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scenegraph/TrelGroup.h"

#include <CGAL/Polygon_mesh_processing/orientation.h>
#include <CGAL/Polygon_mesh_processing/polygon_mesh_to_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/boost/graph/helpers.h>

#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QTemporaryDir>
#include <QVector2D>

#include <array>
#include <atomic>
#include <map>
#include <thread>

namespace {

using Triangle = std::array<unsigned, 3>;

struct Soup
{
    QList<QVector3D> points;
    QList<Triangle> triangles;
};

// A sphere of radius r about centre from an octahedron split `levels` times, outward.
Soup sphere(int levels, float r = 10.0f, QVector3D centre = {})
{
    Soup s;
    s.points = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    s.triangles
        = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
    for (int level = 0; level < levels; ++level) {
        std::map<std::pair<unsigned, unsigned>, unsigned> middle;
        const auto mid = [&](unsigned a, unsigned b) {
            const auto key = std::minmax(a, b);
            const auto found = middle.find(key);
            if (found != middle.end())
                return found->second;
            s.points.append(((s.points[a] + s.points[b]) / 2).normalized());
            return middle[key] = unsigned(s.points.size() - 1);
        };
        QList<Triangle> split;
        for (const Triangle &t : std::as_const(s.triangles)) {
            const unsigned ab = mid(t[0], t[1]), bc = mid(t[1], t[2]), ca = mid(t[2], t[0]);
            split << Triangle{t[0], ab, ca} << Triangle{ab, t[1], bc} << Triangle{ca, bc, t[2]}
                  << Triangle{ab, bc, ca};
        }
        s.triangles = split;
    }
    for (QVector3D &p : s.points)
        p = p * r + centre;
    return s;
}

void append(Soup &to, const Soup &from)
{
    const unsigned base = unsigned(to.points.size());
    to.points << from.points;
    for (const Triangle &t : from.triangles)
        to.triangles << Triangle{t[0] + base, t[1] + base, t[2] + base};
}

QSharedPointer<TrelModelData> meshOf(const Soup &soup)
{
    auto mesh = QSharedPointer<TrelModelData>::create();
    auto indices = QSharedPointer<QList<unsigned int>>::create();
    for (const Triangle &t : soup.triangles)
        *indices << t[0] << t[1] << t[2];
    mesh->setVertexArray(QSharedPointer<QList<QVector3D>>::create(soup.points));
    mesh->setIndiceArray(indices);
    mesh->setPickedFaceArray(QSharedPointer<QList<QVector2D>>::create(indices->size()));
    TrelMeshPreparation::rebuildArrays(*mesh);
    return mesh;
}

// The defects of the table, on a sphere of 512 triangles.
Soup defective(const QString &kind)
{
    Soup s = sphere(3);
    if (kind == QLatin1String("holes")) {
        for (const int t : {400, 300, 200, 201, 202, 100})
            s.triangles.removeAt(t);
    } else if (kind == QLatin1String("flipped faces")) {
        for (const int t : {3, 50, 51, 120, 333})
            std::swap(s.triangles[t][1], s.triangles[t][2]);
    } else if (kind == QLatin1String("duplicate faces")) {
        for (const int t : {7, 70, 71, 300})
            s.triangles << s.triangles[t];
        s.triangles << Triangle{s.triangles[9][0], s.triangles[9][2], s.triangles[9][1]};
    } else if (kind == QLatin1String("non-manifold fans")) {
        // Fins on two edges, one of them closed into a little tent.
        for (const int t : {10, 250}) {
            s.points << s.points[s.triangles[t][0]] * 1.3f;
            s.triangles << Triangle{s.triangles[t][1], s.triangles[t][0],
                                    unsigned(s.points.size() - 1)};
        }
    } else if (kind == QLatin1String("zero-volume shell")) {
        // A triangle and its reverse away from the sphere, and a flat double sheet.
        const unsigned b = unsigned(s.points.size());
        s.points << QVector3D(30, 0, 0) << QVector3D(31, 0, 0) << QVector3D(30, 1, 0)
                 << QVector3D(31, 1, 0);
        s.triangles << Triangle{b, b + 1, b + 2} << Triangle{b, b + 2, b + 1}
                    << Triangle{b + 1, b + 3, b + 2} << Triangle{b + 1, b + 2, b + 3};
    } else if (kind == QLatin1String("nudged corners")) {
        // A corner of some triangles moved off the vertex it shared, as a rounding writer
        // leaves it: open slivers and triangles over their neighbours.
        for (const int t : {20, 140, 260, 380}) {
            s.points << s.points[s.triangles[t][2]] + QVector3D(0.02f, -0.015f, 0.01f);
            s.triangles[t][2] = unsigned(s.points.size() - 1);
        }
    } else if (kind == QLatin1String("self-crossing parts")) {
        append(s, sphere(3, 6.0f, QVector3D(9, 0, 0)));
    }
    return s;
}

struct CgalReading
{
    bool manifold = false;
    bool closed = false;
    bool outward = false;
    bool selfIntersecting = false;
};

// What CGAL makes of the mesh's index list as it stands.
CgalReading readWithCgal(const TrelModelData &mesh)
{
    CgalReading reading;
    std::vector<TrelCgal::Point> points;
    for (const QVector3D &p : *mesh.getVertexArray())
        points.emplace_back(double(p.x()), double(p.y()), double(p.z()));
    std::vector<std::vector<std::size_t>> polygons;
    const QList<unsigned int> &i = *mesh.getIndexArray();
    for (qsizetype k = 0; k + 2 < i.size(); k += 3)
        polygons.push_back({i[k], i[k + 1], i[k + 2]});
    namespace PMP = CGAL::Polygon_mesh_processing;
    if (!PMP::is_polygon_soup_a_polygon_mesh(polygons))
        return reading;
    TrelCgal::Mesh surface;
    PMP::polygon_soup_to_polygon_mesh(points, polygons, surface);
    reading.manifold = true;
    reading.closed = CGAL::is_closed(surface);
    reading.outward = reading.closed && PMP::is_outward_oriented(surface);
    reading.selfIntersecting = PMP::does_self_intersect(surface);
    return reading;
}

// A cone of `segments` around an apex, closed below, with the side triangles of `open`
// left out: two that are not neighbours leave two holes that meet only at the apex.
Soup pinchedCone(int segments, const QList<int> &open)
{
    Soup s;
    s.points << QVector3D(0, 0, 10) << QVector3D(0, 0, 0);
    for (int k = 0; k < segments; ++k) {
        const double a = 2 * M_PI * k / segments;
        s.points << QVector3D(float(6 * std::cos(a)), float(6 * std::sin(a)), 0.0f);
    }
    const auto ring = [segments](int k) { return unsigned(2 + (k % segments)); };
    for (int k = 0; k < segments; ++k) {
        if (!open.contains(k))
            s.triangles << Triangle{0, ring(k), ring(k + 1)};
        s.triangles << Triangle{1, ring(k + 1), ring(k)};
    }
    return s;
}

// The soup as a binary STL file, corner by corner, as a scanner writes one.
bool writeStl(const QString &path, const std::vector<float> &corners)
{
    return TrelBench::writeBinaryStl(path.toStdString(), corners);
}

std::vector<float> cornersOf(const Soup &soup)
{
    std::vector<float> out;
    for (const Triangle &t : soup.triangles)
        for (const unsigned v : t)
            out.insert(out.end(), {soup.points[v].x(), soup.points[v].y(), soup.points[v].z()});
    return out;
}

// The file loaded as the work-flow loads one: welded, repeated triangles dropped.
TrelInstanceItem loadFile(const QString &path)
{
    TrelModelLoader loader;
    TrelModelLoader::ModelInfo info;
    QObject::connect(&loader, &TrelModelLoader::loadModelFinished, &loader,
                     [&](const TrelModelLoader::ModelInfo &result, bool) { info = result; });
    loader.loadModels({path}, false);
    return info._instanceItems.value(0);
}

TrelModelData *meshOfInstance(TrelModelInstance *instance)
{
    for (unsigned k = 0; instance && k < instance->getNumChildren(); ++k)
        if (auto *mesh = dynamic_cast<TrelModelData *>(instance->getChild(k).data()))
            return mesh;
    return nullptr;
}

} // namespace

class tst_RepairAgreement : public QObject
{
    Q_OBJECT

private slots:
    void reportAgreesWithCgal_data();
    void reportAgreesWithCgal();
    void hopelessMeshIsRefusedUnchanged_data();
    void hopelessMeshIsRefusedUnchanged();
    void loadedModelsEndClean_data();
    void loadedModelsEndClean();
    void repairThatLeavesNothingIsRefused_data();
    void repairThatLeavesNothingIsRefused();
};

void tst_RepairAgreement::reportAgreesWithCgal_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("soup");
    // Whether the repair can end with a closed, outward, manifold mesh free of crossings.
    QTest::addColumn<bool>("repairable");
    const QList<std::pair<const char *, bool>> kinds{
        {"holes", true},
        {"flipped faces", true},
        {"duplicate faces", true},
        {"non-manifold fans", true},
        {"zero-volume shell", true},
        {"nudged corners", true},
        // Parts placed through each other are the model's own: counted, left as they are.
        {"self-crossing parts", false},
    };
    for (const auto &[kind, repairable] : kinds) {
        QTest::addRow("%s, half-edge", kind) << QString::fromLatin1(kind) << false << repairable;
        QTest::addRow("%s, soup", kind) << QString::fromLatin1(kind) << true << repairable;
    }
}

void tst_RepairAgreement::reportAgreesWithCgal()
{
    QFETCH(QString, kind);
    QFETCH(bool, soup);
    QFETCH(bool, repairable);
    const QSharedPointer<TrelModelData> mesh = meshOf(defective(kind));
    TrelMeshOpenings left;
    if (soup) {
        TrelSoupRepairOptions options;
        options.welded = true;
        const TrelSoupRepairResult result = trelRepairSoup(*mesh, options);
        QVERIFY(result.ok());
        QCOMPARE(result.closed, result.left.openEdges == 0 && result.left.nonManifoldEdges == 0);
        left = result.left;
    } else {
        TrelHalfEdgeRepair repair;
        const TrelHalfEdgeRepair::Outcome outcome = repair.run(*mesh);
        QVERIFY2(outcome.ok(), qPrintable(outcome.message));
        QCOMPARE(outcome.open, !outcome.left.clean());
        left = outcome.left;
    }
    // The report is the census of the final triangles, crossings included.
    const TrelMeshOpenings census = trelFindOpenings(*mesh);
    QCOMPARE(left.openEdges, census.openEdges);
    QCOMPARE(left.nonManifoldEdges, census.nonManifoldEdges);
    QCOMPARE(left.misorientedEdges, census.misorientedEdges);

    const CgalReading cgal = readWithCgal(*mesh);
    QCOMPARE(cgal.manifold && cgal.closed,
             left.openEdges == 0 && left.nonManifoldEdges == 0 && left.misorientedEdges == 0);
    QCOMPARE(cgal.selfIntersecting, left.selfIntersections > 0);
    QCOMPARE(left.clean(), repairable);
    QCOMPARE(cgal.manifold && cgal.closed && cgal.outward && !cgal.selfIntersecting, repairable);
    if (!repairable) {
        QVERIFY(!left.selfIntersectionPlaces.isEmpty());
        QVERIFY(left.describe().contains(QLatin1String("crossing")));
    }
}

void tst_RepairAgreement::hopelessMeshIsRefusedUnchanged_data()
{
    QTest::addColumn<bool>("holey");
    QTest::addColumn<bool>("soup");
    QTest::addColumn<bool>("cancelAtOnce");
    for (const bool holey : {false, true})
        for (const bool cancelAtOnce : {false, true})
            for (const bool soup : {false, true})
                QTest::addRow("%s, %s%s", holey ? "holey grid" : "loose triangles",
                              soup ? "soup" : "half-edge", cancelAtOnce ? ", cancelled" : "")
                    << holey << soup << cancelAtOnce;
}

// Loose triangles that share no edge, and a sheet where every other square lacks one of
// its two triangles (half its edges open): no repair makes a surface of them. Both repairs
// refuse before any work, with the counts, and leave the mesh as it was; a cancel stops at
// once.
void tst_RepairAgreement::hopelessMeshIsRefusedUnchanged()
{
    QFETCH(bool, holey);
    QFETCH(bool, soup);
    QFETCH(bool, cancelAtOnce);
    Soup input;
    if (holey) {
        constexpr int along = 60, across = 50;
        for (int y = 0; y <= across; ++y)
            for (int x = 0; x <= along; ++x)
                input.points << QVector3D(float(x), float(y), 0.0f);
        const auto at = [](int x, int y) { return unsigned(y * (along + 1) + x); };
        for (int y = 0; y < across; ++y)
            for (int x = 0; x < along; ++x) {
                if ((x + y) % 2)
                    input.triangles << Triangle{at(x, y), at(x + 1, y), at(x + 1, y + 1)};
                input.triangles << Triangle{at(x, y), at(x + 1, y + 1), at(x, y + 1)};
            }
    } else {
        for (int k = 0; k < 6000; ++k) {
            const unsigned b = unsigned(input.points.size());
            const QVector3D at(float(k % 80) * 2.0f, float(k / 80) * 2.0f, float(k % 7));
            input.points << at << at + QVector3D(1, 0, 0) << at + QVector3D(0, 1, 0.5f);
            input.triangles << Triangle{b, b + 1, b + 2};
        }
    }
    const QSharedPointer<TrelModelData> mesh = meshOf(input);
    const QList<unsigned int> indicesBefore = *mesh->getIndexArray();
    const QList<QVector3D> verticesBefore = *mesh->getVertexArray();
    std::atomic<bool> cancel{cancelAtOnce};
    QElapsedTimer clock;
    clock.start();
    QString message;
    if (soup) {
        TrelSoupRepairOptions options;
        options.welded = true;
        options.cancel = &cancel;
        const TrelSoupRepairResult result = trelRepairSoup(*mesh, options);
        QCOMPARE(result.cancelled(), cancelAtOnce);
        if (!cancelAtOnce) {
            QVERIFY(result.finish.refused || !result.ok());
            QVERIFY(!result.left.clean());
        }
        message = result.message;
    } else {
        TrelHalfEdgeRepair repair;
        const TrelHalfEdgeRepair::Outcome outcome = repair.run(*mesh, nullptr, &cancel);
        QCOMPARE(outcome.cancelled(), cancelAtOnce);
        // The worker keeps its model as it was for a refused repair (see its test).
        if (!cancelAtOnce) {
            QVERIFY(outcome.finish.refused);
            QVERIFY(outcome.open);
        }
        message = outcome.message;
    }
    QVERIFY(clock.elapsed() < (cancelAtOnce ? 1000 : 10000));
    QCOMPARE(*mesh->getIndexArray(), indicesBefore);
    QCOMPARE(*mesh->getVertexArray(), verticesBefore);
    if (!cancelAtOnce) {
        // The refusal names what it counted.
        const QString triangles = QLocale().toString(input.triangles.size());
        // Each loose triangle is a hole; the grid's holes at its edge join the outer rim.
        const QString holes = QLocale().toString(holey ? 1446 : 6000);
        QVERIFY2(message.contains(QLatin1String("it has ") + holes + QLatin1String(" holes"))
                     && message.contains(QLatin1String(" edges are open (") + triangles),
                 qPrintable(message));
    }
}

void tst_RepairAgreement::loadedModelsEndClean_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("soup");
    for (const char *fixture : {"defective arch", "defective arch, many defects",
                                "defective arch, corners nudged 0.2 mm", "pinched cone"})
        for (const bool soup : {false, true})
            QTest::addRow("%s, %s", fixture, soup ? "soup" : "half-edge")
                << QString::fromLatin1(fixture) << soup;
    // The half-edge road leaves non-manifold edges here; the soup's must not.
    QTest::newRow("defective arch, many corners nudged 0.1 mm, soup")
        << QStringLiteral("defective arch, many corners nudged 0.1 mm") << true;
}

// A file as the user opens one, repaired by the Repair command (half-edge) or by the repair
// of loaded models (soup): the result is one closed, outward, manifold part free of
// crossings by CGAL's reading, and the job's closed flag and the "Needs Repair" rule say so.
// The pinched cone's two holes meet at its apex: filled as one hole, the patch ran across
// the cone's inside.
void tst_RepairAgreement::loadedModelsEndClean()
{
    QFETCH(QString, fixture);
    QFETCH(bool, soup);
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("model.stl"));
    if (fixture == QLatin1String("pinched cone")) {
        QVERIFY(writeStl(path, cornersOf(pinchedCone(12, {0, 6}))));
    } else {
        const TrelBench::ArchMesh arch = TrelBench::makeDentalArch(420, 60);
        TrelBench::ArchDefects defects;
        if (fixture.endsWith(QLatin1String("many defects"))) {
            defects.dropped = defects.flipped = defects.duplicated = 0.01;
            defects.moved = 0.005;
            defects.moveDistance = 0.02f;
        } else if (fixture.endsWith(QLatin1String("nudged 0.2 mm"))) {
            defects.moved = 0.003;
            defects.moveDistance = 0.2f;
        } else if (fixture.endsWith(QLatin1String("nudged 0.1 mm"))) {
            defects.dropped = 0.03;
            defects.moved = 0.01;
            defects.moveDistance = 0.1f;
        }
        QVERIFY(writeStl(path, TrelBench::defectiveSoup(arch, defects)));
    }
    const TrelInstanceItem item = loadFile(path);
    QVERIFY(item._loaded);
    TrelModelInstanceManager scene(QSharedPointer<TrelGroup>::create());
    scene.setUndoRedoStack(TrelModelInstanceManager::createUndoStack(&scene));
    TrelModelRepair worker;
    bool closed = false;
    if (soup) {
        TrelModelRepair::ModelInfo record;
        QObject::connect(&worker, &TrelModelRepair::repairFinished,
                         [&](const TrelModelRepair::ModelInfo &done) { record = done; });
        TrelModelRepair::ModelInfo given;
        given._instanceItems = {item};
        worker.setModelInstance(given);
        worker.CGALrepair();
        QCOMPARE(record._instanceItems.size(), 1);
        closed = record._instanceItems.first()._closed;
    } else {
        auto entry = TrelModelInstanceManager::EntryPtr::create();
        entry->instance = item._instance;
        entry->filePath = path;
        scene.addInstanceEntryListWithoutLocation({entry});
        scene.selectInstances(scene.getAllInstances());
        worker.setInstanceManager(&scene);
        worker.repair();
        closed = !item._instance->getNeedRepairTopoFlag();
    }
    const TrelModelData *mesh = meshOfInstance(item._instance.data());
    QVERIFY(mesh);
    const TrelMeshOpenings census = trelFindOpenings(*mesh);
    const CgalReading cgal = readWithCgal(*mesh);
    const QString messages = worker.lastMessages().join(QLatin1Char('\n'));
    QVERIFY2(cgal.manifold && cgal.closed && cgal.outward && !cgal.selfIntersecting,
             qPrintable(census.describe() + QLatin1Char('\n') + messages));
    QCOMPARE(census.parts, 1);
    QVERIFY2(closed, qPrintable(messages));
    QVERIFY(!trelNeedsRepair(census));
    item._instance->setNeedRepairTopoFlag(true);
    trelMarkRepairNeed(*item._instance);
    QVERIFY(!item._instance->getNeedRepairTopoFlag());
}

void tst_RepairAgreement::repairThatLeavesNothingIsRefused_data()
{
    QTest::addColumn<bool>("soup");
    QTest::newRow("half-edge") << false;
    QTest::newRow("soup") << true;
}

// A thousand triangles whose corners all lie on one point: every repair step would drop
// them all. Both roads refuse with a message and leave the model as it was, marked.
void tst_RepairAgreement::repairThatLeavesNothingIsRefused()
{
    QFETCH(bool, soup);
    Soup input;
    for (int k = 0; k < 1000; ++k) {
        const unsigned b = unsigned(input.points.size());
        input.points << QVector3D(1, 2, 3) << QVector3D(1, 2, 3) << QVector3D(1, 2, 3);
        input.triangles << Triangle{b, b + 1, b + 2};
    }
    const QSharedPointer<TrelModelData> mesh = meshOf(input);
    const QList<unsigned int> indicesBefore = *mesh->getIndexArray();
    const QList<QVector3D> verticesBefore = *mesh->getVertexArray();
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(mesh);
    instance->setNeedRepairTopoFlag(true);
    TrelModelInstanceManager scene(QSharedPointer<TrelGroup>::create());
    scene.setUndoRedoStack(TrelModelInstanceManager::createUndoStack(&scene));
    TrelModelRepair worker;
    TrelInstanceItem item;
    item._instance = instance;
    item._name = QStringLiteral("/point.stl");
    item._loaded = true;
    if (soup) {
        TrelModelRepair::ModelInfo record;
        QObject::connect(&worker, &TrelModelRepair::repairFinished,
                         [&](const TrelModelRepair::ModelInfo &done) { record = done; });
        TrelModelRepair::ModelInfo given;
        given._instanceItems = {item};
        worker.setModelInstance(given);
        worker.CGALrepair();
        QCOMPARE(record._instanceItems.size(), 1);
        QVERIFY(!record._instanceItems.first()._closed);
        QCOMPARE(record._leftOpen.size(), 1);
    } else {
        auto entry = TrelModelInstanceManager::EntryPtr::create();
        entry->instance = instance;
        entry->filePath = item._name;
        scene.addInstanceEntryListWithoutLocation({entry});
        scene.selectInstances(scene.getAllInstances());
        worker.setInstanceManager(&scene);
        worker.repair();
    }
    QVERIFY(instance->getNeedRepairTopoFlag());
    QCOMPARE(worker.lastMessages().size(), 1);
    QVERIFY2(worker.lastMessages().first().startsWith(QLatin1String("/point.stl: ")),
             qPrintable(worker.lastMessages().first()));
    const TrelModelData *after = meshOfInstance(instance.data());
    QCOMPARE(*after->getIndexArray(), indicesBefore);
    QCOMPARE(*after->getVertexArray(), verticesBefore);
}

TREL_TEST_GUILESS_MAIN(tst_RepairAgreement)
#include "tst_repairagreement.moc"
