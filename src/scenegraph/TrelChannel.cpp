/*
 * Samples keyframes at a time and mixes the results into shared targets. A channel finds the value
 * between two keys, then hands it to its target with a weight and priority. The target keeps a
 * running blend, which depends on call order: after a reset, values must come grouped by priority,
 * the highest first, because later priorities only get the share left over.
 */
#include "scenegraph/TrelChannel.h"

#include "scenegraph/TrelScenegraphLog.h"

#include <QDebug>

#include <cmath>

namespace {

bool isFiniteValue(float v)
{
    return std::isfinite(v);
}
bool isFiniteValue(const QVector3D &v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}
bool isFiniteValue(const QQuaternion &q)
{
    return std::isfinite(q.scalar()) && std::isfinite(q.x()) && std::isfinite(q.y())
           && std::isfinite(q.z());
}

float blend(float current, float value, float t)
{
    return (1.0f - t) * current + t * value;
}
QVector3D blend(const QVector3D &current, const QVector3D &value, float t)
{
    return (1.0f - t) * current + t * value;
}
QQuaternion blend(const QQuaternion &current, const QQuaternion &value, float t)
{
    // q and -q are one rotation: mix along the shorter arc so they never cancel out.
    QQuaternion result = QQuaternion::dotProduct(current, value) < 0.0f
                             ? current * (1.0f - t) - value * t
                             : current * (1.0f - t) + value * t;
    // Mixing unit quaternions shortens them (two perpendicular ones at t = 0.5 give length 0.71),
    // so the result is scaled back to a rotation. A zero length is left alone to avoid dividing by
    // it.
    const float lengthSquared = result.lengthSquared();
    if (lengthSquared != 1.0f && lengthSquared != 0.0f)
        result /= std::sqrt(lengthSquared);
    return result;
}

} // namespace

// Bisects for the last key before the time, or 0 if there is none. With keys at 0, 1, 2, 3 a time
// of 1.5 gives 1, and a time of exactly 1 gives 0, the interval that ends there. A time past the
// last key gives the last index, which has no successor.
template<typename TYPE, typename KEY>
int TemplateInterpolatorBase<TYPE, KEY>::getKeyIndexFromTime(const ContainerType &keys,
                                                             double time) const
{
    const int size = keys.size();
    if (size == 0) {
        qDebug("TemplateInterpolatorBase::getKeyIndexFromTime the container is empty!");
        return -1;
    }
    if (size == 1)
        return 0;

    int low = 0;
    int high = size;
    int middle = size / 2;
    while (middle != low) {
        if (time > keys[middle].getTime())
            low = middle;
        else
            high = middle;
        middle = (low + high) / 2;
    }
    return low;
}

template<typename TYPE, typename KEY>
TYPE TemplateLinearInterpolator<TYPE, KEY>::mix(const TYPE &a, const TYPE &b, float s)
{
    return (1.0f - s) * a + s * b;
}

template<typename TYPE, typename KEY>
TYPE TemplateSphericalLinearInterpolator<TYPE, KEY>::mix(const TYPE &a, const TYPE &b, float s)
{
    return QQuaternion::slerp(a, b, s);
}

// Equal priorities average by weight; a lower one fills what is left. Value 10 at priority 1 with
// weight 0.5, then 20 at priority 0 with weight 1: m_weight becomes 0.5, t = 1 * 0.5 / 1 = 0.5,
// and the result is 15.
template<typename T>
void TemplateTarget<T>::update(float weight, const T &value, int priority)
{
    // The negated comparison also turns away a NaN weight. One bad value blended in would spoil
    // all later blends of the frame.
    if (!(weight > 0.0f) || !std::isfinite(weight) || !isFiniteValue(value))
        return;

    // First value since the reset: taken whole whatever its weight, so nothing of the previous
    // frame's value remains.
    if (m_weight == 0.0f && m_priorityWeight == 0.0f) {
        m_priorityWeight = weight;
        m_lastPriority = priority;
        m_value = value;
        return;
    }

    // The finished priority takes its part of the remaining share. Once m_weight reaches 1, later
    // priorities get t = 0 and change nothing.
    if (priority != m_lastPriority) {
        qDebug("priority  is  not  equal before one");
        m_weight = float(double(m_weight) + double(m_priorityWeight) * (1.0 - double(m_weight)));
        m_priorityWeight = 0.0f;
        m_lastPriority = priority;
    }

    // Added before t is computed, so that t is this value's part of the sum: 10 and then 20, both
    // of weight 1 at one priority, give t = 1/2 and 15.
    m_priorityWeight += weight;
    const float t = float(double(weight) * (1.0 - double(m_weight)) / double(m_priorityWeight));
    qCDebug(lcTrelScenegraph).nospace() << "current t = " << t;
    m_value = blend(m_value, value, t);
}

template<typename SAMPLER>
SAMPLER *TemplateChannel<SAMPLER>::getOrCreateSampler()
{
    if (!m_sampler)
        m_sampler = QSharedPointer<SAMPLER>::create();
    return m_sampler.data();
}

template<typename SAMPLER>
bool TemplateChannel<SAMPLER>::setTarget(const QSharedPointer<TrelTarget> &target)
{
    // A target of another value type casts to null: the channel loses its former target and the
    // call returns false. Passing null clears the target and returns true.
    m_target = target.template dynamicCast<TargetType>();
    return m_target == target;
}

template<typename SAMPLER>
double TemplateChannel<SAMPLER>::getStartTime() const
{
    const auto keys = m_sampler ? m_sampler->getKeyframeContainerTyped() : nullptr;
    return keys && !keys->isEmpty() ? keys->first().getTime() : 0.0;
}

template<typename SAMPLER>
double TemplateChannel<SAMPLER>::getEndTime() const
{
    const auto keys = m_sampler ? m_sampler->getKeyframeContainerTyped() : nullptr;
    return keys && !keys->isEmpty() ? keys->last().getTime() : 0.0;
}

template<typename SAMPLER>
void TemplateChannel<SAMPLER>::reset()
{
    if (m_target)
        m_target->reset();
}

template<typename SAMPLER>
void TemplateChannel<SAMPLER>::update(double time, float weight, int priority)
{
    // The float 0.0001 widens to just below the threshold and is skipped as well.
    if (!(double(weight) >= 0.0001) || std::isnan(time) || !m_target || !m_sampler)
        return;
    const auto keysPointer = m_sampler->getKeyframeContainerTyped();
    if (!keysPointer || keysPointer->isEmpty())
        return;
    const auto &keys = *keysPointer;

    UsingType value;
    // Testing both ends first holds the end values outside the key range and ensures that key i +
    // 1 exists below. A single key is always handled here.
    if (time >= keys.last().getTime()) {
        value = keys.last().getValue();
    } else if (time <= keys.first().getTime()) {
        value = keys.first().getValue();
    } else {
        const int i = m_sampler->getInterpolator().getKeyIndexFromTime(keys, time);
        const double span = keys[i + 1].getTime() - keys[i].getTime();
        // Only keyframes out of time order can give an empty or reversed interval.
        const float s = span > 0.0 ? float((time - keys[i].getTime()) / span) : 1.0f;
        value = SAMPLER::InterpolatorType::mix(keys[i].getValue(), keys[i + 1].getValue(), s);
    }
    m_target->update(weight, value, priority);
}

// The template members are defined in this source file, so each value type used elsewhere must be
// instantiated here, or linking fails.
template class TemplateInterpolatorBase<float, float>;
template class TemplateInterpolatorBase<QVector3D, QVector3D>;
template class TemplateInterpolatorBase<QQuaternion, QQuaternion>;
template class TemplateLinearInterpolator<float, float>;
template class TemplateLinearInterpolator<QVector3D, QVector3D>;
template class TemplateSphericalLinearInterpolator<QQuaternion, QQuaternion>;
template class TemplateTarget<float>;
template class TemplateTarget<QVector3D>;
template class TemplateTarget<QQuaternion>;
template class TemplateChannel<TrelFloatLinearSampler>;
template class TemplateChannel<TrelVec3LinearSampler>;
template class TemplateChannel<TrelQuatSphericalLinearSampler>;
