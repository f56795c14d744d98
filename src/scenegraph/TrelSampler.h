/*
 * Ties a container of keyframes to an interpolator chosen at compile time. Code that knows the
 * concrete type works through the typed accessors, while code holding only the base class reaches
 * the same container through one virtual call. The container is absent until it is set or first
 * asked for by the creating accessor.
 */
#pragma once

#include "scenegraph/TrelInterpolator.h"

#include <QSharedPointer>

class TrelSampler
{
public:
    TrelSampler() = default;
    virtual ~TrelSampler() = default;
    virtual QSharedPointer<KeyframeContainer> getKeyframeContainer() = 0;
};

// Joins a keyframe container to an interpolation. The sampler owns its container.
template<typename INTERPOLATOR>
class TemplateSampler : public TrelSampler
{
public:
    using InterpolatorType = INTERPOLATOR;
    using UsingType = typename INTERPOLATOR::UsingType;
    using KeyframeContainerType = typename INTERPOLATOR::ContainerType;

    // Null until a container is set or created; this read never creates one.
    QSharedPointer<KeyframeContainer> getKeyframeContainer() override { return m_keyframes; }
    QSharedPointer<KeyframeContainerType> getKeyframeContainerTyped() const { return m_keyframes; }
    // Later calls return the same container, so keys added through an earlier pointer are kept.
    QSharedPointer<KeyframeContainerType> getOrCreateKeyframeContainerTyped()
    {
        if (!m_keyframes)
            m_keyframes = QSharedPointer<KeyframeContainerType>::create();
        return m_keyframes;
    }
    void setKeyframeContainer(const QSharedPointer<KeyframeContainerType> &keyframes)
    {
        m_keyframes = keyframes;
    }

    const INTERPOLATOR &getInterpolator() const { return m_interpolator; }

private:
    INTERPOLATOR m_interpolator;
    QSharedPointer<KeyframeContainerType> m_keyframes;
};

using TrelFloatLinearSampler = TemplateSampler<TrelFloatLinearInterpolator>;
using TrelVec3LinearSampler = TemplateSampler<TrelVec3LinearInterpolator>;
using TrelQuatSphericalLinearSampler = TemplateSampler<TrelQuatSphericalLinearInterpolator>;
