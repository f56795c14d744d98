#pragma once

// What the render pass needs of a support piece. The support pieces are built in a later
// library: TrelSupportInstance derives from TrelPositionAttitudeTransfrom and from this
// interface, and its accept names its chain down to TrelTransform, e.g.
//     v.visit<TrelSupportInstance, TrelTransform>(*this);
//     v.visit<TrelSupportHead, TrelSupportInstance, TrelTransform>(*this);
// so that the pass reaches the piece as a transform and finds this interface on it.
class TrelSupportPieceQuery
{
public:
    // Kinds of support-chain nodes the pass tells apart (TrelSupportTreeData::SupportDataType).
    enum SupportDataKind { NO_SUPPORT_DATA = 0, TOUCH_POINT = 1, INTERNAL_TOUCH_POINT = 8 };

    virtual ~TrelSupportPieceQuery() = default;

    virtual void setColorAlpha(float alpha) = 0;
    // The kind of the piece's chain node (treeRelation), NO_SUPPORT_DATA without one.
    virtual int getSupportDataType() const = 0;
};
