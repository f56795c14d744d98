/*
 * Puts a local frame between a group and its parent by multiplying the virtual local-to-world
 * matrix into the one handed down.
 */
#include "scenegraph/TrelTransform.h"

#include "scenegraph/TrelNodeVistor.h"

TrelTransform::TrelTransform() = default;

TrelTransform::TrelTransform(const TrelTransform &other) = default;

TrelTransform::~TrelTransform() = default;

void TrelTransform::accept(TrelNodeVistor &visitor)
{
    visitor.visit(*this);
}

TrelBoundingBoxf TrelTransform::computeBoundingBox(const QMatrix4x4 &matrix) const
{
    QMatrix4x4 local;
    // local starts as the identity, so the base class's empty override point leaves matrix
    // unchanged.
    computeLocalToWorldMatrix(local);
    return TrelGroup::computeBoundingBox(matrix * local);
}

void TrelTransform::computeLocalToWorldMatrix(QMatrix4x4 &) const {}

void TrelTransform::computeWorldToLocalMatrix(QMatrix4x4 &) const {}
