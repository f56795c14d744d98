#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QTransform>

class QByteArray;
class QImage;
class QPainterPath;
class QPolygonF;
class QSize;
class QVector3D;
struct Profile;

// What the slice preview shows, and where its layers come from.
enum ReviewLayerMode {
    ReviewPackageImages = 0, // layer pictures of an opened slice package
    ReviewSlcContours = 1,   // contours of an opened SLC file
    ReviewImagesOnly = 2,    // package pictures without the stack; nothing sets it
    ReviewSlicedScene = 3,   // contours of the scene sliced in the application
};

// The translated row labels of the preview's information panel.
struct TrelProfileInfoLabels
{
    QString estimatedTime = QStringLiteral("Estimated Time:");
    QString volume = QStringLiteral("Volume:");
    QString layers = QStringLiteral("Layers:");
    QString layerThickness = QStringLiteral("Layer Thickness:");
    QString initialLayers = QStringLiteral("Initial Layers:");
    QString transitionLayers = QStringLiteral("Transition Layers:");
    QString exposureTime = QStringLiteral("Exposure Time:");
    QString burnInExposureTime = QStringLiteral("Burn In Exposure Time:");
    QString coolDownTime = QStringLiteral("Cool Down Time:");
    QString burnInCoolDownTime = QStringLiteral("Burn In Cool Down Time:");
    QString motorSpeed = QStringLiteral("Motor Speed:");
    QString riseHeight = QStringLiteral("Rise Height:");
    QString burnInMotorSpeed = QStringLiteral("Burn In Motor Speed:");
    QString burnInRiseHeight = QStringLiteral("Burn In Rise Height:");
    QString ledPower = QStringLiteral("LED Power:");
    QString internalCompensation = QStringLiteral("Internal Compensation:");
    QString externalCompensation = QStringLiteral("External Compensation:");
    QString burnInInternalCompensation = QStringLiteral("Burn In Internal Compensation:");
    QString burnInExternalCompensation = QStringLiteral("Burn In External Compensation:");
    QString scaleX = QStringLiteral("Scale X:");
    QString scaleY = QStringLiteral("Scale Y:");
    QString scaleZ = QStringLiteral("Scale Z:");
    QString antiAliasing = QStringLiteral("Anti-aliasing:");
    QString imageBlur = QStringLiteral("Image Blur:");
    QString profileName = QStringLiteral("Profile Name:");
};

// The preview page's texts and numbers as plain functions.
namespace TrelSlicePreview {

// The panel after a package load, and the one after slicing the scene, which breaks a
// long profile line later and shows the blur row by the profile's blur check.
enum class PanelKind { AfterLoad, AfterSlicing };

// hh:mm:ss, each part at least two digits; hours are not capped.
QString formatPrintTime(int seconds);

// The information panel's text, line by line.
QString profileInfoText(const TrelProfileInfoLabels &labels, const Profile &profile, int printTimeS,
                        float volumeMl, int layerCount, PanelKind kind);

// The task name proposed after a package load: the file name after the last "/", every
// ".tslr" removed (case-sensitive), "-" and the printer type. Not cleaned for use as a
// file name: whoever saves or sends under it must do that.
QString taskNameAfterLoad(const QString &sliceName, const QString &printerType);
// After slicing the whole slice name is kept.
QString taskNameAfterSlicing(const QString &sliceName, const QString &printerType);

// 1 for a name ending ".slc", 2 for ".tslr" (any case), else 0.
int loadedFileKind(const QString &sliceName);

// Layer numbers sorted by the file offset of their records, the order the reader met them.
QList<unsigned int> layerOrderByOffset(const QMap<int, qint64> &offsets);

// Top of the layer label above the slider's top, for layer k of the slider's range.
int layerLabelY(int minimum, int maximum, int k, int sliderHeight);

// Screen pixels of a printer to tray millimetres, origin at the plate centre. False, and
// *transform untouched, for a pixel size that is zero, negative or not finite.
bool pixelToTrayTransform(const QVector3D &buildArea, float pixelSizeUm, QTransform *transform);

// Reads vector layer records (32-bit little-endian tokens; points as two big-endian
// 32-bit integers in micrometres) into a path in printer pixels times scale.
// pixelTransform maps pixels to tray millimetres.
QPainterPath parsePainterPath2(const QByteArray &records, int scale,
                               const QTransform &pixelTransform);

// A layer's polygons (tray millimetres) filled white on black by the non-zero rule at the
// printer's pixels, toPixels mapping millimetres to pixels, mirrored left to right for the
// printers that show it so. A 4K picture took the preview's first frame after slicing
// about 35 ms on one thread, so bands of rows are drawn side by side (0: one per core),
// each through a clip of its rows: the pixels are those of a single painter.
QImage contourPicture(const QList<QPolygonF> &layer, const QTransform &toPixels, const QSize &size,
                      bool mirrored, int bands = 0);

} // namespace TrelSlicePreview
