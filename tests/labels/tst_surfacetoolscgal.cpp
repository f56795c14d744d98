#include "LabelsTestFonts.h"
#include "TrelTestMain.h"
#include "TrelTestModels.h"

#include "labels/TrelFontProperty.h"
#include "labels/TrelText3dModelInstance.h"
#include "meshlib/TrelRepairMark.h"
#include "meshtools/TrelModelDataToOffFormat.h"
#include "modelio/TrelModelLoader.h"
#include "scene/TrelMeshPreparation.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scenegraph/TrelGroup.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/connected_components.h>
#include <CGAL/Polygon_mesh_processing/orient_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/boost/graph/helpers.h>

#include <QMatrix4x4>
#include <QQuaternion>
#include <QTest>

#include <array>
#include <cmath>
#include <vector>

// The tools that lay new triangles into a model's surface (labels, the editor's bump and
// fill) must leave one closed, manifold solid that does not cross itself, as CGAL judges
// it, and the "Needs Repair" mark must say the same as CGAL.

namespace {

using Kernel = CGAL::Epick;
using Surface = CGAL::Surface_mesh<Kernel::Point_3>;

struct Verdict
{
    bool manifold = false; // the triangles form a polygon mesh, every edge of two
    bool closed = false;
    bool crosses = true;
    std::size_t parts = 0;
    QString text() const
    {
        return QStringLiteral("manifold %1, closed %2, crosses %3, parts %4")
            .arg(manifold)
            .arg(closed)
            .arg(crosses)
            .arg(parts);
    }
    bool sound() const { return manifold && closed && !crosses && parts == 1; }
};

Verdict judge(const TrelModelData &mesh)
{
    Verdict verdict;
    std::vector<Kernel::Point_3> points;
    for (const QVector3D &p : *mesh.getVertexArray())
        points.emplace_back(p.x(), p.y(), p.z());
    std::vector<std::array<std::size_t, 3>> faces;
    const QList<unsigned int> &index = *mesh.getIndexArray();
    for (qsizetype k = 0; k + 2 < index.size(); k += 3)
        faces.push_back({index[k], index[k + 1], index[k + 2]});
    if (!CGAL::Polygon_mesh_processing::is_polygon_soup_a_polygon_mesh(faces))
        return verdict;
    Surface surface;
    CGAL::Polygon_mesh_processing::polygon_soup_to_polygon_mesh(points, faces, surface);
    verdict.manifold = true;
    verdict.closed = CGAL::is_closed(surface);
    verdict.crosses = CGAL::Polygon_mesh_processing::does_self_intersect(surface);
    auto component = surface.add_property_map<Surface::Face_index, std::size_t>("f:part").first;
    verdict.parts = CGAL::Polygon_mesh_processing::connected_components(surface, component);
    return verdict;
}

const TrelModelData *meshOf(const TrelModelInstance &instance)
{
    return instance.getNumChildren() > 0
               ? dynamic_cast<const TrelModelData *>(instance.getChild(0).data())
               : nullptr;
}

// The test arch with its walls' long thin triangles, prepared as the loader prepares a
// model.
QSharedPointer<TrelModelInstance> archModel(int segments)
{
    const TrelTestModels::MeshArrays a = TrelTestModels::archArrays(segments, 20, 6, 10);
    auto mesh = QSharedPointer<TrelModelData>::create();
    mesh->setVertexArray(QSharedPointer<QList<QVector3D>>::create(a.vertices));
    mesh->setIndiceArray(QSharedPointer<QList<unsigned int>>::create(a.indices));
    TrelMeshPreparation::rebuildArrays(*mesh);
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(mesh);
    return instance;
}

// The merge object run on this thread, the merged model kept.
struct LabelRig
{
    QSharedPointer<TrelGroup> container = QSharedPointer<TrelGroup>::create();
    TrelModelInstanceManager manager{container};
    TrelText3dModelInstance merge;
    QList<TrelModelLoader::ModelInfo> merged;
    QStringList failures;
    bool failed = false;

    LabelRig()
    {
        merge.setModelInstanceManager(&manager);
        QObject::connect(&merge, &TrelText3dModelInstance::BoolOperateModelReplacing,
                         [this](const TrelModelLoader::ModelInfo &info,
                                const QList<TrelModelInstance *> &) { merged << info; });
        QObject::connect(&merge, &TrelText3dModelInstance::addlabelfailed,
                         [this] { failed = true; });
        QObject::connect(&merge, &TrelText3dModelInstance::labelFailedBecause,
                         [this](const QString &why) { failures << why; });
    }
};

} // namespace

class tst_SurfaceToolsCgal : public QObject
{
    Q_OBJECT

private slots:
    void labelLeavesOneSoundSolid_data();
    void labelLeavesOneSoundSolid();
    void bumpStrokeLeavesOneSoundSolid_data();
    void bumpStrokeLeavesOneSoundSolid();
    void fairedFillLeavesOneSoundSolid_data();
    void fairedFillLeavesOneSoundSolid();
    void fairedFillRefusesACrossingPatch();
};

void tst_SurfaceToolsCgal::labelLeavesOneSoundSolid_data()
{
    QTest::addColumn<bool>("raised");
    QTest::addColumn<int>("segments"); // of the arch: few make wide flat walls
    QTest::addColumn<QString>("text");
    QTest::addColumn<float>("size");
    QTest::addColumn<float>("spacing"); // on the flat wall, in millimetres
    // May be refused, with a reason and the model kept, rather than joined.
    QTest::addColumn<bool>("mayRefuse");
    // Along the outer wall, over its long thin triangles, bent round the arch.
    QTest::newRow("raised, bent wall")
        << true << 24 << QStringLiteral("LAB") << 4.0f << 0.0f << false;
    QTest::newRow("engraved, bent wall")
        << false << 24 << QStringLiteral("LAB") << 4.0f << 0.0f << false;
    // One facet of a flat wall, of two long triangles.
    QTest::newRow("raised, flat wall")
        << true << 4 << QStringLiteral("AB") << 4.0f << 5.0f << false;
    QTest::newRow("engraved, flat wall")
        << false << 4 << QStringLiteral("AB") << 4.0f << 5.0f << false;
    // Letters close enough to overlap: on the bend turned apart, on the flat wall with
    // their caps and backs in one plane.
    QTest::newRow("raised, overlapping on the bend")
        << true << 24 << QStringLiteral("WW") << 6.0f << 0.0f << false;
    QTest::newRow("engraved, overlapping on the bend")
        << false << 24 << QStringLiteral("WW") << 6.0f << 0.0f << false;
    QTest::newRow("raised, overlapping on the flat wall (coplanar)")
        << true << 4 << QStringLiteral("AB") << 4.0f << 3.2f << true;
    QTest::newRow("engraved, overlapping on the flat wall (coplanar)")
        << false << 4 << QStringLiteral("AB") << 4.0f << 3.2f << true;
}

void tst_SurfaceToolsCgal::labelLeavesOneSoundSolid()
{
    QFETCH(bool, raised);
    QFETCH(int, segments);
    QFETCH(QString, text);
    QFETCH(float, size);
    QFETCH(float, spacing);
    QFETCH(bool, mayRefuse);
    LabelsTest::FontFolder fonts;
    QVERIFY(!fonts.add(LabelsTest::dejaVuSansFile(), QStringLiteral("sans.ttf")).isEmpty());
    LabelRig rig;
    auto arch = archModel(segments);
    rig.manager.addInstanceEntry(arch);
    const TrelFontProperty property{QStringLiteral("sans.ttf"), text, size, 2, 1.5f};
    rig.merge.setFontProperty(property);
    rig.merge.setBoolOperateType(raised);

    // The letters stand on the outer wall at mid height, reading round the arch: on the
    // bent wall one facet each (or a third of a letter apart, overlapping), on the coarse
    // arch's flat facet side by side in its plane.
    QMatrix4x4 world;
    arch->computeLocalToWorldMatrix(world);
    const double step = M_PI / segments;
    const bool flat = segments <= 6;
    const float letterScale = size * 0.1f;
    QList<trelFontMatrixProperty> placement;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const double offset = double(i) - double(text.size() - 1) / 2;
        const double angle = flat
                                 ? M_PI / 2 + step / 2
                                 : M_PI / 2 + offset * (text == QStringLiteral("WW") ? 0.07 : step);
        const QVector3D normal(float(std::cos(angle)), float(std::sin(angle)), 0);
        const QVector3D along(-normal.y(), normal.x(), 0);
        QVector3D at
            = normal * (flat ? 23.0f * float(std::cos(step / 2)) : 23.0f) + QVector3D(0, 0, 5);
        if (flat)
            at += along * float(offset) * spacing;
        placement.append({world.map(at), QQuaternion::fromAxes(along, QVector3D(0, 0, 1), normal),
                          QVector3D(letterScale, letterScale, 0.2f)});
    }
    rig.merge.onSelectModelForAddFont(&placement, arch.data());
    if (rig.failed && mayRefuse) {
        // Refused: nothing handed on, and the technician told why.
        QVERIFY(rig.merged.isEmpty());
        QCOMPARE(rig.failures.size(), 1);
        QVERIFY(!rig.failures.first().isEmpty());
        QVERIFY(rig.manager.getEntryByInstance(arch.data()));
        return;
    }
    QVERIFY2(!rig.failed, qPrintable(rig.failures.join(QStringLiteral("; "))));
    QCOMPARE(rig.merged.size(), 1);
    QCOMPARE(rig.merged.first()._instanceItems.size(), 1);
    TrelModelInstance &result = *rig.merged.first()._instanceItems.first()._instance;
    const TrelModelData *mesh = meshOf(result);
    QVERIFY(mesh);
    const Verdict verdict = judge(*mesh);
    QVERIFY2(verdict.sound(), qPrintable(verdict.text()));
    QVERIFY(!trelNeedsRepair(*mesh));
    // The letters changed the surface: more triangles than the arch's own.
    QVERIFY(mesh->getIndexArray()->size() > meshOf(*arch)->getIndexArray()->size());
}

void tst_SurfaceToolsCgal::bumpStrokeLeavesOneSoundSolid_data()
{
    QTest::addColumn<int>("segments");
    QTest::addColumn<float>("diameter");
    QTest::addColumn<float>("level");
    QTest::addColumn<int>("side"); // of the arch's section: 1 the outer wall, 2 the top
    // Wall triangles 10 mm high and 1 to 3 mm wide; the brush reaches the top's edge.
    QTest::newRow("outer wall, thin triangles") << 48 << 10.0f << 1.0f << 1;
    QTest::newRow("outer wall, thin triangles, high bump") << 48 << 10.0f << 5.0f << 1;
    QTest::newRow("outer wall, wide brush") << 24 << 16.0f << 5.0f << 1;
    QTest::newRow("along the top") << 48 << 8.0f << 5.0f << 2;
}

void tst_SurfaceToolsCgal::bumpStrokeLeavesOneSoundSolid()
{
    QFETCH(int, segments);
    QFETCH(float, diameter);
    QFETCH(float, level);
    QFETCH(int, side);
    auto arch = archModel(segments);
    TrelModelData &mesh = *const_cast<TrelModelData *>(meshOf(*arch));
    const float radius = diameter / 2;
    const QList<QVector3D> before = *mesh.getVertexArray();
    // A stroke along the wall, one brush step at each facet, each raising the triangles
    // within the brush around the facet's first triangle, as the editor's brush does.
    for (int step = 0; step < segments / 3; ++step) {
        const int seed = 8 * (segments / 3 + step) + 2 * side;
        const QList<QVector3D> &v = *mesh.getVertexArray();
        const QList<unsigned int> &index = *mesh.getIndexArray();
        const QVector3D centre
            = (v[index[3 * seed]] + v[index[3 * seed + 1]] + v[index[3 * seed + 2]]) / 3.0f;
        QList<int> region;
        for (int t = 0; 3 * t + 2 < index.size(); ++t)
            for (int k = 0; k < 3; ++k)
                if ((v[index[3 * t + k]] - centre).length() < radius) {
                    region << 3 * t << 3 * t + 1 << 3 * t + 2;
                    break;
                }
        mesh.setFairingCenter(3 * seed);
        QVERIFY(mesh.surfaceFairingLoop(1, region, {}, level, radius));
    }
    const Verdict verdict = judge(mesh);
    QVERIFY2(verdict.sound(), qPrintable(verdict.text()));
    QCOMPARE(trelNeedsRepair(mesh), false);
    // The stroke still moved the surface where it could.
    float furthest = 0;
    for (qsizetype i = 0; i < before.size(); ++i)
        furthest = std::max(furthest, (mesh.getVertexArray()->at(i) - before.at(i)).length());
    QVERIFY2(furthest > 0.05f, qPrintable(QString::number(furthest)));
}

void tst_SurfaceToolsCgal::fairedFillLeavesOneSoundSolid_data()
{
    QTest::addColumn<int>("segments");
    QTest::addColumn<int>("from"); // the segments whose triangles the editor removed
    QTest::addColumn<int>("to");
    QTest::addColumn<QList<int>>("sides"); // of the section: 1 outer wall, 2 top, 3 inner
    QTest::addColumn<float>("width");      // of the section
    QTest::newRow("in the outer wall") << 24 << 10 << 13 << QList<int>{1} << 6.0f;
    QTest::newRow("over the top's edge") << 24 << 10 << 13 << QList<int>{1, 2} << 6.0f;
    QTest::newRow("long thin triangles, over the edge")
        << 72 << 30 << 40 << QList<int>{1, 2} << 6.0f;
    QTest::newRow("through the section") << 48 << 20 << 26 << QList<int>{1, 2, 3} << 6.0f;
    // A wide hole in a thin wall: the faired patch bulges towards the wall behind it.
    QTest::newRow("wide hole, thin wall") << 24 << 6 << 18 << QList<int>{1} << 0.8f;
    QTest::newRow("wide hole over the edge, thin wall")
        << 48 << 10 << 38 << QList<int>{1, 2} << 0.8f;
}

void tst_SurfaceToolsCgal::fairedFillLeavesOneSoundSolid()
{
    QFETCH(int, segments);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QList<int>, sides);
    QFETCH(float, width);
    // The arch as the editor's marking and delete leave it, with its hole.
    const TrelTestModels::MeshArrays a = TrelTestModels::archArrays(segments, 20, width, 10);
    QList<unsigned int> kept;
    for (qsizetype t = 0; 3 * t + 2 < a.indices.size(); ++t) {
        const qsizetype segment = t / 8;
        if (segment >= from && segment < to && sides.contains(int(t % 8) / 2))
            continue;
        kept << a.indices[3 * t] << a.indices[3 * t + 1] << a.indices[3 * t + 2];
    }
    auto mesh = QSharedPointer<TrelModelData>::create();
    mesh->setVertexArray(QSharedPointer<QList<QVector3D>>::create(a.vertices));
    mesh->setIndiceArray(QSharedPointer<QList<unsigned int>>::create(kept));
    TrelMeshPreparation::rebuildArrays(*mesh);
    auto model = QSharedPointer<TrelModelInstance>::create();
    model->addChild(mesh);
    QSharedPointer<TrelGroup> container = QSharedPointer<TrelGroup>::create();
    TrelModelInstanceManager manager{container};
    manager.addInstanceEntry(model);
    TrelModelDataToOffFormat worker;
    worker.setModelInstanceManager(&manager);
    worker.triangulateRefineAndFairHole(model.data());
    const TrelModelData *filled = meshOf(*model);
    QVERIFY(filled);
    const Verdict verdict = judge(*filled);
    QVERIFY(filled->getIndexArray()->size() > kept.size());
    QVERIFY2(verdict.sound(), qPrintable(verdict.text()));
    QCOMPARE(model->getNeedRepairTopoFlag(), false);
}

void tst_SurfaceToolsCgal::fairedFillRefusesACrossingPatch()
{
    // A flat sheet with a hole: closing its outer rim lays a patch on the sheet itself, and
    // no last stage can part the two. The model stays as it was, marked, and the worker says
    // why.
    QList<QVector3D> vertices;
    QList<unsigned int> indices;
    const int n = 8;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            vertices << QVector3D(float(i), float(j), 0);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            if (i == 4 && j == 4)
                continue; // the hole
            const unsigned a = unsigned(j * (n + 1) + i), b = a + 1, c = a + unsigned(n) + 1,
                           d = c + 1;
            indices << a << b << d << a << d << c;
        }
    auto model = TrelTestModels::instanceOf(vertices, indices);
    auto *mesh = const_cast<TrelModelData *>(meshOf(*model));
    TrelMeshPreparation::rebuildArrays(*mesh);
    model->setNeedRepairTopoFlag(true);
    QSharedPointer<TrelGroup> container = QSharedPointer<TrelGroup>::create();
    TrelModelInstanceManager manager{container};
    manager.addInstanceEntry(model);
    TrelModelDataToOffFormat worker;
    worker.setModelInstanceManager(&manager);
    QStringList told;
    QObject::connect(&worker, &TrelModelDataToOffFormat::repairLeftDefects,
                     [&told](const QStringList &lines) { told << lines; });
    worker.triangulateRefineAndFairHole(model.data());
    QCOMPARE(*meshOf(*model)->getIndexArray(), indices);
    QVERIFY(model->getNeedRepairTopoFlag());
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().contains(QStringLiteral("Repair Model")), qPrintable(told.first()));
}

TREL_TEST_GUILESS_MAIN(tst_SurfaceToolsCgal)
#include "tst_surfacetoolscgal.moc"
