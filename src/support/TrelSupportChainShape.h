#pragma once

// Re-shaping one support chain and its pieces when a node moves, shared by the edit drags,
// their replays, the drawings and the size edits. Free functions over the chain: they
// touch only the nodes named and the pieces those nodes carry.

#include <QVector3D>

struct TrelSupportTreeData;

namespace TrelChainShape {

// The body's axis and length from its ends, its piece stretched to them.
void reshapeBody(TrelSupportTreeData &body);
// The node's piece placed for the node as it is now.
void refreshPiece(TrelSupportTreeData &node);
// The head's piece rebuilt for its ends and radii.
void rebuildHead(TrelSupportTreeData &head);
// The touch point on the model (point and normal come back as applied); with shift a
// foot under the support moves under the new top.
void placeTouch(TrelSupportTreeData *touch, QVector3D &point, QVector3D &normal, bool shift);
// A little support between top and bottom, with the touch points at its ends.
void placeLittleSupport(TrelSupportTreeData &little, const QVector3D &top, const QVector3D &bottom);

} // namespace TrelChainShape
