/*
 * Checks the path from a registered animation to the node it moves. An update traversal runs the
 * player, which links channels to the targets owned by named callbacks, then blends the playing
 * animations into those targets by priority and weight; callbacks further down copy the targets
 * into their nodes. Smaller tests cover traversal, linking and the player's bookkeeping one at a
 * time. The last two run whole camera transitions through ViewTree on a fake clock. An animation
 * has to be registered before it can be played, and linked before its values arrive anywhere.
 */
#include "SgTestTransforms.h"
#include "TrelTestMain.h"

#include "scenegraph/TrelAnimationManager.h"
#include "scenegraph/TrelCameraDistanceDelegate.h"
#include "scenegraph/TrelCameraTransition.h"
#include "scenegraph/TrelGroup.h"
#include "scenegraph/TrelLinkVistor.h"
#include "scenegraph/TrelUpdateVisitor.h"
#include "scenegraph/TrelWorldViewTransfrom.h"
#include "scenegraph/UpdateTrelWorldViewTransfrom.h"

#include <QtTest>

#include <cmath>

namespace {

// Keeps every distance in order, so a test can look at the first one as well as the last.
class FakeView : public TrelCameraDistanceDelegate
{
public:
    void updateCameraDist(float distance) override { distances.append(distance); }
    QList<float> distances;
};

// Records which nodes it was run on.
class RecordingCallback : public TrelNodeCallBack
{
public:
    void operator()(TrelNode *node, TrelNodeVistor *) override { nodes.append(node); }
    QList<TrelNode *> nodes;
};

// An animation callback owning one float target under the channel name "value".
class FloatCallback : public AnimationUpdateCallback<TrelNodeCallBack>
{
public:
    explicit FloatCallback(const QString &name)
        : AnimationUpdateCallback(name)
    {}
    using AnimationUpdateCallback::link;
    // Accepts only a channel named "value" whose setTarget takes a float target. The counter goes
    // up before the check, so refused offers count too. Overriding this overload would hide the
    // base class's link for a whole animation, hence the using declaration above.
    bool link(TrelChannel *channel) override
    {
        ++channelLinks;
        return channel->getName() == QLatin1String("value") && channel->setTarget(target);
    }
    void operator()(TrelNode *, TrelNodeVistor *) override {}

    // All channels linked through this callback share the one target, which is what lets the tests
    // see two animations blend.
    QSharedPointer<TrelFloatTarget> target = QSharedPointer<TrelFloatTarget>::create();
    int channelLinks = 0;
};

QSharedPointer<TrelFloatLinearChannel> floatChannel(const QString &targetName, float from, float to,
                                                    double end = 1.0)
{
    auto channel = QSharedPointer<TrelFloatLinearChannel>::create();
    channel->setName(QStringLiteral("value"));
    channel->setTargetName(targetName);
    auto keys = channel->getOrCreateSampler()->getOrCreateKeyframeContainerTyped();
    keys->append({0.0, from});
    keys->append({end, to});
    return channel;
}

// Holding the end is the default so that an animation does not drop out of the player by itself
// during a test.
QSharedPointer<TrelAnimation> floatAnimation(const QString &targetName, float from, float to,
                                             TrelAnimation::PlayMode mode
                                             = TrelAnimation::PlayHoldEnd)
{
    auto animation = QSharedPointer<TrelAnimation>::create();
    animation->setPlayMode(mode);
    animation->addChannel(floatChannel(targetName, from, to));
    return animation;
}

using SgTestTransforms::cameraMatrix;

// The 3D view's tree: top node with the player, the camera with its callback below.
struct ViewTree
{
    // The player sits above the camera because the update traversal reaches the top node first.
    // The targets then hold this tick's values when the camera's callback copies them; the other
    // way round the camera would lag one tick behind.
    ViewTree()
    {
        top->setUpdateCallback(player);
        top->addChild(camera);
        camera->setUpdateCallback(cameraCallback);
        camera->addChild(scene);
    }

    // What the view's preset operation does.
    QSharedPointer<TrelAnimation> requestPreset(const QVector3D &angles, const QVector3D &offset,
                                                double clock)
    {
        // Unregistering does not stop the old animation. It plays on to its end and blends with
        // the new one.
        if (current)
            player->unregisterAnimation(current);
        // The transition begins at the camera's present pose and the last distance the view was
        // told, so a request made midway continues from there.
        current = TrelCameraTransition::build(*camera, distance(), defaultDistance,
                                              TrelCameraTransition::presetAttitude(angles), offset,
                                              clock);
        // Registration has to come first, since the player ignores a request to play an animation
        // it does not know.
        player->registerAnimation(current);
        player->playAnimation(current, 0, 1.0f);
        return current;
    }

    // One tick of the view's timer; false once the transition no longer plays.
    bool tick(double clock)
    {
        // The check precedes the traversal, so the tick that finishes the transition still writes
        // its end values and returns true; only the next call returns false. Before any request
        // current is null, which counts as not playing.
        if (!player->isPlaying(current.data()))
            return false;
        updater.setSimulationTime(clock);
        top->accept(updater);
        return true;
    }

    // Until a transition has reported a distance, 500 serves as the starting one.
    float distance() const { return view.distances.isEmpty() ? 500.0f : view.distances.last(); }

    const float defaultDistance = 1000.0f;
    // Declared before cameraCallback, which is given its address, and therefore destroyed after
    // it.
    FakeView view;
    QSharedPointer<TrelGroup> top = QSharedPointer<TrelGroup>::create();
    QSharedPointer<TrelWorldViewTransfrom> camera
        = QSharedPointer<TrelWorldViewTransfrom>::create();
    QSharedPointer<TrelGroup> scene = QSharedPointer<TrelGroup>::create();
    QSharedPointer<BasicAnimationManager> player = QSharedPointer<BasicAnimationManager>::create();
    // The name must equal the target name the transition puts on its channels, or none of them
    // would be linked to this callback.
    QSharedPointer<UpdateTrelWorldViewTransfrom> cameraCallback
        = QSharedPointer<UpdateTrelWorldViewTransfrom>::create(TrelCameraTransition::targetName(),
                                                               &view);
    QSharedPointer<TrelAnimation> current;
    TrelUpdateVisitor updater;
};

} // namespace

class tst_AnimationPlayback : public QObject
{
    Q_OBJECT

private slots:
    void updateTraversalRunsCallbacks();
    void callbackTraverseFollowsMode();
    void playerIgnoresOtherVisitors();
    void linksOncePerRegistration();
    void callbackLinkByName();
    void cameraCallbackChannelNames();
    void playAndStop();
    void higherPriorityWins();
    void finishedAnimationsLeave();
    void unregisteredKeepsPlaying();
    void badInput();
    void presetTransitionEndsAtPreset_data();
    void presetTransitionEndsAtPreset();
    void secondRequestBlendsThenFinishes();
};

void tst_AnimationPlayback::updateTraversalRunsCallbacks()
{
    auto root = QSharedPointer<TrelGroup>::create();
    auto child = QSharedPointer<TrelGroup>::create();
    auto leaf = QSharedPointer<TrelNode>::create();
    root->addChild(child);
    child->addChild(leaf);
    auto onRoot = QSharedPointer<RecordingCallback>::create();
    auto onLeaf = QSharedPointer<RecordingCallback>::create();
    auto nested = QSharedPointer<RecordingCallback>::create();
    QVERIFY(onRoot->setNestedCallback(nested));
    root->setUpdateCallback(onRoot);
    leaf->setUpdateCallback(onLeaf);

    TrelUpdateVisitor updater;
    QCOMPARE(updater.asUpdateVistor(), &updater);
    root->accept(updater);
    QCOMPARE(onRoot->nodes, QList<TrelNode *>{root.data()});
    QCOMPARE(onLeaf->nodes, QList<TrelNode *>{leaf.data()});
    // The traversal calls only the outer callback. Passing the call on to a nested one is up to
    // the outer callback, and RecordingCallback does not do it.
    QVERIFY(nested->nodes.isEmpty());

    // A plain visitor runs no callback.
    TrelNodeVistor plain(TrelNodeVistor::TRAVERSE_ALL_CHILDREN);
    // A null result here is how callbacks tell an ordinary visitor from the update traversal.
    QVERIFY(!plain.asUpdateVistor());
    root->accept(plain);
    // The count is still the 1 left by the first traversal.
    QCOMPARE(onLeaf->nodes.size(), 1);
}

void tst_AnimationPlayback::callbackTraverseFollowsMode()
{
    auto root = QSharedPointer<TrelGroup>::create();
    auto child = QSharedPointer<TrelGroup>::create();
    root->addChild(child);
    auto onRoot = QSharedPointer<RecordingCallback>::create();
    auto onChild = QSharedPointer<RecordingCallback>::create();
    root->setUpdateCallback(onRoot);
    child->setUpdateCallback(onChild);

    TrelUpdateVisitor updater;
    // With no traversal the visited node's own callback still runs, but nothing below it is
    // reached.
    updater.setTraversalMode(TrelNodeVistor::TRAVERSE_NONE);
    root->accept(updater);
    QCOMPARE(onRoot->nodes.size(), 1);
    QVERIFY(onChild->nodes.isEmpty());

    updater.setTraversalMode(TrelNodeVistor::TRAVERSE_PARENTS);
    child->accept(updater);
    QCOMPARE(onChild->nodes.size(), 1);
    // The walk starts at the child and climbs, so the root's callback runs a second time, on top
    // of the one call above.
    QCOMPARE(onRoot->nodes.size(), 2);

    // A chain that would loop is refused.
    auto a = QSharedPointer<RecordingCallback>::create();
    auto b = QSharedPointer<RecordingCallback>::create();
    QVERIFY(a->setNestedCallback(b));
    // a already leads to b, so b leading to a would make an endless chain. A callback nested in
    // itself is the shortest such loop. The refused calls leave the link from a to b as it was.
    QVERIFY(!b->setNestedCallback(a));
    QVERIFY(!a->setNestedCallback(a));
    QCOMPARE(a->getNestedCallback(), b.staticCast<TrelNodeCallBack>());
}

void tst_AnimationPlayback::playerIgnoresOtherVisitors()
{
    auto node = QSharedPointer<TrelGroup>::create();
    auto callback = QSharedPointer<FloatCallback>::create(QStringLiteral("value"));
    node->setUpdateCallback(callback);
    BasicAnimationManager player;
    auto animation = floatAnimation(QStringLiteral("value"), 0, 10);
    player.registerAnimation(animation);
    player.playAnimation(animation);

    TrelNodeVistor plain(TrelNodeVistor::TRAVERSE_ALL_CHILDREN);
    // Called directly with a plain visitor and with none at all, the player must neither link nor
    // record a time; the pending link waits for a real update traversal.
    player(node.data(), &plain);
    player(node.data(), nullptr);
    QVERIFY(player.needToLink());
    QCOMPARE(callback->channelLinks, 0);
    QCOMPARE(player.getLastUpdateTime(), 0.0);
}

void tst_AnimationPlayback::linksOncePerRegistration()
{
    auto top = QSharedPointer<TrelGroup>::create();
    auto child = QSharedPointer<TrelGroup>::create();
    top->addChild(child);
    auto player = QSharedPointer<BasicAnimationManager>::create();
    auto callback = QSharedPointer<FloatCallback>::create(QStringLiteral("value"));
    top->setUpdateCallback(player);
    child->setUpdateCallback(callback);

    auto animation = floatAnimation(QStringLiteral("value"), 0, 10);
    player->registerAnimation(animation);
    player->playAnimation(animation);
    QVERIFY(player->needToLink());

    TrelUpdateVisitor updater;
    // Three traversals, but only the first one links. The last, at 0.75 on a line from 0 to 10
    // over one second, leaves 7.5 in the target.
    for (double t : {0.25, 0.5, 0.75}) {
        updater.setSimulationTime(t);
        top->accept(updater);
    }
    QCOMPARE(callback->channelLinks, 1);
    QVERIFY(!player->needToLink());
    QCOMPARE(callback->target->getValue(), 7.5f);
    QCOMPARE(player->getTargets().size(), 1);

    // Without automatic linking a registration does not link.
    player->setAutomaticLink(false);
    player->registerAnimation(floatAnimation(QStringLiteral("value"), 0, 1));
    top->accept(updater);
    QCOMPARE(callback->channelLinks, 1);
    player->setAutomaticLink(true);
    top->accept(updater);
    // The registration made meanwhile was remembered. Linking then goes over both registered
    // animations, the already linked one included, so the count rises by two, from 1 to 3.
    QCOMPARE(callback->channelLinks, 3);
}

void tst_AnimationPlayback::callbackLinkByName()
{
    auto animation = QSharedPointer<TrelAnimation>::create();
    // Target names are compared with case, so a callback named "tray" takes the first and third
    // channel and the result is 2.
    animation->addChannel(floatChannel(QStringLiteral("tray"), 0, 1));
    animation->addChannel(floatChannel(QStringLiteral("Tray"), 0, 1));
    animation->addChannel(floatChannel(QStringLiteral("tray"), 0, 1));

    FloatCallback unnamed{QString()};
    // The expected message has to be announced before the call that prints it; the test fails if
    // it never comes.
    QTest::ignoreMessage(QtDebugMsg, "update callback has no name");
    QCOMPARE(unnamed.link(animation.data()), 0);
    QCOMPARE(unnamed.channelLinks, 0);

    FloatCallback named(QStringLiteral("tray"));
    QCOMPARE(named.link(animation.data()), 2);
    // The cast picks the overload, since a bare nullptr would fit both the channel and the
    // animation version.
    QCOMPARE(named.link(static_cast<TrelAnimation *>(nullptr)), 0);

    // The camera's callback takes all three channels of a transition.
    TrelWorldViewTransfrom camera;
    UpdateTrelWorldViewTransfrom cameraCallback(TrelCameraTransition::targetName(), nullptr);
    auto transition = TrelCameraTransition::build(camera, 500, 1000, QQuaternion(), QVector3D(), 0);
    QCOMPARE(cameraCallback.link(transition.data()), 3);
    for (const auto &channel : transition->getChannels())
        QVERIFY(channel->getTarget());

    // The link visitor also offers to nested callbacks.
    auto node = QSharedPointer<TrelGroup>::create();
    // The outer callback has nothing to link, so the two offers counted below can only have come
    // through the nesting. The "Tray" channel is not offered.
    auto outer = QSharedPointer<RecordingCallback>::create();
    auto inner = QSharedPointer<FloatCallback>::create(QStringLiteral("tray"));
    outer->setNestedCallback(inner);
    node->setUpdateCallback(outer);
    TrelLinkVistor linker;
    linker.getAnimationList().append(animation);
    node->accept(linker);
    QCOMPARE(inner->channelLinks, 2);
}

void tst_AnimationPlayback::cameraCallbackChannelNames()
{
    UpdateTrelWorldViewTransfrom callback(QStringLiteral("TrayAnimation"), nullptr);
    TrelQuatSphericalLinearChannel rotate;
    rotate.setName(QStringLiteral("Rotate"));
    // Channel names are compared with case too: "Rotate" is unknown, and the channel stays without
    // a target.
    QTest::ignoreMessage(QtDebugMsg, "do not contains a valid symbolic name for channel.");
    QVERIFY(!callback.link(&rotate));
    QVERIFY(!rotate.getTarget());

    // The right name with the wrong value type is refused by the channel.
    TrelFloatLinearChannel wrongType;
    wrongType.setName(QStringLiteral("rotate"));
    QVERIFY(!callback.link(&wrongType));
    QVERIFY(!callback.link(static_cast<TrelChannel *>(nullptr)));

    rotate.setName(QStringLiteral("rotate"));
    QVERIFY(callback.link(&rotate));
    // The channel and the callback now share one target object, so values written by the channel
    // are what the callback later reads.
    QCOMPARE(rotate.getTarget(), callback.getRotationTarget().staticCast<TrelTarget>());

    // Written into the camera only for the update traversal; a null view is fine.
    TrelWorldViewTransfrom camera;
    const QMatrix4x4 before = cameraMatrix(camera);
    TrelNodeVistor plain;
    callback(&camera, &plain);
    QCOMPARE(cameraMatrix(camera), before);
    TrelUpdateVisitor updater;
    // No channel has been updated, so the callback copies the targets' initial values, and these
    // give the identity matrix.
    callback(&camera, &updater);
    QCOMPARE(cameraMatrix(camera), QMatrix4x4());
}

void tst_AnimationPlayback::playAndStop()
{
    BasicAnimationManager player;
    auto animation = floatAnimation(QStringLiteral("value"), 0, 10);
    animation->setName(QStringLiteral("fade"));

    // Not registered yet, so the request has no effect.
    player.playAnimation(animation, 0, 1.0f);
    QVERIFY(!player.isPlaying(animation.data()));

    player.registerAnimation(animation);
    QVERIFY(player.findAnimation(animation.data()));
    player.playAnimation(animation, 1, 0.5f);
    QVERIFY(player.isPlaying(QStringLiteral("fade")));
    QVERIFY(!player.isPlaying(QStringLiteral("Fade")));
    QCOMPARE(animation->getWeight(), 0.5f);

    // Playing an animation again moves it instead of adding it twice: it leaves priority 1, enters
    // priority 0 and takes the new weight.
    player.playAnimation(animation, 0, 1.0f);
    QCOMPARE(player.getPlayingAnimations().value(0).size(), 1);
    QCOMPARE(player.getPlayingAnimations().value(1).size(), 0);
    QCOMPARE(animation->getWeight(), 1.0f);

    // Stopping resets the targets' weights.
    FloatCallback callback(QStringLiteral("value"));
    // No traversal runs in this test, so linking is done by hand. The animation was registered
    // before it had a target, so buildTargetReference must then collect the targets for the
    // player.
    callback.link(animation.data());
    player.buildTargetReference();
    player.update(0.5);
    QCOMPARE(callback.target->getPriorityWeight(), 1.0f);
    QVERIFY(player.stopAnimation(animation.data()));
    QCOMPARE(callback.target->getPriorityWeight(), 0.0f);
    // Only the weight is cleared; the target keeps the last value, 5, so a stopped animation does
    // not make its node jump.
    QCOMPARE(callback.target->getValue(), 5.0f);
    QVERIFY(!player.stopAnimation(animation.data()));
    QVERIFY(!player.isPlaying(animation.data()));

    auto other = floatAnimation(QStringLiteral("value"), 0, 1);
    player.registerAnimation(other);
    // Two different priorities are in use, to show that stopAll clears every one of them and
    // leaves no empty lists behind.
    player.playAnimation(animation, 2);
    player.playAnimation(other, 5);
    player.stopAll();
    QVERIFY(!player.isPlaying(animation.data()));
    QVERIFY(!player.isPlaying(other.data()));
    QVERIFY(player.getPlayingAnimations().isEmpty());
}

void tst_AnimationPlayback::higherPriorityWins()
{
    BasicAnimationManager player;
    FloatCallback callback(QStringLiteral("value"));
    auto low = floatAnimation(QStringLiteral("value"), 100, 100);
    auto high = floatAnimation(QStringLiteral("value"), 0, 10);
    // Linked before registration this time, so the player picks up the target while registering.
    // Both animations drive the same one, hence a single entry.
    callback.link(low.data());
    callback.link(high.data());
    player.registerAnimation(low);
    player.registerAnimation(high);
    QCOMPARE(player.getTargets().size(), 1);

    // Played low first, yet the higher priority takes the target whole.
    player.playAnimation(low, 0);
    player.playAnimation(high, 3);
    player.update(0.5);
    // The order comes from the priority, not from the order of the play calls. At full weight the
    // upper animation's 5 leaves no share for the 100 below.
    QCOMPARE(callback.target->getValue(), 5.0f);

    // Half a weight above leaves half for the one below.
    player.playAnimation(high, 3, 0.5f);
    player.update(0.5);
    // 0.5 * 5 + 0.5 * 100 = 52.5.
    QCOMPARE(callback.target->getValue(), 52.5f);
}

void tst_AnimationPlayback::finishedAnimationsLeave()
{
    BasicAnimationManager player;
    auto first = floatAnimation(QStringLiteral("value"), 0, 1, TrelAnimation::PlayOnce);
    auto keep = floatAnimation(QStringLiteral("value"), 0, 1, TrelAnimation::PlayLoop);
    auto second = floatAnimation(QStringLiteral("value"), 0, 1, TrelAnimation::PlayOnce);
    // The two that finish sit on either side of the one that loops, so removing them during the
    // update must not skip or drop a neighbour.
    for (const auto &a : {first, keep, second}) {
        player.registerAnimation(a);
        player.playAnimation(a, 0);
    }
    player.update(0.5);
    QCOMPARE(player.getPlayingAnimations().value(0).size(), 3);
    player.update(1.5);
    QCOMPARE(player.getPlayingAnimations().value(0), BasicAnimationManager::AnimationList{keep});
    player.stopAnimation(keep.data());
    // Stopping the last animation of a priority leaves its empty list in place, unlike stopAll,
    // which clears the map.
    QVERIFY(player.getPlayingAnimations().contains(0));
}

void tst_AnimationPlayback::unregisteredKeepsPlaying()
{
    BasicAnimationManager player;
    auto animation = floatAnimation(QStringLiteral("value"), 0, 1, TrelAnimation::PlayOnce);
    player.registerAnimation(animation);
    player.playAnimation(animation);
    player.unregisterAnimation(animation);
    QVERIFY(!player.findAnimation(animation.data()));
    // Being registered and being played are separate: leaving the first list does not touch the
    // second.
    QVERIFY(player.isPlaying(animation.data()));
    // Its targets, outside the player's set now, still start every frame afresh.
    FloatCallback callback(QStringLiteral("value"));
    callback.link(animation.data());
    for (double t : {0.25, 0.5, 0.75}) {
        player.update(t);
        // The line runs from 0 to 1 in one second, so the value equals the clock. Weight left over
        // from the previous frame would leave no room for the new value and the target would stand
        // still.
        QCOMPARE(callback.target->getValue(), float(t));
    }
    QVERIFY(player.isPlaying(animation.data()));
    player.update(2.0);
    QVERIFY(!player.isPlaying(animation.data()));
}

void tst_AnimationPlayback::badInput()
{
    BasicAnimationManager player;
    player.registerAnimation({});
    QVERIFY(player.getAnimationList().isEmpty());
    player.unregisterAnimation({});
    // An animation that was never registered is ignored, just like null.
    player.unregisterAnimation(floatAnimation(QStringLiteral("value"), 0, 1));
    player.playAnimation({});
    QVERIFY(!player.stopAnimation(nullptr));
    // The cast separates the pointer overload from the one that takes a name.
    QVERIFY(!player.isPlaying(static_cast<TrelAnimation *>(nullptr)));
    QVERIFY(!player.isPlaying(QStringLiteral("missing")));
    player.link(nullptr);
    QVERIFY(!player.needToLink());
    player.update(1.0);
    // Even with nothing to play, an update records its time.
    QCOMPARE(player.getLastUpdateTime(), 1.0);
}

void tst_AnimationPlayback::presetTransitionEndsAtPreset_data()
{
    // The angles give the attitude and the offset the position at which the transition must end;
    // only "home" ends at the origin.
    QTest::addColumn<QVector3D>("angles");
    QTest::addColumn<QVector3D>("offset");

    QTest::newRow("top") << QVector3D(360, 0, 180) << QVector3D(0, 60, 0);
    QTest::newRow("front") << QVector3D(270, 0, 180) << QVector3D(0, -40, 0);
    QTest::newRow("left") << QVector3D(270, 0, 270) << QVector3D(0, -40, 0);
    QTest::newRow("right") << QVector3D(270, 0, 90) << QVector3D(0, -40, 0);
    QTest::newRow("home") << QVector3D(295, 0, 205) << QVector3D(0, 0, 0);
}

void tst_AnimationPlayback::presetTransitionEndsAtPreset()
{
    QFETCH(QVector3D, angles);
    QFETCH(QVector3D, offset);

    ViewTree tree;
    // Start from somewhere else, with a moved pivot.
    tree.camera->setViewRotatePivot(QVector3D(15, -10, 0));
    tree.camera->rotateYaw(50);
    tree.camera->rotatePitch(-20);
    tree.camera->move(QVector3D(8, 3, 0));
    // Column 3 is the translation of the local-to-world matrix. It is read before the transition
    // starts, as the place the camera really occupies with its pivot moved.
    const QVector3D startPosition = cameraMatrix(*tree.camera).column(3).toVector3D();

    const double start = 42.0;
    tree.requestPreset(angles, offset, start);
    QCOMPARE(tree.current->getDuration(), double(0.3f));

    // The view's 25 ms timer, on a fake clock.
    int ticks = 0;
    QList<QVector3D> positions;
    // The loop ends by itself when tick finds the transition gone; the limit of 100 only keeps a
    // transition that never ends from hanging the test.
    for (double clock = start; tree.tick(clock); clock += 0.025) {
        ++ticks;
        positions.append(tree.camera->getPosition());
        QVERIFY(ticks < 100);
    }
    // Ticks at 0, 0.025 ... 0.3 play; the first past 0.3 writes the end values and stops.
    QCOMPARE(ticks, 14);
    // The pivot moves to the origin during the transition, yet the first frame must not jump: the
    // position has to make up for the moved pivot from the start.
    QVERIFY((positions.first() - startPosition).length() < 1e-4f);
    // Index 6 is elapsed time 0.15, half of the span, where linear movement puts the camera
    // midway.
    QVERIFY((positions.at(6) - (startPosition + offset) / 2).length() < 1e-3f);

    const QQuaternion preset = TrelCameraTransition::presetAttitude(angles);
    QCOMPARE(tree.camera->getAttitude(), preset);
    QCOMPARE(tree.camera->getPosition(), offset);
    QCOMPARE(tree.camera->getViewRotatePivot(), QVector3D());
    // With the pivot at the origin the camera matrix is just the rotation followed by the move to
    // the offset.
    QMatrix4x4 expected;
    expected.translate(offset);
    expected.rotate(preset);
    QCOMPARE(cameraMatrix(*tree.camera), expected);
    // The first tick reports the distance the transition started from, here the 500 that
    // distance() returns when nothing was reported.
    QCOMPARE(tree.view.distances.first(), 500.0f);
    QCOMPARE(tree.view.distances.last(), tree.defaultDistance);
    QVERIFY(!tree.player->isPlaying(tree.current.data()));
}

void tst_AnimationPlayback::secondRequestBlendsThenFinishes()
{
    ViewTree tree;
    const auto first = tree.requestPreset(QVector3D(360, 0, 180), QVector3D(0, 60, 0), 10.0);
    tree.tick(10.0);
    // 0.1 of 0.3 has passed, so the second request arrives a third of the way through the first.
    tree.tick(10.1);

    const auto second = tree.requestPreset(QVector3D(270, 0, 90), QVector3D(0, -40, 0), 10.1);
    QVERIFY(!tree.player->findAnimation(first.data()));
    QVERIFY(tree.player->isPlaying(first.data()));
    // Both play at priority 0, so neither overrides the other and they share the targets by
    // weight.
    QCOMPARE(tree.player->getPlayingAnimations().value(0).size(), 2);

    double clock = 10.1;
    // The first started 0.1 earlier and so finishes earlier, which leaves the second as the only
    // writer for its remaining ticks.
    while (tree.player->isPlaying(first.data())) {
        clock += 0.025;
        tree.tick(clock);
        // While both play they share the target: the camera lies between the two paths.
        QVERIFY(tree.camera->getPosition().y() > -40.0f);
    }
    // The clock advances before each tick, and the work is done in the condition. Since the second
    // plays alone by now, its end values must arrive unmixed.
    while (tree.tick(clock += 0.025)) {
    }
    QCOMPARE(tree.camera->getPosition(), QVector3D(0, -40, 0));
    QCOMPARE(tree.camera->getAttitude(),
             TrelCameraTransition::presetAttitude(QVector3D(270, 0, 90)));
    QCOMPARE(tree.view.distances.last(), tree.defaultDistance);
}

TREL_TEST_GUILESS_MAIN(tst_AnimationPlayback)
#include "tst_animationplayback.moc"
