/*
 * Takes a set of support parameters by value and replaces unusable numbers in the copy, leaving
 * the source unchanged.
 */
#include "support/TrelSupportRunParams.h"

#include <cmath>

namespace {

void positiveOr(float &value, float fallback)
{
    // The negated test also catches NaN, for which every comparison is false; infinity passes it
    // and needs the second test.
    if (!(value > 0.0f) || !std::isfinite(value))
        value = fallback;
}

} // namespace

namespace TrelSupportRunParams {

TrelSupportParam::Values sanitized(TrelSupportParam::Values v)
{
    positiveOr(v.supportPointSpace, TrelSupportParam::defaultSupportPointSpace);
    positiveOr(v.supportTouchPointRadius, TrelSupportParam::defaultTouchPointRadius);
    positiveOr(v.supportHeadLength, TrelSupportParam::defaultHeadLength);
    positiveOr(v.supportBodyRadius, TrelSupportParam::defaultBodyRadius);
    positiveOr(v.currentTouchHeadRate, TrelSupportParam::defaultTouchHeadRate);
    positiveOr(v.footHeight, TrelSupportParam::defaultFootHeight);
    // Unlike the lengths above, a lift of zero is kept.
    if (!(v.modelLiftHeight >= 0.0f) || !std::isfinite(v.modelLiftHeight))
        v.modelLiftHeight = TrelSupportParam::defaultModelLiftHeight;
    if (!std::isfinite(v.needAddSupportAngle))
        v.needAddSupportAngle = 0.5f;
    // NaN fails this range too; 89 stays, 90 becomes 0.
    if (!(v.tiltAngle >= 0.0f && v.tiltAngle < 90.0f))
        v.tiltAngle = 0.0f;
    return v;
}

TrelSupportParam::Values current()
{
    return sanitized(TrelSupportParam::Instance()->values());
}

} // namespace TrelSupportRunParams
