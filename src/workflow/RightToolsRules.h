#pragma once

#include "printer/TrelPrinterProperty.h"

#include <QString>
#include <QStringList>
#include <QTransform>

#include <optional>

struct Profile;
struct SliceInfo;

// The captions of the right-hand panel's result text, each ending in a colon.
struct RightToolsResultLabels
{
    QString estimatedTime = QStringLiteral("Estimated Time:");
    QString volume = QStringLiteral("Volume:");
    QString layers = QStringLiteral("Layers:");
    QString layerThickness = QStringLiteral("Layer Thickness:");
    QString burnInLayers = QStringLiteral("Burn in Layers:");
    QString transitionLayers = QStringLiteral("Transition Layers:");
    QString exposureTime = QStringLiteral("Exposure Time:");
    QString coolDownTime = QStringLiteral("Cool Down Time:");
    QString motorSpeed = QStringLiteral("Motor Speed:");
    QString riseHeight = QStringLiteral("Rise Height:");
    QString shrinkInternal = QStringLiteral("Shrink Internal:");
    QString shrinkExternal = QStringLiteral("Shrink External:");
    QString initialExposureTime = QStringLiteral("Initial Exposure Time:");
    QString initialCoolDownTime = QStringLiteral("Initial Cool Down Time:");
    QString initialMotorSpeed = QStringLiteral("Initial Motor Speed:");
    QString initialRiseHeight = QStringLiteral("Initial Rise Height:");
    QString initialShrinkInternal = QStringLiteral("Initial Shrink Internal:");
    QString initialShrinkExternal = QStringLiteral("Initial Shrink External:");
    QString offsetX = QStringLiteral("Offset X:");
    QString offsetY = QStringLiteral("Offset Y:");
    QString offsetZ = QStringLiteral("Offset Z:");
    QString antiAliasing = QStringLiteral("Anti-aliasing:");
    QString imageBlur = QStringLiteral("Image Blur:");
    QString ledPower = QStringLiteral("LED Power:");

    // From the panel's translated captions, "Estimated Time:" to "Image Blur:" in the
    // order the panel fetches them; a list of another length leaves the English ones.
    static RightToolsResultLabels fromCaptions(const QStringList &captions);
};

// The text after slicing: time, volume and layers of the result, every value of the
// profile.
QString sliceResultText(const SliceInfo &result, const Profile &profile,
                        const RightToolsResultLabels &labels);

// The text of a slice package's profile: like the text after slicing, but shrinks out of
// [-3, 3] show as 0.000 pairwise, an offset Z of 0 as 1.000, no anti-aliasing or blur line
// and no line feed at the end.
QString profileSummaryText(const SliceInfo &stored, const Profile &profile,
                           const RightToolsResultLabels &labels);

// The text of an opened SLC file.
QString slcSummaryText(float thickness, float layerCount, const RightToolsResultLabels &labels);

// Whether the result has an empty layer more than 0.1 mm below its top.
bool hasEmptyLayerBelowTop(const SliceInfo &result);

// The number (from 1, bottom first) of the first layer below the top one without any
// area; 0 when every such layer has some.
int firstEmptyLayer(const SliceInfo &result);

// The warning about that layer, from its two translated halves.
QString emptyLayerWarningText(double height, const QString &before, const QString &after);

// Millimetres in the build plane to pixels of the printer's screen: the plate centre goes
// to the screen centre, a rotated screen turns by -90 degrees. Empty when the pixel size
// is not a positive, finite number.
std::optional<QTransform> layerImageTransform(const TrelPrinterProperty::PrinterType &type);
