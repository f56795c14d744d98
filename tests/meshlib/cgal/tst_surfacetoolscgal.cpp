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

TREL_TEST_GUILESS_MAIN(tst_SurfaceToolsCgal)
#include "tst_surfacetoolscgal.moc"
