#pragma once

#include "scenegraph/TrelGroup.h"

// A group whose children live in a local frame; the local-to-world matrix takes that
// frame to the parent's and is multiplied on the right of the running matrix.
class TrelTransform : public TrelGroup
{
public:
    TrelTransform();
    TrelTransform(const TrelTransform &other);
    ~TrelTransform() override;

    void accept(TrelNodeVistor &visitor) override;
    TrelBoundingBoxf computeBoundingBox(const QMatrix4x4 &matrix) const override;

    // matrix becomes matrix * local; the plain transform's local matrix is the identity.
    virtual void computeLocalToWorldMatrix(QMatrix4x4 &matrix) const;
    virtual void computeWorldToLocalMatrix(QMatrix4x4 &matrix) const;
};
