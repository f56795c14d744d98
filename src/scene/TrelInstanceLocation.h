#pragma once

#include <QList>
#include <QSharedPointer>
#include <QVector3D>

class TrelModelInstance;

namespace TrelInstanceLocation {

// Gap between a new model's box and its neighbour's, in mm.
inline constexpr float Gap = 4.0f;

// How a search ended; the caller tells the user about every outcome but Placed.
enum class Outcome {
    Placed,     // on the tray, clear of every occupied box
    NoTray,     // no usable tray, no model box or no model: left at the tray centre
    TooLarge,   // as wide or as deep as the tray: left at the tray centre
    NoFreePlace // the tray has no free spot left: a random spot on the tray, maybe on others
};

// Places instance on the tray (buildArea = width, depth, height in mm, centred on the
// origin, from z 0) beside the first of the occupied models with room next to it: tried
// in list order, each on its -x, +x, +y, then -y side, 4 mm away. A spot counts when the
// moved box lies on the tray and overlaps no occupied box. When no neighbour has room, the
// whole-millimetre spot nearest the tray centre that keeps the gap to every occupied box
// is taken, then one that only keeps clear of them, in the model's heading and then turned
// a quarter about the vertical (the only case that changes the attitude); only a tray
// without any free spot in either heading ends at a random whole-mm spot, not tested for
// overlap. Only x and y change; z is kept.
// - No occupied model: the tray centre (Placed).
// - The instance itself and null pointers in occupied are ignored.
// - A model reaching below z 0 or above the height is placed all the same: its height is
//   its own matter (modelFitsHeight tells).
Outcome findInstanceLocation(TrelModelInstance *instance,
                             const QList<QSharedPointer<TrelModelInstance>> &occupied,
                             const QVector3D &buildArea);

// The spot nearest the tray's lower-left corner (least y, then least x) that keeps the
// gap to every occupied box; false, and nothing moved, when there is none. A row filling
// that packs a batch of large models that the centre would split.
bool findCornerLocation(TrelModelInstance *instance,
                        const QList<QSharedPointer<TrelModelInstance>> &occupied,
                        const QVector3D &buildArea);

// Whether the instance's box lies between z 0 and the tray's height.
bool modelFitsHeight(const TrelModelInstance &instance, const QVector3D &buildArea);

// Whether the instance is taller than the printer can build (its own height, wherever it
// stands): a model lying a hair below the tray or standing on supports is not.
bool tallerThanPrinter(const TrelModelInstance &instance, const QVector3D &buildArea);

} // namespace TrelInstanceLocation
