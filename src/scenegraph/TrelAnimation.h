#pragma once

#include "scenegraph/TrelChannel.h"

#include <QList>
#include <QSharedPointer>
#include <QString>

// A group of channels played together: maps the clock onto the channels' own time.
// Held by QSharedPointer.
class TrelAnimation
{
public:
    enum PlayMode : int {
        PlayOnce = 0,    // to the end, then stop
        PlayHoldEnd = 1, // to the end, then keep the last value
        PlayLoop = 2,
        PlayPingPong = 3, // forward, backward, forward ...
    };

    using ChannelList = QList<QSharedPointer<TrelChannel>>;

    TrelAnimation() = default;
    virtual ~TrelAnimation() = default;

    void addChannel(const QSharedPointer<TrelChannel> &channel);
    void removeChannel(const QSharedPointer<TrelChannel> &channel);
    ChannelList &getChannels() { return m_channels; }
    const ChannelList &getChannels() const { return m_channels; }

    // Span of the channels' keyframe times, each time rounded to float first.
    double computeDurationFromChannels() const;
    void computeDuration();
    // The channels then play within this many seconds; a negative or non-finite value is ignored.
    void setDuration(double duration);
    double getDuration() const { return m_duration; }

    void setWeight(float weight) { m_weight = weight; }
    float getWeight() const { return m_weight; }
    void setStartTime(double time) { m_startTime = time; }
    double getStartTime() const { return m_startTime; }
    void setPlayMode(PlayMode mode) { m_playMode = mode; }
    PlayMode getPlayMode() const { return m_playMode; }
    void setName(const QString &name) { m_name = name; }
    const QString &getName() const { return m_name; }

    // Returns the targets' weights to 0.
    void resetTargets();

    // Updates every channel at the channel time of the clock time; false once a
    // play-once animation has passed its end (its channels then get the end time).
    bool update(double time, int priority = 0);

private:
    double m_duration = 0.0; // 0: still to be worked out
    double m_keyframeSpan = 0.0;
    float m_weight = 0.0f;
    double m_startTime = 0.0;
    PlayMode m_playMode = PlayLoop;
    ChannelList m_channels;
    QString m_name;
};
