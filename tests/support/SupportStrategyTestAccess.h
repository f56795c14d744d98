/*
 * Lets the support tests feed a strategy directly and watch what it asks. TestStrategy puts lists
 * and bounds straight into the inherited members, and the two probes stand in for real ray and
 * segment tests. Each probe raises its base's counter, records the arguments, and then asks the
 * script, so a test can check the result as well as the questions put.
 */
#pragma once

#include "support/TrelCreateSupportStrategy.h"
#include "support/TrelCreateSupports.h"
#include "support/TrelRayProbe.h"

#include <functional>

// A strategy whose lists a test may fill directly.
class TestStrategy : public TrelCreateSupportStrategy
{
public:
    void setLowestPoints(const TouchPointList &points) { m_lowestPoints = points; }
    void setTouchPoints(const TouchPointList &points) { m_touchPoints = points; }
    void setModelBounds(const TrelBoundingBoxf &box) { m_modelBounds = box; }
};

// Answers every ray as scripted and records it.
class ScriptedRayProbe : public TrelRayProbe
{
public:
    struct Call
    {
        QVector3D origin, direction;
        float viewWidth, length, touchSize;
    };
    std::function<Answer(const Call &)> answer;
    QList<Call> calls;

    Answer cast(const QVector3D &origin, const QVector3D &direction, float viewWidth, float length,
                float touchSize) override
    {
        ++m_casts;
        const Call call{origin, direction, viewWidth, length, touchSize};
        // Recorded before the script runs, so a script can find the present call as the last one
        // in calls.
        calls.append(call);
        return answer ? answer(call) : Answer();
    }
};

// The default normal points straight down, as on a model's underside, so a position alone is
// enough for a supportable point.
inline QSharedPointer<TouchPoint> touchAt(const QVector3D &p,
                                          const QVector3D &n = QVector3D(0, 0, -1))
{
    return QSharedPointer<TouchPoint>::create(p, n);
}

inline QList<QVector3D> positionsOf(const TrelCreateSupportStrategy::TouchPointList &points)
{
    QList<QVector3D> list;
    for (const auto &p : points)
        list.append(p->getTouchPoint());
    return list;
}

// Answers every segment test as scripted and records it.
class ScriptedSegmentProbe : public TrelSegmentProbe
{
public:
    struct Call
    {
        QVector3D from, to;
        float viewWidth;
        TrelConflictVisitor::OBSERVATION_MODE mode;
    };
    std::function<bool(const Call &)> answer;
    QList<Call> calls;

    bool conflicts(const QVector3D &from, const QVector3D &to, float viewWidth,
                   TrelConflictVisitor::OBSERVATION_MODE mode) override
    {
        ++m_tests;
        const Call call{from, to, viewWidth, mode};
        calls.append(call);
        // With no script set, every segment counts as free.
        return answer ? answer(call) : false;
    }
};
