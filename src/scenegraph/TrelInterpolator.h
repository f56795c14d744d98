#pragma once

#include "scenegraph/TrelKeyframe.h"

// Key search shared by the interpolators; defined for float, QVector3D and QQuaternion only.
template<typename TYPE, typename KEY>
class TemplateInterpolatorBase
{
public:
    using UsingType = TYPE;
    using KeyframeType = KEY;
    using ContainerType = TemplateKeyframeContainer<KEY>;

    // Index i with time(i) < t <= time(i + 1) for t inside the keyframes' range;
    // 0 for a single keyframe, -1 for an empty container.
    int getKeyIndexFromTime(const ContainerType &keys, double time) const;
};

template<typename TYPE, typename KEY>
class TemplateLinearInterpolator : public TemplateInterpolatorBase<TYPE, KEY>
{
public:
    static TYPE mix(const TYPE &a, const TYPE &b, float s);
};

template<typename TYPE, typename KEY>
class TemplateSphericalLinearInterpolator : public TemplateInterpolatorBase<TYPE, KEY>
{
public:
    static TYPE mix(const TYPE &a, const TYPE &b, float s);
};

using TrelFloatLinearInterpolator = TemplateLinearInterpolator<float, float>;
using TrelVec3LinearInterpolator = TemplateLinearInterpolator<QVector3D, QVector3D>;
using TrelQuatSphericalLinearInterpolator
    = TemplateSphericalLinearInterpolator<QQuaternion, QQuaternion>;
