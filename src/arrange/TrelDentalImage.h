#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QVector2D>
#include <QVector3D>

// The picture side of the dental arrangement: a top view of one model as an 8-bit grey
// image with the model white (255) on black, rows growing towards the tray's -Y and
// columns towards +X. The steps are plain loops over the pixels so that they can be
// checked on drawn images without a context.

// A model seen from above is either a C-shaped dental arch or anything else.
enum PrintType {
    CtypeModel = 0,
    OtherModel = 1,
};

// What the classification keeps from model to model of one run.
struct TrelDentalClassState
{
    PrintType currentType = OtherModel;
    // Heading correction of the arch just analysed, degrees.
    float turnAngle = 0.0f;
    int archCount = 0;
    // Other models with fewer than three skeleton end points, and with three or more.
    int fewEndsCount = 0;
    int manyEndsCount = 0;
};

// The skeleton's end points and extent as the classification sees them.
struct TrelSkeletonInfo
{
    // In scan order, after the spur removal.
    QList<QVector2D> endPoints;
    int minX = 0;
    int maxX = 0;
    int minY = 0;
    int maxY = 0;
    // The skeleton pixel the two ends meet at; (0, 0) unless exactly two ends are left.
    QPoint apex;
    // End points less consecutive pairs that lie within 4 pixels of each other.
    int mergedCount = 0;
};

namespace TrelDentalImage {

// Indexed grey image of the same size, palette entry i = grey i. Colour pixels become
// (11 R + 16 G + 5 B) >> 5; an 8-bit source is copied; any other format is first brought
// to RGB32, so that no pixel of the result is left unset.
QImage toGray(const QImage &source);
// Grows the white region: every white pixel at least 3 pixels inside the image that sees
// black within its 7 x 7 window paints the 6 x 6 block from -3 to +2 around it.
void dilate(QImage &image);
// Zhang-Suen thinning of the white region to a one-pixel skeleton; the border rows and
// columns never change.
void thin(QImage &image);
// End points, extent, spur removal, apex and merged count of a thinned image.
TrelSkeletonInfo analyseSkeleton(const QImage &skeleton);
// Classifies a thinned image and updates the state (class, turn angle, counters). Returns
// true for OtherModel.
bool parsePrintType(const QImage &skeleton, TrelDentalClassState &state);
// The heading correction of an arch with the two ends e0, e1 on a w x h image; an arch
// that matches none of the rules gets 0 (not the previous model's value, which would turn
// it by another model's angle).
float turnAngleOf(QVector2D e0, QVector2D e1, int width, int height);
// Thins the image in place, then returns the unit direction between the skeleton's first
// two end points (+Y up, sense by the quadrant of the ends), or (0, 0, 0) with fewer than
// two ends.
QVector3D boneLineDirection(QImage &image);

} // namespace TrelDentalImage
