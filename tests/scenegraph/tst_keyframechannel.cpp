/*
 * Follows an animation value from keyframes to its target. A channel asks its sampler for the
 * value at a time; the interpolator finds the key interval and mixes its two ends, and the target
 * blends the result with earlier updates by weight and priority. The target keeps two sums: the
 * weight gathered at the current priority, and the weight already used up by higher ones. Both
 * last until reset, so the order of updates matters and a new round of blending starts with a
 * reset. Incomplete channels and unusable numbers must leave the target as it was.
 */
#include "TrelTestMain.h"

#include "scenegraph/TrelChannel.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// Builds a complete channel: sampler, keys and a fresh target. Keys are appended as given, and the
// callers here list them in rising time.
template<typename CHANNEL>
QSharedPointer<CHANNEL> makeChannel(const QList<QPair<double, typename CHANNEL::UsingType>> &keys)
{
    auto channel = QSharedPointer<CHANNEL>::create();
    auto container = channel->getOrCreateSampler()->getOrCreateKeyframeContainerTyped();
    for (const auto &key : keys)
        container->append({key.first, key.second});
    channel->setTarget(QSharedPointer<typename CHANNEL::TargetType>::create());
    return channel;
}

// q and -q describe the same rotation, hence the absolute value of the dot product. The result
// means something for unit quaternions alone, so tests of blended values check the length
// separately.
bool sameUnitRotation(const QQuaternion &a, const QQuaternion &b)
{
    return std::abs(std::abs(QQuaternion::dotProduct(a, b)) - 1.0f) < 1e-5f;
}

} // namespace

class tst_KeyframeChannel : public QObject
{
    Q_OBJECT

private slots:
    void keyIndex_data();
    void keyIndex();
    void keyIndexEmptyContainer();
    void linearSampling_data();
    void linearSampling();
    void keyframeAtIntervalEndIsExact();
    void sphericalSampling();
    void weightThreshold_data();
    void weightThreshold();
    void samePriorityAverages();
    void lowerPriorityOnlyFillsWhatIsLeft();
    void oppositeQuaternionsBlendToSameRotation();
    void setTargetChecksValueType();
    void timesOfIncompleteChannels();
    void incompleteChannelsDoNothing();
    void nonFiniteInputIsIgnored();
    void resetClearsWeightsKeepsValue();
};

void tst_KeyframeChannel::keyIndex_data()
{
    QTest::addColumn<QList<double>>("times");
    QTest::addColumn<double>("time");
    QTest::addColumn<int>("index");

    // The index names the first key of the interval, so four keys give 0 to 2. Time 2.5 lies
    // between keys 2 and 3 and yields 2; the last key, 3.0, belongs to that interval as well.
    const QList<double> four{0, 1, 2, 3};
    QTest::newRow("inside third interval") << four << 2.5 << 2;
    QTest::newRow("on a key belongs to the interval before") << four << 1.0 << 0;
    QTest::newRow("inside first interval") << four << 0.5 << 0;
    QTest::newRow("last key") << four << 3.0 << 2;
    QTest::newRow("just after first key") << four << 1e-9 << 0;
    // A single key has no interval, and index 0 is returned on either side of it.
    QTest::newRow("single key, before") << QList<double>{5} << -10.0 << 0;
    QTest::newRow("single key, after") << QList<double>{5} << 10.0 << 0;
    QTest::newRow("odd count") << QList<double>{0, 1, 2, 3, 4} << 3.5 << 3;
}

void tst_KeyframeChannel::keyIndex()
{
    QFETCH(QList<double>, times);
    QFETCH(double, time);
    QFETCH(int, index);

    TrelFloatKeyframeContainer keys;
    for (double t : times)
        keys.append({t, float(t)});
    QCOMPARE(TrelFloatLinearInterpolator().getKeyIndexFromTime(keys, time), index);
}

void tst_KeyframeChannel::keyIndexEmptyContainer()
{
    TrelVec3KeyframeContainer keys;
    QTest::ignoreMessage(QtDebugMsg,
                         "TemplateInterpolatorBase::getKeyIndexFromTime the container is empty!");
    // -1 is no usable index, so a caller has to check for it before reading a key.
    QCOMPARE(TrelVec3LinearInterpolator().getKeyIndexFromTime(keys, 1.0), -1);
}

void tst_KeyframeChannel::linearSampling_data()
{
    QTest::addColumn<double>("time");
    QTest::addColumn<QVector3D>("expected");

    const QVector3D a(0, -40, 2), b(10, 60, 4);
    QTest::newRow("before start") << -1.0 << a;
    QTest::newRow("at start") << 0.0 << a;
    // 0.15 is half of the 0.3 long interval, which gives (5, 10, 3). Times outside the keys are
    // clamped to the nearest end and not extrapolated.
    QTest::newRow("midpoint") << 0.15 << (a + b) / 2;
    QTest::newRow("at end") << 0.3 << b;
    QTest::newRow("after end") << 5.0 << b;
}

void tst_KeyframeChannel::linearSampling()
{
    QFETCH(double, time);
    QFETCH(QVector3D, expected);

    auto channel = makeChannel<TrelVec3LinearChannel>(
        {{0.0, QVector3D(0, -40, 2)}, {0.3, QVector3D(10, 60, 4)}});
    // The arguments are time, weight and priority.
    channel->update(time, 1.0f, 0);
    QVERIFY(qFuzzyCompare(channel->getTargetTyped()->getValue(), expected));
}

void tst_KeyframeChannel::keyframeAtIntervalEndIsExact()
{
    auto channel
        = makeChannel<TrelFloatLinearChannel>({{0, 10.f}, {1, 20.f}, {2, 40.f}, {3, 80.f}});
    // Time 1.0 falls in the interval from key 0 to key 1, at its very end, so the mix must give
    // all of the second key: 20.
    channel->update(1.0, 1.0f, 0);
    QCOMPARE(channel->getTargetTyped()->getValue(), 20.0f);

    auto single = makeChannel<TrelFloatLinearChannel>({{2.0, 7.5f}});
    for (double t : {-3.0, 2.0, 9.0}) {
        // Without the reset each sample would be blended with the previous ones at the same
        // priority instead of being taken whole.
        single->reset();
        single->update(t, 1.0f, 0);
        QCOMPARE(single->getTargetTyped()->getValue(), 7.5f);
    }
}

void tst_KeyframeChannel::sphericalSampling()
{
    const QQuaternion from = QQuaternion::fromAxisAndAngle(0, 0, 1, 0);
    const QQuaternion to = QQuaternion::fromAxisAndAngle(0, 0, 1, 90);
    auto channel = makeChannel<TrelQuatSphericalLinearChannel>({{0.0, from}, {0.3, to}});
    // Half way through a 90 degree turn at constant angular speed is 45 degrees.
    channel->update(0.15, 1.0f, 0);
    QVERIFY(sameUnitRotation(channel->getTargetTyped()->getValue(),
                             QQuaternion::fromAxisAndAngle(0, 0, 1, 45)));
}

void tst_KeyframeChannel::weightThreshold_data()
{
    QTest::addColumn<float>("weight");
    QTest::addColumn<bool>("applied");

    QTest::newRow("0.00009") << 0.00009f << false;
    // The nearest float to 0.0001 is about 0.0000999999975, which is less than the double 0.0001,
    // so the comparison made in double refuses it.
    QTest::newRow("float 0.0001 is below the double threshold") << 0.0001f << false;
    QTest::newRow("0.00011") << 0.00011f << true;
    QTest::newRow("zero") << 0.0f << false;
    QTest::newRow("negative") << -1.0f << false;
    QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN() << false;
}

void tst_KeyframeChannel::weightThreshold()
{
    QFETCH(float, weight);
    QFETCH(bool, applied);

    auto channel = makeChannel<TrelFloatLinearChannel>({{0.0, 5.0f}});
    channel->update(0.0, weight, 3);
    const auto target = channel->getTargetTyped();
    QCOMPARE(target->getValue(), applied ? 5.0f : 0.0f);
    // An accepted weight is booked under the current priority. The other sum, getWeight, stays 0
    // until an update with a different priority arrives.
    QCOMPARE(target->getPriorityWeight(), applied ? weight : 0.0f);
    QCOMPARE(target->getLastPriority(), applied ? 3 : 0);
    QCOMPARE(target->getWeight(), 0.0f);
}

void tst_KeyframeChannel::samePriorityAverages()
{
    TrelVec3Target target;
    target.update(1.0f, QVector3D(0, 0, 0), 0);
    target.update(1.0f, QVector3D(6, 3, 9), 0);
    QVERIFY(qFuzzyCompare(target.getValue(), QVector3D(3, 1.5, 4.5)));
    // The third of three equal weights counts for one third: x = (2 * 3 + 3) / 3 = 3, y = (2 * 1.5
    // + 0) / 3 = 1, z = (2 * 4.5 - 3) / 3 = 2.
    target.update(1.0f, QVector3D(3, 0, -3), 0);
    QVERIFY(qFuzzyCompare(target.getValue(), QVector3D(3, 1, 2)));

    // Unequal weights mix in proportion: 1 : 3.
    TrelFloatTarget weighted;
    weighted.update(1.0f, 0.0f, 2);
    // The newcomer's share is 3 / (1 + 3), so the value becomes 0 + 0.75 * 8 = 6.
    weighted.update(3.0f, 8.0f, 2);
    QCOMPARE(weighted.getValue(), 6.0f);
}

void tst_KeyframeChannel::lowerPriorityOnlyFillsWhatIsLeft()
{
    TrelFloatTarget full;
    full.update(1.0f, 10.0f, 1);
    QTest::ignoreMessage(QtDebugMsg, "priority  is  not  equal before one");
    // Priority 1 has used the whole weight of 1, so nothing is left for priority 0 and the value
    // stays at 10.
    full.update(1.0f, 50.0f, 0);
    QCOMPARE(full.getValue(), 10.0f);
    QCOMPARE(full.getWeight(), 1.0f);

    // Half the weight above leaves half for the priority below.
    TrelFloatTarget half;
    // The first update is taken whole in spite of its weight of 0.5, so the value is 10. The
    // second then gets the remaining half: 0.5 * 10 + 0.5 * 50 = 30.
    half.update(0.5f, 10.0f, 1);
    half.update(1.0f, 50.0f, 0);
    QCOMPARE(half.getValue(), 30.0f);
}

void tst_KeyframeChannel::oppositeQuaternionsBlendToSameRotation()
{
    const QQuaternion q = QQuaternion::fromAxisAndAngle(QVector3D(1, 2, 3), 70);
    TrelQuatTarget target;
    target.update(1.0f, q, 0);
    // Mixed component by component, q and -q would cancel to a zero quaternion that cannot be
    // normalised. The blend has to bring both to the same sign first.
    target.update(1.0f, -q, 0);
    QVERIFY(qFuzzyCompare(target.getValue().lengthSquared(), 1.0f));
    QVERIFY(sameUnitRotation(target.getValue(), q));

    // Two different rotations blend to a unit quaternion between them.
    TrelQuatTarget mixed;
    mixed.update(1.0f, QQuaternion(), 0);
    mixed.update(1.0f, QQuaternion::fromAxisAndAngle(0, 0, 1, 90), 0);
    QVERIFY(qFuzzyCompare(mixed.getValue().lengthSquared(), 1.0f));
    QVERIFY(sameUnitRotation(mixed.getValue(), QQuaternion::fromAxisAndAngle(0, 0, 1, 45)));
}

void tst_KeyframeChannel::setTargetChecksValueType()
{
    TrelQuatSphericalLinearChannel channel;
    QVERIFY(!channel.setTarget(QSharedPointer<TrelVec3Target>::create()));
    QVERIFY(channel.getTarget().isNull());

    const auto own = QSharedPointer<TrelQuatTarget>::create();
    QVERIFY(channel.setTarget(own));
    QCOMPARE(channel.getTarget(), own.staticCast<TrelTarget>());

    // A refused target also drops the one set before, so the channel ends up with none instead of
    // keeping own.
    QVERIFY(!channel.setTarget(QSharedPointer<TrelTarget>::create()));
    QVERIFY(channel.getTarget().isNull());
}

void tst_KeyframeChannel::timesOfIncompleteChannels()
{
    TrelFloatLinearChannel channel;
    QCOMPARE(channel.getStartTime(), 0.0);
    QCOMPARE(channel.getEndTime(), 0.0);
    QVERIFY(!channel.getSampler());
    // Creating the sampler does not create its key container; that takes the separate call further
    // down, and until keys exist both times read 0.
    QVERIFY(channel.getOrCreateSampler()->getKeyframeContainer().isNull());
    QCOMPARE(channel.getSampler(), static_cast<TrelSampler *>(channel.getOrCreateSampler()));
    QCOMPARE(channel.getStartTime(), 0.0);

    auto keys = channel.getOrCreateSampler()->getOrCreateKeyframeContainerTyped();
    QCOMPARE(channel.getEndTime(), 0.0);
    keys->append({0.5, 1.0f});
    keys->append({2.5, 1.0f});
    QCOMPARE(channel.getStartTime(), 0.5);
    QCOMPARE(channel.getEndTime(), 2.5);
    QCOMPARE(keys->size(), 2);
}

void tst_KeyframeChannel::incompleteChannelsDoNothing()
{
    TrelFloatLinearChannel empty;
    empty.update(1.0, 1.0f, 0);
    empty.reset();

    // Sampler but no keys.
    auto target = QSharedPointer<TrelFloatTarget>::create(4.0f);
    TrelFloatLinearChannel noKeys;
    noKeys.setTarget(target);
    noKeys.getOrCreateSampler()->getOrCreateKeyframeContainerTyped();
    noKeys.update(1.0, 1.0f, 0);
    QCOMPARE(target->getValue(), 4.0f);
    QCOMPARE(target->getPriorityWeight(), 0.0f);

    // Keys but no target.
    TrelFloatLinearChannel noTarget;
    noTarget.getOrCreateSampler()->getOrCreateKeyframeContainerTyped()->append({0, 1.0f});
    noTarget.update(0.0, 1.0f, 0);
    QVERIFY(noTarget.getTarget().isNull());
}

void tst_KeyframeChannel::nonFiniteInputIsIgnored()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto channel = makeChannel<TrelVec3LinearChannel>(
        {{0.0, QVector3D(1, 1, 1)}, {1.0, QVector3D(nan, 0, 0)}});
    const auto target = channel->getTargetTyped();
    // Half way between 1 and NaN is NaN, so the whole sample is dropped, and its weight must not
    // be booked either.
    channel->update(0.5, 1.0f, 0);
    QCOMPARE(target->getValue(), QVector3D(0, 0, 0));
    QCOMPARE(target->getPriorityWeight(), 0.0f);

    channel->update(std::numeric_limits<double>::quiet_NaN(), 1.0f, 0);
    QCOMPARE(target->getPriorityWeight(), 0.0f);

    // The first key is finite and taken whole, which shows that the rejected updates left no
    // weight behind.
    channel->update(0.0, 1.0f, 0);
    QCOMPARE(target->getValue(), QVector3D(1, 1, 1));

    TrelQuatTarget rotation;
    rotation.update(1.0f, QQuaternion(nan, 0, 0, 1), 0);
    QCOMPARE(rotation.getValue(), QQuaternion());
}

// Clearing the weights without touching the value keeps the object in its last pose until the next
// update arrives.
void tst_KeyframeChannel::resetClearsWeightsKeepsValue()
{
    auto channel = makeChannel<TrelFloatLinearChannel>({{0.0, 2.0f}});
    channel->update(0.0, 1.0f, 0);
    const auto target = channel->getTargetTyped();
    QCOMPARE(target->getPriorityWeight(), 1.0f);

    channel->reset();
    QCOMPARE(target->getWeight(), 0.0f);
    QCOMPARE(target->getPriorityWeight(), 0.0f);
    QCOMPARE(target->getValue(), 2.0f);

    // After a reset the next value is taken whole again.
    auto other = makeChannel<TrelFloatLinearChannel>({{0.0, 9.0f}});
    other->setTarget(target);
    // Taken whole, the value is 9. Had the old value still counted, a weight of 0.25 would have
    // moved it only part of the way from 2.
    other->update(0.0, 0.25f, 0);
    QCOMPARE(target->getValue(), 9.0f);
}

TREL_TEST_GUILESS_MAIN(tst_KeyframeChannel)
#include "tst_keyframechannel.moc"
