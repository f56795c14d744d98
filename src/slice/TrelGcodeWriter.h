#pragma once

#include "printer/Profile.h"
#include "scenegraph/TrelResult.h"

#include <QString>

#include <atomic>

// The printer program of a slice package: start lines, per layer the image line,
// lift, return, wait and exposure, then the end lines; each line ends in ";".
namespace TrelGcodeWriter {

// The value is the program's text; a failure's message names the layer and the
// expression.
using Result = TrelResult<QString>;

// Builds the G-code for layerCount layers with the profile's values. A type name
// starting with "KOVA" slows the lift speeds by a further factor of ten. The
// cancel flag is polled after every layer. An expression that cannot be
// evaluated fails the whole text instead of driving the platform to Z0.
Result build(int layerCount, const Profile &profile, const QString &printerType,
             const std::atomic_bool *cancelled = nullptr);

// Six significant digits as QString::number(x, 'g', 6), but never in exponent
// form, so that the text stays readable G-code and a valid expression operand.
QString formatNumber(double value);

} // namespace TrelGcodeWriter
