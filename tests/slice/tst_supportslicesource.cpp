/*
 * Attaches one support piece to each of two models, detaches one of them again, and checks the
 * mesh the slice source returns for the other. The pieces reach the source only through the
 * manager, which files them by model pointer.
 */
#include "TrelTestMain.h"

#include "render/TrelSceneNode.h"
#include "scene/TrelModelInstance.h"
#include "scenegraph/TrelGroup.h"
#include "slice/TrelSupportSliceSource.h"
#include "support/TrelSupportFactory.h"
#include "support/TrelSupportInstance.h"
#include "support/TrelSupportManager.h"

#include <QUndoStack>

// The slicing job sees the attached supports of the shown models in tray coordinates.
class tst_SupportSliceSource : public QObject
{
    Q_OBJECT
private slots:
    void attachedPiecesInTrayCoordinates();
};

void tst_SupportSliceSource::attachedPiecesInTrayCoordinates()
{
    TrelSupportManager manager;
    auto container = QSharedPointer<TrelSceneNode>::create();
    QUndoStack stack;
    manager.setSupportContainerNode(container);
    manager.setUndoRedoStack(&stack);

    TrelModelInstance shown, hidden;
    TrelGeneralSupportFactory1 factory;
    // Builds a body 5 mm tall standing on the given point and puts the same object in both the
    // scene group and the piece list, tied to its model. The manager takes groups and lists as two
    // maps, so both must use the same model keys.
    const auto makeGroup = [&](TrelModelInstance *model, const QVector3D &at) {
        auto group = QSharedPointer<TrelGroup>::create();
        auto pieces = QSharedPointer<TrelSupportList>::create();
        auto body = factory.createSupportBodyInstance(TrelSupportParam::SHAPE_OCTAGON,
                                                      at + QVector3D(0, 0, 5), at, 0.5f);
        body->setInstance(model);
        pieces->append(body);
        group->addChild(body);
        return qMakePair(group, pieces);
    };
    const auto a = makeGroup(&shown, QVector3D(10, 20, 0));
    const auto b = makeGroup(&hidden, QVector3D(-30, 0, 0));
    manager.internalAddSupportByInstance({{&shown, a.first}, {&hidden, b.first}},
                                         {{&shown, a.second}, {&hidden, b.second}});
    // Hiding a model takes its supports out of the scene.
    manager.onRemoveSupportFromInstance(&hidden);

    TrelSupportSliceSource source(&manager);
    const QList<TrelSliceMeshItem> items = source.sliceSupportItems(2.0f);
    QCOMPARE(items.size(), 1);
    // Starting values lie outside any real coordinate, so an empty vertex list would fail the
    // checks below.
    float zMin = 1e9f, zMax = -1e9f, xMin = 1e9f, xMax = -1e9f;
    // as_const keeps the range loop from detaching, and so copying, a shared Qt list.
    for (const QVector3D &v : std::as_const(*items.first().worldVertices)) {
        zMin = std::min(zMin, v.z());
        zMax = std::max(zMax, v.z());
        xMin = std::min(xMin, v.x());
        xMax = std::max(xMax, v.x());
    }
    // The body reaches from z 0 to 5, so a factor of 2 gives 0 to 10. Only z is scaled: x stays
    // within 1 mm of the 10 the piece was placed at.
    QVERIFY(std::abs(zMin) < 1e-4f && std::abs(zMax - 10.0f) < 1e-4f); // z scaled by 2
    QVERIFY(xMin > 9.0f && xMax < 11.0f);
    QVERIFY(items.first().isConsistent());
    // Without a manager the result is an empty list.
    QVERIFY(TrelSupportSliceSource(nullptr).sliceSupportItems(1.0f).isEmpty());
}

TREL_TEST_GUILESS_MAIN(tst_SupportSliceSource)
#include "tst_supportslicesource.moc"
