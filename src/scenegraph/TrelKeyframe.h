/*
 * Stores animation values against time, as lists that also carry a name. The container joins a
 * QList of typed keyframes with a base class that does not depend on the value type, so code can
 * read name and size without knowing what is animated.
 */
#pragma once

#include <QList>
#include <QQuaternion>
#include <QString>
#include <QVector3D>

// A keyframe: one value of an animated quantity at a time in seconds.
template<typename T>
class TemplateKeyframe
{
public:
    TemplateKeyframe() = default;
    TemplateKeyframe(double time, const T &value)
        : m_time(time)
        , m_value(value)
    {}

    double getTime() const { return m_time; }
    void setTime(double time) { m_time = time; }
    const T &getValue() const { return m_value; }
    void setValue(const T &value) { m_value = value; }

private:
    double m_time = 0.0;
    // The braces matter for float, which would otherwise start out undefined.
    T m_value{};
};

class KeyframeContainer
{
public:
    KeyframeContainer() = default;
    // Virtual so that a container can be deleted through a pointer to this base.
    virtual ~KeyframeContainer() = default;
    virtual int size() const = 0;

    const QString &getName() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

private:
    QString m_name;
};

// The list of keyframes itself; callers append in ascending time, nothing sorts them.
template<typename T>
class TemplateKeyframeContainer : public QList<TemplateKeyframe<T>>, public KeyframeContainer
{
public:
    using KeyType = TemplateKeyframe<T>;
    using QList<TemplateKeyframe<T>>::append;

    // Hides the list's own size(), which is not virtual: through a QList reference the count is
    // still a qsizetype.
    int size() const override { return int(QList<TemplateKeyframe<T>>::size()); }
};

using TrelFloatKeyframe = TemplateKeyframe<float>;
using TrelVec3Keyframe = TemplateKeyframe<QVector3D>;
using TrelQuatKeyframe = TemplateKeyframe<QQuaternion>;
using TrelFloatKeyframeContainer = TemplateKeyframeContainer<float>;
using TrelVec3KeyframeContainer = TemplateKeyframeContainer<QVector3D>;
using TrelQuatKeyframeContainer = TemplateKeyframeContainer<QQuaternion>;
