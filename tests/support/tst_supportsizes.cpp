/*
 * Edits touch, head and body sizes of selected supports and checks the tree nodes, their pieces
 * and the undo stack together. A test builds its own bench, hands it nodes, selects a piece and
 * calls the manager. The current sizes live in a parameter object shared by the tests, so it is
 * set before and restored after each one. Selecting pushes one undo command itself: a stack count
 * of 1 after an edit means that it recorded nothing, and 2 that it made one step.
 */
#include "SupportEditFixture.h"
#include "TrelTestMain.h"

#include "support/TrelSupportPieces.h"

#include <QSignalSpy>

#include <cmath>
#include <limits>

namespace fx = SupportEditFixture;

namespace {

// Gives -1 for a piece that is missing or no ball. That equals none of the expected radii, so the
// comparison fails instead of reading through a null pointer.
float sizesBallRadius(const fx::NodePtr &n)
{
    const auto ball = fx::pieceOf(n).dynamicCast<TrelSupportBall>();
    return ball ? ball->getRadius() : -1.0f;
}

// The parameters the panel would have stored before it calls.
void sizesParams(float touch, float head, float body, float rate)
{
    TrelSupportParam *p = TrelSupportParam::Instance();
    p->setSupportTouchPointRadius(touch, false);
    p->setSupportHeadLength(head, false);
    p->setSupportBodyRadius(body, false);
    p->setCurrentTouchHeadRate(rate, false);
}

} // namespace

class tst_SupportSizes : public QObject
{
    Q_OBJECT

private slots:
    // These values match the sizes of the nodes that post makes, so an undo should lead back to
    // 0.3, 1.0 and 0.5.
    void init() { sizesParams(0.3f, 1.0f, 0.5f, 1.0f); }
    void cleanup()
    {
        sizesParams(TrelSupportParam::defaultTouchPointRadius, TrelSupportParam::defaultHeadLength,
                    TrelSupportParam::defaultBodyRadius, TrelSupportParam::defaultTouchHeadRate);
    }

    void rateSetsTheHeadStart();
    void touchRadiusTakesTheCurrentRate();
    void longerHeadMovesJointAndBodyTop();
    void lowerHeadOfASupportOnTheModel();
    void headToTheTrayKeepsItsLength();
    void bodyRadiusReachesTheWholeTree();
    void bodyRadiusKeepsAnInternalTouch();
    void endRecordsTheParameterOfThatMoment();
    void littleSupportsKeepTheirSizes();
    void badSizes_data();
    void badSizes();
    void deletedOrUnselectedPushNothing();
};

void tst_SupportSizes::rateSetsTheHeadStart()
{
    fx::Bench t;
    const QList<fx::NodePtr> p = fx::post(0, 0);
    t.give(t.a.data(), p);
    // The body is selected, yet the head is what changes: the edit is not limited to the picked
    // piece.
    t.manager.onSelectedSupport(fx::pieceOf(p.at(3)).data());
    t.delegate.told.clear();
    QSignalSpy changed(&t.manager, &TrelSupportManager::sig_supportChanged);
    // The head start is the touch radius times the rate, 0.3 * 2 = 0.6. The touch point keeps its
    // 0.3, although the first argument is 0.
    t.manager.editSupportTouchAndHeadRate(0.0f, 2.0f);
    QCOMPARE(t.stack.count(), 2);
    QCOMPARE(p.at(1)->startRadius, 0.6f);
    QCOMPARE(fx::pieceOf(p.at(1)).dynamicCast<TrelSupportHead>()->getStartRadius(), 0.6f);
    QCOMPARE(p.at(0)->startRadius, 0.3f);
    QCOMPARE(sizesBallRadius(p.at(0)), 0.3f);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(t.delegate.told.size(), 1);
    QCOMPARE(t.delegate.told[0].touchHeadRate, 2.0f);
    QCOMPARE(t.delegate.told[0].bodyRadius, 0.5f);
    t.stack.undo();
    QCOMPARE(p.at(1)->startRadius, 0.3f);
}

void tst_SupportSizes::touchRadiusTakesTheCurrentRate()
{
    fx::Bench t;
    const QList<fx::NodePtr> p = fx::post(0, 0);
    t.give(t.a.data(), p);
    t.manager.onSelectedSupport(fx::pieceOf(p.at(0)).data());
    // The support's own rate is 1; the current one decides.
    sizesParams(0.4f, 1.0f, 0.5f, 1.5f);
    // This one call both applies and records the new size: 0.4 for the touch point and 0.4 * 1.5 =
    // 0.6 for the head start. With the support's own rate the head would get 0.4.
    t.manager.editTouchPointSizeChanging(0.4f);
    QCOMPARE(t.stack.count(), 2);
    QCOMPARE(p.at(0)->startRadius, 0.4f);
    QCOMPARE(sizesBallRadius(p.at(0)), 0.4f);
    QCOMPARE(p.at(1)->startRadius, 0.6f);
    // The panel's end after the step finds the edit closed.
    t.manager.endEditTouchPointSize();
    QCOMPARE(t.stack.count(), 2);
    t.stack.undo();
    QCOMPARE(p.at(0)->startRadius, 0.3f);
    QCOMPARE(sizesBallRadius(p.at(0)), 0.3f);
}

void tst_SupportSizes::longerHeadMovesJointAndBodyTop()
{
    fx::Bench t;
    const QList<fx::NodePtr> p = fx::post(0, 0);
    t.give(t.a.data(), p);
    t.manager.onSelectedSupport(fx::pieceOf(p.at(0)).data());
    sizesParams(0.3f, 2.5f, 0.5f, 1.0f);
    // The head starts at z 10, so with length 2.5 it ends at 7.5. Joint and body top have to
    // follow to keep the chain closed. The body shrinks from 9 - 1 = 8 to 7.5 - 1 = 6.5, while its
    // lower end and the foot stay.
    t.manager.editSupportHeadLengthChanging(2.5f);
    QCOMPARE(t.stack.count(), 2);
    QCOMPARE(p.at(1)->endPoint, QVector3D(0, 0, 7.5f));
    QCOMPARE(p.at(1)->length, 2.5f);
    QCOMPARE(fx::pieceOf(p.at(1)).dynamicCast<TrelSupportHead>()->getEndCenter(),
             QVector3D(0, 0, 7.5f));
    QCOMPARE(p.at(2)->startPoint, QVector3D(0, 0, 7.5f));
    QCOMPARE(fx::pieceOf(p.at(2)).dynamicCast<TrelSupportJoint>()->getCenter(),
             QVector3D(0, 0, 7.5f));
    QCOMPARE(p.at(3)->startPoint, QVector3D(0, 0, 7.5f));
    QCOMPARE(p.at(3)->length, 6.5f);
    QCOMPARE(fx::pieceOf(p.at(3)).dynamicCast<TrelSupportBody>()->startPoint(),
             QVector3D(0, 0, 7.5f));
    QCOMPARE(p.at(3)->endPoint, QVector3D(0, 0, 1));
    QCOMPARE(p.at(4)->startPoint, QVector3D(0, 0, 1));
    QCOMPARE(p.at(4)->endPoint, QVector3D(0, 0, 0));

    t.stack.undo();
    QCOMPARE(p.at(1)->endPoint, QVector3D(0, 0, 9));
    QCOMPARE(p.at(2)->startPoint, QVector3D(0, 0, 9));
    QCOMPARE(p.at(3)->startPoint, QVector3D(0, 0, 9));
    QCOMPARE(p.at(3)->length, 8.0f);
    QCOMPARE(fx::pieceOf(p.at(2)).dynamicCast<TrelSupportJoint>()->getCenter(), QVector3D(0, 0, 9));
}

void tst_SupportSizes::lowerHeadOfASupportOnTheModel()
{
    fx::Bench t;
    const QList<fx::NodePtr> p = fx::onModel(0, 0);
    t.give(t.a.data(), p);
    t.manager.onSelectedSupport(fx::pieceOf(p.at(6)).data());
    QCOMPARE(t.manager.selectedSupports().value(t.a.data())->size(), 7);
    sizesParams(0.3f, 2.0f, 0.5f, 1.0f);
    // Both heads get the new length. The upper one ends at 10 - 2 = 8, the lower one at 3 + 2 = 5,
    // which leaves the body 3 units between them. The internal touch at z 3 stays.
    t.manager.editSupportHeadLengthChanging(2.0f);
    // The lower head grows upwards from the model: the body's lower end follows.
    QCOMPARE(p.at(5)->endPoint, QVector3D(0, 0, 5));
    QCOMPARE(p.at(4)->startPoint, QVector3D(0, 0, 5));
    QCOMPARE(p.at(3)->endPoint, QVector3D(0, 0, 5));
    QCOMPARE(p.at(3)->startPoint, QVector3D(0, 0, 8));
    QCOMPARE(p.at(6)->startPoint, QVector3D(0, 0, 3));
}

void tst_SupportSizes::headToTheTrayKeepsItsLength()
{
    fx::Bench t;
    const fx::NodePtr touch
        = fx::node(fx::Node::SUPPORT_TOUCH, QVector3D(0, 0, 2), QVector3D(0, 0, 2), 0.3f, 0.3f);
    const fx::NodePtr head
        = fx::node(fx::Node::SUPPORT_HEAD, QVector3D(0, 0, 2), QVector3D(0, 0, 0), 0.3f, 0.5f);
    fx::link(touch, head);
    t.give(t.a.data(), {touch, head});
    t.manager.onSelectedSupport(fx::pieceOf(head).data());
    // This head ends on the tray with no joint or body below to take up a change; with length 3 it
    // would end at z -1. So its length of 2 stays.
    t.manager.editSupportHeadLengthChanging(3.0f);
    QCOMPARE(head->length, 2.0f);
    QCOMPARE(head->endPoint, QVector3D(0, 0, 0));
}

void tst_SupportSizes::bodyRadiusReachesTheWholeTree()
{
    fx::Bench t;
    const QList<fx::NodePtr> tree = fx::tree(0, 0);
    t.give(t.a.data(), tree);
    // Branch A alone is selected; its radius edit reaches the whole tree.
    t.manager.onSelectedSupport(fx::pieceOf(tree.at(1)).data());
    sizesParams(0.3f, 1.0f, 0.4f, 1.0f);
    // The two calls change the nodes without touching the undo stack; the end call below records
    // them as a single step.
    t.manager.editSupportBodyRadiusChanging(0.45f);
    t.manager.editSupportBodyRadiusChanging(0.4f);
    QCOMPARE(t.stack.count(), 1);
    t.delegate.told.clear();
    t.manager.endEditSupportBodyRadius();
    QCOMPARE(t.stack.count(), 2);
    for (int k : {2, 3, 6, 7, 8, 9, 10}) {
        QCOMPARE(tree.at(k)->startRadius, 0.4f);
        QCOMPARE(tree.at(k)->endRadius, 0.4f);
    }
    QCOMPARE(fx::pieceOf(tree.at(9)).dynamicCast<TrelSupportBody>()->radius(), 0.4f);
    QCOMPARE(fx::pieceOf(tree.at(10)).dynamicCast<TrelSupportFoot>()->radius(), 0.4f);
    QCOMPARE(sizesBallRadius(tree.at(8)), 0.4f);
    // A head takes the new radius just at its lower end; its start depends on the touch radius and
    // the rate and stays 0.3.
    for (int k : {1, 5}) {
        QCOMPARE(tree.at(k)->endRadius, 0.4f);
        QCOMPARE(tree.at(k)->startRadius, 0.3f);
        QCOMPARE(fx::pieceOf(tree.at(k)).dynamicCast<TrelSupportHead>()->getEndRadius(), 0.4f);
    }
    QCOMPARE(tree.at(0)->startRadius, 0.3f);
    QCOMPARE(t.delegate.told.size(), 1);
    QCOMPARE(t.delegate.told[0].bodyRadius, 0.4f);

    // Undo goes back to 0.5, the radius before the first change, and not to the passing 0.45.
    t.stack.undo();
    for (int k : {3, 7, 9, 10})
        QCOMPARE(tree.at(k)->startRadius, 0.5f);
    QCOMPARE(tree.at(5)->endRadius, 0.5f);
}

void tst_SupportSizes::bodyRadiusKeepsAnInternalTouch()
{
    fx::Bench t;
    const QList<fx::NodePtr> p = fx::onModel(0, 0);
    t.give(t.a.data(), p);
    t.manager.onSelectedSupport(fx::pieceOf(p.at(0)).data());
    sizesParams(0.3f, 1.0f, 0.8f, 1.0f);
    // The lower head ends at the joint with the body radius, so that end grows to 0.8, while the
    // internal touch keeps 0.25 in node and piece.
    t.manager.editSupportBodyRadiusChanging(0.8f);
    t.manager.endEditSupportBodyRadius();
    QCOMPARE(p.at(3)->startRadius, 0.8f);
    QCOMPARE(p.at(5)->endRadius, 0.8f);
    QCOMPARE(p.at(6)->startRadius, 0.25f);
    QCOMPARE(sizesBallRadius(p.at(6)), 0.25f);
    t.stack.undo();
    QCOMPARE(p.at(3)->startRadius, 0.5f);
    QCOMPARE(p.at(4)->startRadius, 0.5f);
}

void tst_SupportSizes::endRecordsTheParameterOfThatMoment()
{
    fx::Bench t;
    const QList<fx::NodePtr> p = fx::post(0, 0);
    t.give(t.a.data(), p);
    t.manager.onSelectedSupport(fx::pieceOf(p.at(0)).data());
    t.manager.editSupportBodyRadiusChanging(0.7f);
    QCOMPARE(p.at(3)->startRadius, 0.7f);
    // The parameter moves on after the last change, and the end call takes its value from there.
    // So 0.9 is recorded and the earlier 0.7 leaves no step of its own: undo leads to 0.5 and redo
    // to 0.9.
    sizesParams(0.3f, 1.0f, 0.9f, 1.0f);
    t.manager.endEditSupportBodyRadius();
    QCOMPARE(p.at(3)->startRadius, 0.9f);
    t.stack.undo();
    QCOMPARE(p.at(3)->startRadius, 0.5f);
    t.stack.redo();
    QCOMPARE(p.at(4)->startRadius, 0.9f);
}

void tst_SupportSizes::littleSupportsKeepTheirSizes()
{
    fx::Bench t;
    const fx::NodePtr little
        = fx::node(fx::Node::SUPPORT_LITTLE, QVector3D(0, 0, 8), QVector3D(0, 0, 6), 0.5f, 0.3f);
    t.give(t.a.data(), {little});
    t.manager.onSelectedSupport(fx::pieceOf(little).data());
    QCOMPARE(t.manager.selectedSupports().value(t.a.data())->size(), 3);
    t.manager.editTouchPointSizeChanging(0.6f);
    t.manager.editSupportTouchAndHeadRate(0.0f, 2.0f);
    t.manager.editSupportHeadLengthChanging(2.0f);
    t.manager.editSupportBodyRadiusChanging(0.8f);
    t.manager.endEditSupportBodyRadius();
    // None of the five calls recorded a step, and both the little support and its upper touch
    // point keep their radii.
    QCOMPARE(t.stack.count(), 1);
    QCOMPARE(little->startRadius, 0.5f);
    QCOMPARE(little->preNodes.first()->startRadius, 0.3f);
}

void tst_SupportSizes::badSizes_data()
{
    QTest::addColumn<float>("value");
    QTest::newRow("zero") << 0.0f;
    QTest::newRow("negative") << -0.5f;
    // NaN is false in any ordered comparison, so a test such as value <= 0 lets it pass, and
    // infinity passes a test for positive values. Both need a check for finite numbers.
    QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN();
    QTest::newRow("infinite") << std::numeric_limits<float>::infinity();
}

void tst_SupportSizes::badSizes()
{
    QFETCH(float, value);
    fx::Bench t;
    const QList<fx::NodePtr> p = fx::post(0, 0);
    t.give(t.a.data(), p);
    t.manager.onSelectedSupport(fx::pieceOf(p.at(0)).data());
    t.manager.editTouchPointSizeChanging(value);
    t.manager.editSupportHeadLengthChanging(value);
    t.manager.editSupportBodyRadiusChanging(value);
    t.manager.endEditSupportBodyRadius();
    t.manager.editSupportTouchAndHeadRate(0.0f, value);
    QCOMPARE(t.stack.count(), 1);
    QCOMPARE(p.at(0)->startRadius, 0.3f);
    QCOMPARE(p.at(1)->startRadius, 0.3f);
    QCOMPARE(p.at(1)->length, 1.0f);
    QCOMPARE(p.at(3)->startRadius, 0.5f);
}

void tst_SupportSizes::deletedOrUnselectedPushNothing()
{
    fx::Bench t;
    const QList<fx::NodePtr> p = fx::post(0, 0);
    t.give(t.a.data(), p);
    // Nothing selected.
    t.manager.editTouchPointSizeChanging(0.4f);
    t.manager.endEditTouchPointSize();
    t.manager.editSupportBodyRadiusChanging(0.7f);
    t.manager.endEditSupportBodyRadius();
    // Without a selection even the end calls push nothing, and handing over the nodes pushed
    // nothing either.
    QCOMPARE(t.stack.count(), 0);

    // Deleted pieces stay selected; edits pass over them.
    t.manager.onSelectedSupport(fx::pieceOf(p.at(0)).data());
    t.manager.onDeletedSelectedSupportInstance();
    // One command for the selection and one for the deletion. The count must stay at 2 through the
    // five calls that follow, and the nodes, still reachable through p, must keep their old radii.
    QCOMPARE(t.stack.count(), 2);
    t.manager.editTouchPointSizeChanging(0.4f);
    t.manager.editSupportHeadLengthChanging(2.0f);
    t.manager.editSupportBodyRadiusChanging(0.7f);
    t.manager.endEditSupportBodyRadius();
    t.manager.editSupportTouchAndHeadRate(0.0f, 2.0f);
    QCOMPARE(t.stack.count(), 2);
    QCOMPARE(p.at(0)->startRadius, 0.3f);
    QCOMPARE(p.at(3)->startRadius, 0.5f);
}

TREL_TEST_GUILESS_MAIN(tst_SupportSizes)
#include "tst_supportsizes.moc"
