/*
 * Plays a group of channels against two lengths: the span of their keyframes and the duration that
 * span is stretched or squeezed into. update() converts the clock to channel time by the ratio of
 * the two, folds it according to the play mode, and hands the channels the same time, weight and
 * priority. Adding or removing a channel refreshes the span.
 */
#include "scenegraph/TrelAnimation.h"

#include <cmath>
#include <limits>

void TrelAnimation::addChannel(const QSharedPointer<TrelChannel> &channel)
{
    if (!channel)
        return;
    m_channels.append(channel);
    // Equal lengths mean no separate duration is in force, so both follow the new channel. With a
    // span of 2 and setDuration(5), only the span changes.
    if (m_duration == m_keyframeSpan)
        computeDuration();
    else
        m_keyframeSpan = computeDurationFromChannels();
}

void TrelAnimation::removeChannel(const QSharedPointer<TrelChannel> &channel)
{
    const qsizetype index = m_channels.indexOf(channel);
    if (index >= 0)
        m_channels.removeAt(index);
    computeDuration();
}

double TrelAnimation::computeDurationFromChannels() const
{
    // Without this return the starting limits would give minus infinity.
    if (m_channels.isEmpty())
        return 0.0;
    double lowest = std::numeric_limits<double>::max();
    double highest = -std::numeric_limits<double>::max();
    for (const auto &channel : m_channels) {
        const double start = float(channel->getStartTime());
        const double end = float(channel->getEndTime());
        lowest = std::min(lowest, start);
        highest = std::max(highest, end);
    }
    return highest - lowest;
}

void TrelAnimation::computeDuration()
{
    m_keyframeSpan = computeDurationFromChannels();
    m_duration = m_keyframeSpan;
}

void TrelAnimation::setDuration(double duration)
{
    if (!std::isfinite(duration) || duration < 0.0)
        return;
    m_keyframeSpan = computeDurationFromChannels();
    m_duration = duration;
}

void TrelAnimation::resetTargets()
{
    for (const auto &channel : m_channels)
        channel->reset();
}

bool TrelAnimation::update(double time, int priority)
{
    if (m_duration == 0.0)
        computeDuration();

    // Without any span the channels run in their own time rather than at 0 / 0.
    const double ratio = m_duration > 0.0 ? m_keyframeSpan / m_duration : 1.0;
    // With a span of 2 and a duration of 4 the ratio is 0.5, so 3 seconds after the start t is
    // 1.5.
    double t = (time - m_startTime) * ratio;

    switch (m_playMode) {
    case PlayOnce:
        if (t > m_keyframeSpan) {
            for (const auto &channel : m_channels)
                channel->update(m_keyframeSpan, m_weight, priority);
            return false;
        }
        break;
    case PlayHoldEnd:
        t = std::min(t, m_keyframeSpan);
        break;
    case PlayLoop:
        if (m_keyframeSpan == 0.0)
            t = m_startTime;
        else if (t > m_keyframeSpan)
            t = std::fmod(t, m_keyframeSpan);
        break;
    case PlayPingPong:
        if (m_keyframeSpan == 0.0) {
            t = m_startTime;
        } else {
            // The lap count stays a double so a huge clock cannot overflow an int.
            const double lap = std::trunc(t / m_keyframeSpan);
            // Odd laps run backward: with a span of 2, t = 2.5 is lap 1 with remainder 0.5 and
            // becomes 1.5.
            t = std::fmod(t, m_keyframeSpan);
            if (std::fmod(lap, 2.0) != 0.0)
                t = m_keyframeSpan - t;
        }
        break;
    }

    for (const auto &channel : m_channels)
        channel->update(t, m_weight, priority);
    return true;
}
