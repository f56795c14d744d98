/*
 * Checks how an animation turns a clock reading into the time its channels are sampled at. A
 * recording channel stands in for a real one: it keeps the times, weights and priorities it is
 * given and drives no target. The tests add such channels, set start time, mode, duration or
 * weight, and compare what was recorded and returned. Clock values are passed in as plain numbers,
 * so no timer or scene is needed. The animation keeps the span of its channels in single
 * precision, which is why many expected values are built from 0.3f.
 */
#include "TrelTestMain.h"

#include "scenegraph/TrelAnimation.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// Records the channel times and weights it is updated with.
class RecordingChannel : public TrelChannel
{
public:
    RecordingChannel(double start, double end)
        : m_start(start)
        , m_end(end)
    {}

    // Stores one entry per call in each list, so the list sizes also count the updates.
    void update(double time, float weight, int priority) override
    {
        times.append(time);
        weights.append(weight);
        priorities.append(priority);
    }
    void reset() override { ++resets; }
    // There is never a target here, so code under test that asks for one has to cope with null.
    QSharedPointer<TrelTarget> getTarget() override { return {}; }
    bool setTarget(const QSharedPointer<TrelTarget> &) override { return false; }
    TrelSampler *getSampler() override { return nullptr; }
    double getStartTime() const override { return m_start; }
    double getEndTime() const override { return m_end; }

    QList<double> times;
    QList<float> weights;
    QList<int> priorities;
    int resets = 0;

private:
    double m_start;
    double m_end;
};

} // namespace

// Qt Test runs the private slots as tests; playModes_data is not a test itself but supplies the
// rows for playModes.
class tst_Animation : public QObject
{
    Q_OBJECT

private slots:
    void playModes_data();
    void playModes();
    void setDurationStretchesTime();
    void spanIsTakenInFloat();
    void channelsAddedAndRemoved();
    void emptyAnimation();
    void passesWeightAndPriority();
};

void tst_Animation::playModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("clock");
    QTest::addColumn<double>("channelTime");
    QTest::addColumn<bool>("result");

    // The float value is about 1.2e-8 above 0.3. Building the expected times from a plain 0.3
    // would miss the 1e-9 tolerance used in playModes.
    const double span = double(0.3f);
    QTest::newRow("once, inside") << int(TrelAnimation::PlayOnce) << 10.15 << 0.15 << true;
    // Time before the start is not clamped: 9.0 - 10.0 reaches the channel as -1.0, and the
    // animation still counts as playing.
    QTest::newRow("once, before start") << int(TrelAnimation::PlayOnce) << 9.0 << -1.0 << true;
    // The update that ends the animation still hands the channel the end time before reporting
    // false, so the last pose is written.
    QTest::newRow("once, past end") << int(TrelAnimation::PlayOnce) << 10.4 << span << false;
    QTest::newRow("hold end, inside") << int(TrelAnimation::PlayHoldEnd) << 10.15 << 0.15 << true;
    QTest::newRow("hold end, past end") << int(TrelAnimation::PlayHoldEnd) << 10.4 << span << true;
    QTest::newRow("loop, inside") << int(TrelAnimation::PlayLoop) << 10.15 << 0.15 << true;
    QTest::newRow("loop, past end") << int(TrelAnimation::PlayLoop) << 10.4 << 0.4 - span << true;
    QTest::newRow("ping-pong, first lap")
        << int(TrelAnimation::PlayPingPong) << 10.1 << 0.1 << true;
    // 0.4 elapsed is 0.1 into the second lap, which runs backward, so the channel time is 0.3 -
    // 0.1 = 0.2.
    QTest::newRow("ping-pong, backward lap")
        << int(TrelAnimation::PlayPingPong) << 10.4 << span - (0.4 - span) << true;
    QTest::newRow("ping-pong, third lap")
        << int(TrelAnimation::PlayPingPong) << 10.7 << 0.7 - 2 * span << true;
    // A mode value that matches no case neither clamps nor wraps: 12.0 - 10.0 gives 2.0 although
    // the span is 0.3.
    QTest::newRow("unknown mode") << 7 << 12.0 << 2.0 << true;
}

void tst_Animation::playModes()
{
    QFETCH(int, mode);
    QFETCH(double, clock);
    QFETCH(double, channelTime);
    QFETCH(bool, result);

    auto channel = QSharedPointer<RecordingChannel>::create(0.0, 0.3);
    TrelAnimation animation;
    animation.addChannel(channel);
    animation.setStartTime(10.0);
    animation.setPlayMode(TrelAnimation::PlayMode(mode));
    QCOMPARE(animation.update(clock, 0), result);
    QCOMPARE(channel->times.size(), 1);
    QVERIFY2(std::abs(channel->times.first() - channelTime) < 1e-9,
             qPrintable(QString::number(channel->times.first(), 'g', 17)));
}

void tst_Animation::setDurationStretchesTime()
{
    auto channel = QSharedPointer<RecordingChannel>::create(0.0, 0.3);
    TrelAnimation animation;
    animation.addChannel(channel);
    animation.setStartTime(10.0);
    animation.setDuration(0.6);
    QCOMPARE(animation.getDuration(), 0.6);
    // A span of 0.3 stretched to 0.6 runs at half speed, so 0.3 elapsed becomes 0.15. The float
    // span puts the result about 6e-9 off, hence a wider tolerance than in playModes.
    animation.update(10.3);
    QVERIFY(std::abs(channel->times.last() - 0.15) < 1e-7);

    // A set duration survives adding a channel, not removing one.
    auto longer = QSharedPointer<RecordingChannel>::create(0.0, 1.0);
    animation.addChannel(longer);
    QCOMPARE(animation.getDuration(), 0.6);
    animation.removeChannel(longer);
    QCOMPARE(animation.getDuration(), double(0.3f));

    // A negative or NaN duration is ignored and the former value stays.
    animation.setDuration(-1.0);
    animation.setDuration(std::numeric_limits<double>::quiet_NaN());
    QCOMPARE(animation.getDuration(), double(0.3f));
}

void tst_Animation::spanIsTakenInFloat()
{
    TrelAnimation animation;
    animation.addChannel(QSharedPointer<RecordingChannel>::create(0.0, 0.3));
    // QCOMPARE on doubles allows a relative difference of about 1e-12, so 0.3 itself would not
    // pass here.
    QCOMPARE(animation.getDuration(), 0.30000001192092896);
    QCOMPARE(animation.computeDurationFromChannels(), 0.30000001192092896);
}

void tst_Animation::channelsAddedAndRemoved()
{
    TrelAnimation animation;
    auto a = QSharedPointer<RecordingChannel>::create(1.0, 2.0);
    auto b = QSharedPointer<RecordingChannel>::create(0.5, 1.5);
    animation.addChannel(a);
    animation.addChannel(b);
    animation.addChannel({});
    QCOMPARE(animation.getChannels().size(), 2);
    // The span runs from the earliest start to the latest end: 2.0 - 0.5 = 1.5. The null channel
    // added nothing.
    QCOMPARE(animation.getDuration(), 1.5);

    // Removal goes by identity; a channel that was never added changes nothing.
    animation.removeChannel(QSharedPointer<RecordingChannel>::create(0.0, 9.0));
    QCOMPARE(animation.getChannels().size(), 2);
    animation.removeChannel(b);
    QCOMPARE(animation.getChannels().size(), 1);
    QCOMPARE(animation.getDuration(), 1.0);

    animation.resetTargets();
    QCOMPARE(a->resets, 1);
}

void tst_Animation::emptyAnimation()
{
    // No channels and no span: every mode gives a defined result without dividing by zero.
    for (auto mode : {TrelAnimation::PlayOnce, TrelAnimation::PlayHoldEnd, TrelAnimation::PlayLoop,
                      TrelAnimation::PlayPingPong}) {
        TrelAnimation animation;
        animation.setPlayMode(mode);
        QCOMPARE(animation.computeDurationFromChannels(), 0.0);
        // With a zero span, 5.0 is already past the end, so only PlayOnce reports that it is
        // finished.
        QCOMPARE(animation.update(5.0), mode != TrelAnimation::PlayOnce);
    }

    auto still = QSharedPointer<RecordingChannel>::create(2.0, 2.0);
    TrelAnimation once;
    once.setPlayMode(TrelAnimation::PlayOnce);
    once.addChannel(still);
    QVERIFY(!once.update(1.0));
    // The time is the clamped elapsed time, 0.0, not the channel's own start of 2.0.
    QCOMPARE(still->times, QList<double>{0.0});

    TrelAnimation loop;
    loop.addChannel(still);
    loop.setStartTime(4.0);
    QVERIFY(loop.update(100.0));
    // With no span to wrap within, the channel is given the start time 4.0 at clock 100.0.
    QCOMPARE(still->times.last(), 4.0);
}

void tst_Animation::passesWeightAndPriority()
{
    auto channel = QSharedPointer<RecordingChannel>::create(0.0, 1.0);
    TrelAnimation animation;
    animation.addChannel(channel);
    animation.setWeight(0.25f);
    // The weight comes from the animation and the priority from the caller; both must reach the
    // channel unchanged.
    animation.update(0.5, 3);
    QCOMPARE(channel->weights, QList<float>{0.25f});
    QCOMPARE(channel->priorities, QList<int>{3});
}

TREL_TEST_GUILESS_MAIN(tst_Animation)
#include "tst_animation.moc"
