/*
 * Checks that the visitor shifts a mesh's vertices in z by minus the minimum of the box it is
 * handed, whatever the mesh's own lowest point is. The box has to be set before accept; the
 * vertices are then rewritten while the instance keeps its position. A mesh without vertices and a
 * visitor with an unset box must leave everything as it was.
 */
#include "SceneTestMeshes.h"
#include "TrelTestMain.h"

#include "scene/TrelModelInstance.h"
#include "scene/TrelModelZVisitor.h"

class tst_ModelZVisitor : public QObject
{
    Q_OBJECT

private slots:
    void lowersByTheBoxMinimum_data()
    {
        QTest::addColumn<float>("boxMinZ");
        QTest::addColumn<float>("shift");
        QTest::newRow("box above the tray") << 5.0f << -5.0f;
        QTest::newRow("box already on the tray") << 0.0f << 0.0f;
        QTest::newRow("box below the tray") << -2.5f << 2.5f;
    }

    void lowersByTheBoxMinimum()
    {
        QFETCH(float, boxMinZ);
        QFETCH(float, shift);
        auto mesh = SceneTestMeshes::makeMesh({{0, 0, 6}, {1, 0, 8}, {0, 1, 9}}, {0, 1, 2});
        mesh->genBoundBox();
        auto instance = QSharedPointer<TrelModelInstance>::create();
        instance->addChild(mesh);
        instance->setPosition(QVector3D(3, 4, 0));
        // Reading the box before the edit gives the instance something to cache, so the later zMin
        // check would notice a stale box.
        QCOMPARE(instance->getBoundingBox().zMin(), 6.0f);

        TrelModelZVisitor lower;
        // With a minimum of 5 the lowest vertex goes from 6 to 1, not to 0, which shows that this
        // box sets the shift.
        lower.boundingBox = TrelBoundingBoxf(-1, -1, boxMinZ, 1, 1, boxMinZ + 20.0f);
        instance->accept(lower);

        const QList<QVector3D> &v = *mesh->getVertexArray();
        QCOMPARE(v.at(0), QVector3D(0, 0, 6 + shift));
        QCOMPARE(v.at(2), QVector3D(0, 1, 9 + shift));
        // Recomputed, not grown over the old box; the instance's cached box follows.
        QCOMPARE(mesh->getBoundBox(), TrelBoundingBoxf(0, 0, 6 + shift, 1, 1, 9 + shift));
        QCOMPARE(instance->getBoundingBox().zMin(), 6 + shift);
        QCOMPARE(instance->getPosition(), QVector3D(3, 4, 0));
    }

    void leavesEmptyMeshesAndEmptyBoxesAlone()
    {
        auto empty = QSharedPointer<TrelModelData>::create();
        auto instance = QSharedPointer<TrelModelInstance>::create();
        instance->addChild(empty);
        TrelModelZVisitor lower;
        lower.boundingBox = TrelBoundingBoxf(0, 0, 5, 1, 1, 6);
        instance->accept(lower);
        // A new mesh has no vertex list at all, and the visit must not create one.
        QVERIFY(!empty->getVertexArray());

        auto mesh = SceneTestMeshes::makeMesh({{0, 0, 6}, {1, 0, 8}, {0, 1, 9}}, {0, 1, 2});
        auto other = QSharedPointer<TrelModelInstance>::create();
        other->addChild(mesh);
        TrelModelZVisitor unset; // its box is empty
        other->accept(unset);
        QCOMPARE(mesh->getVertexArray()->at(0), QVector3D(0, 0, 6));
    }
};

TREL_TEST_GUILESS_MAIN(tst_ModelZVisitor)
#include "tst_modelzvisitor.moc"
