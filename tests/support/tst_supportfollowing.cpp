/*
 * Puts the support manager behind a real instance manager and checks that the supports of one
 * model follow what is done to it. A single foot piece with its tree node is built by hand and
 * registered for the model. The test then mirrors, duplicates, moves and removes in that order,
 * and each step starts from the state the one before it left.
 */
#include "../scene/TransformTestFakes.h"
#include "TrelTestMain.h"

#include "render/TrelSceneNode.h"
#include "support/TrelSupportFactory.h"
#include "support/TrelSupportManager.h"
#include "support/TrelSupportPieces.h"
#include "support/TrelSupportTreeData.h"

#include <QUndoStack>

// The support manager behind the real instance manager: supports follow mirrors and copies.
class tst_SupportFollowing : public QObject
{
    Q_OBJECT
private slots:
    void mirrorAndDuplicate();
};

namespace {

// Piece and node are tied both ways, because the manager is handed pieces while the checks read
// the positions from the nodes.
QSharedPointer<TrelSupportInstance> foot(TrelModelInstance *model, QVector3D at)
{
    TrelGeneralSupportFactory1 f;
    auto piece = f.createSupportFootInstance(TrelSupportParam::SHAPE_OCTAGON,
                                             at + QVector3D(0, 0, 1), at, 0.4f);
    auto node = QSharedPointer<TrelSupportTreeData>::create();
    node->type = TrelSupportTreeData::SUPPORT_FOOT;
    node->startPoint = at + QVector3D(0, 0, 1);
    node->endPoint = at;
    node->direction = QVector3D(0, 0, -1);
    node->supportInstance = piece;
    piece->setTreeRelation(node);
    piece->setInstance(model);
    return piece;
}

} // namespace

void tst_SupportFollowing::mirrorAndDuplicate()
{
    TransformScene s(false);
    TrelSupportManager supports;
    auto node = QSharedPointer<TrelSceneNode>::create();
    supports.setSupportContainerNode(node);
    supports.setUndoRedoStack(s.stack.get());
    // Calls on the instance manager reach the supports through this delegate, so it is set before
    // the model is added.
    s.manager->setSelectedModelChangedDelegate(&supports);

    const auto model = s.add(QVector3D(10, 0, 5));
    auto group = QSharedPointer<TrelGroup>::create();
    auto pieces = QSharedPointer<TrelSupportList>::create();
    pieces->append(foot(model.data(), QVector3D(12, 3, 0)));
    group->addChild(pieces->first());
    supports.internalAddSupportByInstance({{model.data(), group}}, {{model.data(), pieces}});
    // The empty group the model was added with left the scene.
    QCOMPARE(node->getNumChildren(), 1u);

    // Mirroring in x through the model's position.
    s.manager->mirrorInstances({model.data()}, TrelModelInstanceManager::MIRROR_X);
    // The plane is x = 10, so the foot at x = 12 lands at 2 * 10 - 12 = 8.
    QCOMPARE(pieces->first()->treeRelation()->endPoint, QVector3D(8, 3, 0));

    // Duplicating gives the copy its own pieces and nodes.
    s.manager->selectInstances({model.data()});
    s.manager->duplicate();
    const auto all = s.manager->getAllInstances();
    QCOMPARE(all.size(), 2);
    // The order of the instances is not assumed; the copy is whichever is not the source.
    TrelModelInstance *copy = all.first() == model.data() ? all.last() : all.first();
    const auto copied = supports.getSupportsByInstance(copy);
    QCOMPARE(copied->size(), 1);
    QVERIFY(copied->first() != pieces->first());
    QVERIFY(copied->first()->treeRelation() != pieces->first()->treeRelation());
    // A node shared between the two would drag the source's end point along to y = 10.
    supports.onSelectedMoving(copy, QVector3D(0, 7, 0));
    QCOMPARE(pieces->first()->treeRelation()->endPoint, QVector3D(8, 3, 0));
    supports.onRemoveSupportFromInstance(copy);
    QVERIFY(supports.checkInstanceSupports(model.data()));
}

TREL_TEST_GUI_MAIN(tst_SupportFollowing)
#include "tst_supportfollowing.moc"
