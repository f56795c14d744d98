/*
 * Checks that per-vertex offsets move mesh vertices along a direction given in scene space,
 * however the instance is turned, mirrored or scaled. The data-driven test runs the visitor on an
 * instance directly and compares every vertex with a position worked out from the instance's
 * local-to-world matrix. The other test takes the route through the instance manager, with a null
 * instance as well. Both keep a copy of the vertex list first, because the mesh is edited in
 * place.
 */
#include "SceneTestMeshes.h"
#include "TrelTestMain.h"

#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelModelModifyVisitor.h"

class tst_ModelModify : public QObject
{
    Q_OBJECT
private slots:
    void movesAlongTheSceneDirection_data();
    void movesAlongTheSceneDirection();
    void throughTheManager();
};

void tst_ModelModify::movesAlongTheSceneDirection_data()
{
    QTest::addColumn<QQuaternion>("attitude");
    QTest::addColumn<int>("mirror");
    QTest::addColumn<QVector3D>("scale");
    QTest::newRow("plain") << QQuaternion() << 0 << QVector3D(1, 1, 1);
    QTest::newRow("turned") << QQuaternion::fromAxisAndAngle(1, 0, 0, 90) << 0
                            << QVector3D(1, 1, 1);
    QTest::newRow("mirrored in z and scaled") << QQuaternion() << 4 << QVector3D(2, 2, 3);
}

void tst_ModelModify::movesAlongTheSceneDirection()
{
    QFETCH(QQuaternion, attitude);
    QFETCH(int, mirror);
    QFETCH(QVector3D, scale);
    QSharedPointer<TrelModelData> mesh = SceneTestMeshes::octahedron();
    const QList<QVector3D> before = *mesh->getVertexArray();
    TrelModelInstance instance;
    instance.addChild(mesh);
    instance.setPosition(QVector3D(30, -4, 2));
    instance.setAttitude(attitude);
    instance.setMirrorFlag(mirror);
    instance.setScale(scale);
    QMatrix4x4 world;
    instance.computeLocalToWorldMatrix(world);

    TrelModelModifyVisitor modify;
    modify.setDirection(QVector4D(0, 0, 1, 0));
    auto offsets = QSharedPointer<QMap<int, float>>::create();
    offsets->insert(2, 0.5f);
    offsets->insert(0, 1.0f);
    offsets->insert(999, 1.0f); // not a vertex of the mesh
    modify.setOffsets(offsets);
    instance.accept(modify);

    // Key 999 must be skipped, and the rest come in ascending order although 2 was inserted before
    // 0.
    QCOMPARE(modify.movedVertices(), (QList<int>{0, 2}));
    QCOMPARE(modify.mirrorFlag(), mirror);
    const QList<QVector3D> &after = *mesh->getVertexArray();
    for (int i = 0; i < before.size(); ++i) {
        const float s = i == 0 ? 1.0f : i == 2 ? 0.5f : 0.0f;
        // In the mesh's own frame the vertex moves s against the direction taken there.
        QMatrix4x4 turn = world;
        turn.setColumn(3, QVector4D(0, 0, 0, 1));
        // Normalising keeps the scale out of the distance, so an offset counts in mesh units. In
        // the turned row mesh +y points along scene +z, so local is (0, 1, 0) and vertex 0 moves
        // by (0, -1, 0).
        const QVector3D local = turn.inverted().mapVector(QVector3D(0, 0, 1)).normalized();
        QVERIFY((after[i] - (before[i] - s * local)).length() < 1e-5f);
    }
    QVERIFY(!mesh->getBuffersCreated());
}

void tst_ModelModify::throughTheManager()
{
    QSharedPointer<TrelModelData> mesh = SceneTestMeshes::octahedron();
    const QList<QVector3D> before = *mesh->getVertexArray();
    TrelModelInstance instance;
    instance.addChild(mesh);
    TrelModelInstanceManager::getInstance()->modifyInstanceData(&instance, QVector4D(1, 0, 0, 0),
                                                                {{1, 2.0f}});
    // The instance is neither turned nor scaled, so an offset of 2 along +x takes exactly 2 from
    // x.
    QCOMPARE(mesh->getVertexArray()->at(1), before.at(1) - QVector3D(2, 0, 0));
    QCOMPARE(mesh->getVertexArray()->at(0), before.at(0));
    // No model: nothing happens.
    TrelModelInstanceManager::getInstance()->modifyInstanceData(nullptr, QVector4D(1, 0, 0, 0),
                                                                {{1, 2.0f}});
}

TREL_TEST_GUILESS_MAIN(tst_ModelModify)
#include "tst_modelmodify.moc"
