#pragma once

#include <QList>
#include <QSharedPointer>
#include <QVector3D>

class TrelModelInstance;

namespace TrelInstanceLocation {

// Gap between a new model's box and its neighbour's, in mm.
inline constexpr float Gap = 4.0f;

// Places instance on the tray (buildArea = width, depth, height in mm, centred on the
// origin, from z 0) beside the first of the occupied models with room next to it: tried
// in list order, each on its -x, +x, +y, then -y side, 4 mm away. A spot counts when the
// moved box lies on the tray, within the height, and overlaps no occupied box. Only x
// and y change; z is kept.
// - No occupied model, or a model at least as wide or deep as the tray: the tray centre.
// - A model without a box, or a tray that is no tray (not a positive finite size): the
//   tray centre.
// - No spot found (also a model below z 0 or above the height): a random whole-mm spot
//   on the tray, not tested for overlap.
// The instance itself and null pointers in occupied are ignored.
void findInstanceLocation(TrelModelInstance *instance,
                          const QList<QSharedPointer<TrelModelInstance>> &occupied,
                          const QVector3D &buildArea);

} // namespace TrelInstanceLocation
