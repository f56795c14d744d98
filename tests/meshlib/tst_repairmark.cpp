/*
 * Builds index meshes over one fixed list of points and checks that an instance's repair flag
 * follows their topology. Each test puts a mesh under an instance and calls trelMarkRepairNeed,
 * which sets or clears the flag and returns the openings it found; those are then checked by count
 * or by their text.
 */
#include "TrelTestMain.h"

#include "meshlib/TrelRepairMark.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"

#include <QSharedPointer>
#include <QTest>

namespace {

using MarkIndices = QList<unsigned int>;

// Two tetrahedra: 0-3, and 0, 1, 4, 5, which shares the edge 0-1 with the first.
QList<QVector3D> markPoints()
{
    return {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, -1, 0}, {0.5f, -0.5f, -1}};
}

// The four faces run every edge once in each direction, as a closed mesh needs: for 0, 1, 2, 3 the
// first face runs 2 to 1 and the last runs 1 to 2.
MarkIndices tetraFaces(unsigned a, unsigned b, unsigned c, unsigned d)
{
    return {a, c, b, a, b, d, a, d, c, b, c, d};
}

QSharedPointer<TrelModelData> markMesh(const MarkIndices &indices)
{
    auto mesh = QSharedPointer<TrelModelData>::create();
    mesh->setVertexArray(QSharedPointer<QList<QVector3D>>::create(markPoints()));
    mesh->setIndiceArray(QSharedPointer<MarkIndices>::create(indices));
    return mesh;
}

} // namespace

class tst_RepairMark : public QObject
{
    Q_OBJECT

private slots:
    void markFollowsTheMesh_data();
    void markFollowsTheMesh();
    void nonManifoldEdgesAreNamedForTheMessage();
};

void tst_RepairMark::markFollowsTheMesh_data()
{
    QTest::addColumn<MarkIndices>("indices");
    QTest::addColumn<bool>("wasMarked");
    QTest::addColumn<bool>("marked");
    const MarkIndices tetra = tetraFaces(0, 1, 2, 3);
    QTest::newRow("closed, mark taken off") << tetra << true << false;
    QTest::newRow("closed, unmarked") << tetra << false << false;
    // Drops the first three indices, so one face goes and its three edges are left with a single
    // face.
    QTest::newRow("one face gone") << tetra.mid(3) << false << true;
    MarkIndices turned = tetra;
    // The first face changes from 0, 2, 1 to 0, 1, 2 and now runs 0 to 1 just as the second face
    // does. No edge is open, yet the mesh needs repair.
    std::swap(turned[1], turned[2]);
    QTest::newRow("one face turned") << turned << false << true;
    QTest::newRow("two tetrahedra on one edge") << tetra + tetraFaces(1, 0, 4, 5) << false << true;
    QTest::newRow("no triangle") << MarkIndices{} << false << true;
}

void tst_RepairMark::markFollowsTheMesh()
{
    QFETCH(MarkIndices, indices);
    QFETCH(bool, wasMarked);
    QFETCH(bool, marked);
    const QSharedPointer<TrelModelData> mesh = markMesh(indices);
    QCOMPARE(trelNeedsRepair(*mesh), marked);
    TrelModelInstance instance;
    instance.addChild(mesh);
    instance.setNeedRepairTopoFlag(wasMarked);
    const TrelMeshOpenings openings = trelMarkRepairNeed(instance);
    QCOMPARE(instance.getNeedRepairTopoFlag(), marked);
    // A mesh without triangles is marked but has no edge to describe, so its text stays empty.
    QCOMPARE(openings.describe().isEmpty(), !marked || indices.isEmpty());
}

void tst_RepairMark::nonManifoldEdgesAreNamedForTheMessage()
{
    const QSharedPointer<TrelModelData> mesh
        = markMesh(tetraFaces(0, 1, 2, 3) + tetraFaces(1, 0, 4, 5));
    TrelModelInstance instance;
    instance.addChild(mesh);
    const TrelMeshOpenings openings = trelMarkRepairNeed(instance);
    QVERIFY(instance.getNeedRepairTopoFlag());
    // Edge 0-1 belongs to four faces and each other edge to two, hence one non-manifold edge and
    // none open.
    QCOMPARE(openings.nonManifoldEdges, 1);
    QCOMPARE(openings.openEdges, 0);
    QVERIFY(openings.describe().contains(QLatin1String("1 non-manifold edge")));
}

TREL_TEST_GUILESS_MAIN(tst_RepairMark)
#include "tst_repairmark.moc"
