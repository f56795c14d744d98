#pragma once

#include "scenegraph/TrelNodeCallBack.h"
#include "scenegraph/TrelNodeVistor.h"

#include <QMap>
#include <QMatrix4x4>
#include <QQuaternion>
#include <QSharedPointer>
#include <QVector3D>

#include <limits>

// Time-ordered control points of position, rotation and scale with a loop mode.
class TrelAnimationPath
{
public:
    enum LoopMode { SWING = 0, LOOP = 1, NO_LOOPING = 2 };
    struct ControlPoint
    {
        QVector3D position;
        QQuaternion rotation;
        QVector3D scale{1, 1, 1};
    };

    void setLoopMode(LoopMode mode) { m_loopMode = mode; }
    LoopMode getLoopMode() const { return m_loopMode; }
    void insert(double time, const ControlPoint &point) { m_points.insert(time, point); }
    bool getInterpolatedControlPoint(double time, ControlPoint &point) const;

private:
    QMap<double, ControlPoint> m_points;
    LoopMode m_loopMode = LOOP;
};

// Keeps the time of a path; its call on a node does nothing (the preset views do not use paths).
class AnimationPathCallback : public TrelNodeCallBack
{
public:
    explicit AnimationPathCallback(const QSharedPointer<TrelAnimationPath> &path = {})
        : m_path(path)
    {}
    void operator()(TrelNode *node, TrelNodeVistor *visitor) override;
    double getAnimationTime() const
    {
        return (m_latestTime - m_firstTime - m_timeOffset) * m_timeMultiplier;
    }
    void setTime(double time);
    void reset() { m_firstTime = std::numeric_limits<double>::max(); }
    void setPause(bool pause) { m_pause = pause; }
    QSharedPointer<TrelAnimationPath> getPath() const { return m_path; }

private:
    QSharedPointer<TrelAnimationPath> m_path;
    double m_timeOffset = 0.0;
    double m_timeMultiplier = 1.0;
    double m_firstTime = std::numeric_limits<double>::max();
    double m_latestTime = 0.0;
    bool m_pause = false;
};

// Accumulates the matrix of the transforms it is accepted on: local to world in mode 1,
// world to local otherwise. It does not traverse children.
class TransfromVisitor : public TrelNodeVistor
{
public:
    explicit TransfromVisitor(int mode = 1)
        : m_mode(mode)
    {}
    using TrelNodeVistor::apply;
    void apply(TrelTransform &node) override;
    QMatrix4x4 matrix;

private:
    int m_mode;
};
