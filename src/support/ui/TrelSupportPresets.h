#pragma once

#include <QString>

// The preset values of the Supports panel, by the indication (dental model type).
namespace TrelSupportPresets {

enum Level { Low = 0, Medium = 1, High = 2 };

struct Strength
{
    float bodyDiameter = 0.0f;
    float headLength = 0.0f;
    float touchPointSize = 0.0f;
};

Strength strength(Level level, const QString &indication);
float density(Level level, const QString &indication);

// The preset a stored value marks on refresh.
Level strengthOf(float diameter);
Level densityOf(float spacing);

} // namespace TrelSupportPresets
