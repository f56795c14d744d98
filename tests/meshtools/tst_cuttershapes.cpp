/*
 * Checks the cutter solids used for drilling, from the mesh resources up to their placement on a
 * picked surface. The first tests measure each resource, because placement scales it and is only
 * right if the solid is one unit in size and centred. The others work on the record that holds the
 * shapes: it keeps the chosen one as the single child of its transform, placeAt() sets scale and
 * offset, and the world data is then read through the resulting matrix. The last ones cover
 * appending to lists, a resource that cannot be read, and the visitor that gathers indicators.
 */
#include "MeshToolsTestMeshes.h"
#include "TrelTestMain.h"

#include "meshlib/TrelMeshOperations.h"
#include "meshtools/TrelBoolModel.h"
#include "meshtools/TrelModelDataToOffFormat.h"
#include "scene/TrelModelData.h"
#include "scenegraph/TrelPositionAttitudeTransfrom.h"

#include <QtMath>

#include <algorithm>
#include <limits>

namespace {

// The span starts inside out, lo at the largest float and hi at the most negative one, so the
// first vertex replaces both. An empty vertex list leaves it that way.
struct CutterSpan
{
    QVector3D lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                 std::numeric_limits<float>::max()};
    QVector3D hi{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                 -std::numeric_limits<float>::max()};
};

CutterSpan spanOfCutter(const QList<QVector3D> &vertices)
{
    CutterSpan span;
    for (const QVector3D &v : vertices)
        for (int i = 0; i < 3; ++i) {
            span.lo[i] = std::min(span.lo[i], v[i]);
            span.hi[i] = std::max(span.hi[i], v[i]);
        }
    return span;
}

// Everything written to the debug output while the record is in use.
QStringList cutterDebugLines;

// While this handler is installed it takes the place of the previous one, so messages of other
// types are swallowed.
void collectCutterDebug(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg)
        cutterDebugLines << message;
}

} // namespace

class tst_CutterShapes : public QObject
{
    Q_OBJECT

private slots:
    void resourcesAreUnitSolids_data();
    void resourcesAreUnitSolids();
    void cutPlaneSquare();
    void recordAfterConstruction();
    void shapeChoice();
    void showingSwitchesBlendOff();
    void placementAlongTheNormal_data();
    void placementAlongTheNormal();
    void freshMeshEachCall();
    void worldGeometryAppends();
    void unreadableResourceYieldsNothing();
    void visitorCollectsIndicators();
};

// Each row becomes one run of resourcesAreUnitSolids(). The counts fit a closed surface without
// holes, where V - E + F = 2: for the cylinder 98 - 288 + 192.
void tst_CutterShapes::resourcesAreUnitSolids_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("facets");
    QTest::addColumn<int>("vertices");
    QTest::addColumn<double>("volume");

    // The round shapes are prisms of height 1 over a regular polygon of radius 0.5, with area n/2
    // * r * r * sin(2 pi / n). For 48 sides that is about 0.7832, a little below the 0.7854 of a
    // true circle; for the hexagon it is about 0.6495.
    QTest::newRow("cylinder") << QString(TrelCutterResources::cylinder) << 192 << 98
                              << 24 * 0.25 * std::sin(2 * M_PI / 48);
    QTest::newRow("cube") << QString(TrelCutterResources::cube) << 12 << 8 << 1.0;
    QTest::newRow("hexahedron") << QString(TrelCutterResources::hexahedron) << 24 << 14
                                << 3 * 0.25 * std::sin(M_PI / 3);
}

void tst_CutterShapes::resourcesAreUnitSolids()
{
    QFETCH(QString, path);
    QFETCH(int, facets);
    QFETCH(int, vertices);
    QFETCH(double, volume);

    const QSharedPointer<TrelModelData> mesh = TrelCutterResources::read(path);
    QVERIFY(mesh);
    QCOMPARE(mesh->getIndexArray()->size(), 3 * facets);
    QCOMPARE(mesh->getVertexArray()->size(), vertices);
    // Outward: the volume comes out positive.
    QVERIFY2(std::abs(MeshToolsTest::signedVolume(*mesh) - volume) < 1e-5,
             qPrintable(QString::number(MeshToolsTest::signedVolume(*mesh))));
    TrelModelDataToOffFormat worker;
    Mesh surface;
    QVERIFY(worker.TrelModelDataToOffInternal(mesh.data(), surface).ok());
    QVERIFY(trelIsClosed(surface));
    const CutterSpan span = spanOfCutter(*mesh->getVertexArray());
    // Centred on its axis, unit across in x and along z.
    for (int i = 0; i < 3; ++i)
        QVERIFY(std::abs(span.lo[i] + span.hi[i]) < 1e-6f);
    // The full unit is asked for along z and x only. A hexagon with corners on the x axis reaches
    // just 0.433 in y, so there the loop above checks symmetry and nothing more.
    QCOMPARE(span.lo.z(), -0.5f);
    QCOMPARE(span.hi.z(), 0.5f);
    QVERIFY(std::abs(span.hi.x() - 0.5f) < 1e-6f);
    QVERIFY(std::abs(span.lo.x() + 0.5f) < 1e-6f);
}

void tst_CutterShapes::cutPlaneSquare()
{
    const QSharedPointer<TrelModelData> mesh
        = TrelCutterResources::read(TrelCutterResources::cutPlane);
    QVERIFY(mesh);
    // Six indices are two triangles, here a flat 10 x 10 square around the origin and not a unit
    // solid like the other resources.
    QCOMPARE(mesh->getIndexArray()->size(), 6);
    const CutterSpan span = spanOfCutter(*mesh->getVertexArray());
    QCOMPARE(span.lo, QVector3D(-5, -5, 0));
    QCOMPARE(span.hi, QVector3D(5, 5, 0));
}

void tst_CutterShapes::recordAfterConstruction()
{
    TrelBoolOperaionDataStruct record;
    QCOMPARE(record.shapeList.size(), 20);
    for (int i = 0; i < 3; ++i)
        QVERIFY(record.shapeList.at(i) && record.shapeList.at(i)->getModelDataPointer());
    // The list has 20 places but only the first three hold a shape, so an index within the list
    // can still meet a null pointer.
    for (int i = 3; i < 20; ++i)
        QVERIFY(!record.shapeList.at(i));
    QCOMPARE(record.cutterTransform->getNumChildren(), 1u);
    QCOMPARE(record.cutterTransform->getChild(0).data(),
             static_cast<TrelNode *>(record.shapeList.at(0).data()));
    QCOMPARE(record.cutterScale, QVector3D(1, 1, 1));
    QCOMPARE(record.centreOffset, 0.f);
    QCOMPARE(record.surfaceClearance, 0.5f);
    QVERIFY(!record.keepParts);
    QCOMPARE(record.currentShape, 0);
    QVERIFY(!record.getCurrentModelVisible());
}

void tst_CutterShapes::shapeChoice()
{
    TrelBoolOperaionDataStruct record;
    cutterDebugLines.clear();
    // The handler is global to the process and the lines are kept in a global list, hence the
    // clearing before and the restoring after.
    const QtMessageHandler previous = qInstallMessageHandler(collectCutterDebug);
    // None of these three calls may change anything or write a line: 0 is already current, 5 is an
    // empty place and -1 lies outside the list.
    record.SetCurrentModel(0);
    record.SetCurrentModel(5);
    record.SetCurrentModel(-1);
    const QStringList ignored = cutterDebugLines;
    record.shapeList[0]->setVisible(true);
    record.SetCurrentModel(2);
    // The old handler goes back before the first check, because a failing QVERIFY leaves the
    // function at once and would otherwise keep the collector installed for later tests.
    qInstallMessageHandler(previous);

    QVERIFY(ignored.isEmpty());
    QCOMPARE(record.currentShape, 2);
    QCOMPARE(cutterDebugLines.size(), 1);
    QVERIFY(cutterDebugLines.first().contains("i = "));
    QVERIFY(cutterDebugLines.first().contains("current model = "));
    // The shape left behind is hidden and taken out of the transform, so two cutters are never
    // shown together.
    QVERIFY(!record.shapeList[0]->getVisible());
    QCOMPARE(record.cutterTransform->getNumChildren(), 1u);
    QCOMPARE(record.cutterTransform->getChild(0).data(),
             static_cast<TrelNode *>(record.shapeList.at(2).data()));
}

void tst_CutterShapes::showingSwitchesBlendOff()
{
    TrelBoolOperaionDataStruct record;
    record.shapeList[0]->setBlendMode(true);
    record.SetCurrentModelVisible(true);
    QVERIFY(record.getCurrentModelVisible());
    QVERIFY(!record.shapeList[0]->getBlendMode());
}

void tst_CutterShapes::placementAlongTheNormal_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<QVector3D>("normal");

    QTest::newRow("cylinder up") << 0 << QVector3D(0, 0, 1);
    // The normals have length 1, which the test needs to read a dot product as a distance; this
    // one is (1, 2, -2) divided by 3.
    QTest::newRow("cube slanted") << 1 << QVector3D(1, 2, -2).normalized();
    QTest::newRow("hexahedron down") << 2 << QVector3D(0, 0, -1);
}

void tst_CutterShapes::placementAlongTheNormal()
{
    QFETCH(int, shape);
    QFETCH(QVector3D, normal);

    TrelBoolOperaionDataStruct record;
    record.SetCurrentModel(shape);
    const QVector3D pick(12, -3, 7);
    record.placeAt(pick, normal, 3, 4);
    // For a size of 3 and a depth of 4 the cutter is made 4.5 long, as the clearance of 0.5 is
    // added above the surface.
    QCOMPARE(record.cutterScale, QVector3D(3, 3, 4.5f));
    // The solid is centred on its own origin, so its middle has to lie 4.5 / 2 - 0.5 = 1.75 below
    // the picked point.
    QCOMPARE(record.centreOffset, 1.75f);

    QMatrix4x4 matrix;
    record.GetCurrentModelMatrix(matrix);
    QList<QVector3D> vertices;
    QList<unsigned int> indices;
    record.GetCurrentModelWorldData(matrix, vertices, indices);
    QVERIFY(!vertices.isEmpty());
    float lo = std::numeric_limits<float>::max(), hi = -lo, across = 0;
    for (const QVector3D &v : vertices) {
        // Each vertex is split into its distance along the normal and the rest across it, so the
        // same limits hold for a slanted cutter as for an upright one.
        const float along = QVector3D::dotProduct(v - pick, normal);
        lo = std::min(lo, along);
        hi = std::max(hi, along);
        across = std::max(across, ((v - pick) - along * normal).length());
    }
    // The far end has to lie 4 below the surface and the near end 0.5 above it. Ending level with
    // the surface would leave the two faces coplanar.
    QVERIFY2(std::abs(lo + 4) < 1e-4f, qPrintable(QString::number(lo)));
    QVERIFY2(std::abs(hi - 0.5f) < 1e-4f, qPrintable(QString::number(hi)));
    // Half the size across, the cube's corner half a diagonal.
    QVERIFY(across <= 1.5f * std::sqrt(2.f) + 1e-4f);
    // The radius is 1.5 for the round shapes and about 2.12 at the cube's corners, and both bounds
    // together cover the three rows.
    QVERIFY(across >= 1.5f - 1e-4f);
}

void tst_CutterShapes::freshMeshEachCall()
{
    TrelBoolOperaionDataStruct record;
    const auto first = record.getModelByIndex(0);
    const auto second = record.getModelByIndex(0);
    QVERIFY(first && second);
    // Two calls must not hand out the same mesh, nor the one shown in the scene, so changing one
    // result cannot reach the others.
    QVERIFY(first != second);
    QVERIFY(first != record.shapeList[0]->getModelDataPointer());
    QCOMPARE(first->getIndexArray()->size(), 3 * 192);
    // The shape comes by value: a change of the current shape meanwhile does not reach a
    // caller that read it before.
    record.SetCurrentModel(1);
    QCOMPARE(record.getModelByIndex(0)->getIndexArray()->size(), 3 * 192);
    QCOMPARE(record.getModelByIndex(1)->getIndexArray()->size(), 3 * 12);
}

void tst_CutterShapes::worldGeometryAppends()
{
    TrelBoolModel cube(TrelCutterResources::cube);
    QMatrix4x4 matrix;
    matrix.translate(10, 0, 0);
    QList<QVector3D> vertices{QVector3D(1, 2, 3)};
    QList<unsigned int> indices{7};
    cube.GetWorldWithMatrix(matrix, vertices, indices);
    // One vertex was there before and the cube adds 8; in the same way 1 index grows by 36 to 37.
    // What the lists already held stays in front.
    QCOMPARE(vertices.size(), 9);
    QCOMPARE(vertices.first(), QVector3D(1, 2, 3));
    QCOMPARE(vertices.at(1),
             cube.getModelDataPointer()->getVertexArray()->first() + QVector3D(10, 0, 0));
    QCOMPARE(indices.size(), 37);
    // Unshifted: they name the cube's own vertices, not the appended ones.
    QCOMPARE(indices.mid(1), *cube.getModelDataPointer()->getIndexArray());
}

void tst_CutterShapes::unreadableResourceYieldsNothing()
{
    // The expected warning has to be announced before the constructor that causes it, and Qt Test
    // fails the test if it never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot be read"));
    TrelBoolModel missing(QStringLiteral(":/Resources/NoSuchCutter.stl"));
    QVERIFY(!missing.getModelDataPointer());
    QMatrix4x4 matrix;
    QList<QVector3D> vertices;
    QList<unsigned int> indices;
    // With no mesh loaded the call must leave the lists alone instead of following a null pointer.
    missing.GetWorldWithMatrix(matrix, vertices, indices);
    QVERIFY(vertices.isEmpty() && indices.isEmpty());
}

void tst_CutterShapes::visitorCollectsIndicators()
{
    QString path = TrelCutterResources::hexahedron;
    auto indicator = QSharedPointer<TrelHexahedronIndicator>::create(path);
    auto inner = QSharedPointer<TrelPositionAttitudeTransfrom>::create();
    inner->setPosition(QVector3D(0, 0, 5));
    inner->addChild(indicator);
    auto outer = QSharedPointer<TrelPositionAttitudeTransfrom>::create();
    outer->setPosition(QVector3D(100, 0, 0));
    outer->addChild(inner);

    TrelBoolOperationModelVisitor visitor;
    outer->accept(visitor);
    QCOMPARE(visitor.vertices->size(), 14);
    QCOMPARE(visitor.indices->size(), 3 * 24);
    // Only the nearest transform's own matrix: the outer shift is not in it.
    const CutterSpan span = spanOfCutter(*visitor.vertices);
    // The hexahedron reaches from -0.5 to 0.5 in z and the inner transform lifts it by 5. Had the
    // outer shift been applied as well, x would lie near 100.
    QCOMPARE(span.lo.z(), 4.5f);
    QCOMPARE(span.hi.z(), 5.5f);
    QVERIFY(span.hi.x() < 1);
}

TREL_TEST_GUILESS_MAIN(tst_CutterShapes)

#include "tst_cuttershapes.moc"
