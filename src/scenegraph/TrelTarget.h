#pragma once

#include <QQuaternion>
#include <QVector3D>

// A value that one or more channels write into in one frame, blended by weight and priority.
class TrelTarget
{
public:
    TrelTarget() = default;
    virtual ~TrelTarget() = default;

    // Clears the weights gathered in a frame; the value stays.
    void reset()
    {
        m_weight = 0.0f;
        m_priorityWeight = 0.0f;
    }

    float getWeight() const { return m_weight; }
    float getPriorityWeight() const { return m_priorityWeight; }
    int getLastPriority() const { return m_lastPriority; }

protected:
    float m_weight = 0.0f;         // settled by higher priorities in this frame
    float m_priorityWeight = 0.0f; // gathered so far at the current priority
    int m_lastPriority = 0;
};

// Defined for float, QVector3D and QQuaternion only.
template<typename T>
class TemplateTarget : public TrelTarget
{
public:
    TemplateTarget() = default;
    explicit TemplateTarget(const T &value)
        : m_value(value)
    {}

    // Blends v in with weight w at the given priority. A weight that is not a
    // positive number, or a value with a component that is not finite, is ignored.
    void update(float weight, const T &value, int priority);

    const T &getValue() const { return m_value; }
    void setValue(const T &value) { m_value = value; }

private:
    T m_value{}; // 0, (0, 0, 0) or the identity rotation
};

using TrelFloatTarget = TemplateTarget<float>;
using TrelVec3Target = TemplateTarget<QVector3D>;
using TrelQuatTarget = TemplateTarget<QQuaternion>;
