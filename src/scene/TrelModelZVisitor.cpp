#include "scene/TrelModelZVisitor.h"

#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"

TrelModelZVisitor::TrelModelZVisitor()
    : TrelNodeVistor(TRAVERSE_ALL_CHILDREN)
{}

void TrelModelZVisitor::apply(TrelModelInstance &instance)
{
    TrelNodeVistor::apply(instance);
}

void TrelModelZVisitor::apply(TrelModelData &modelData)
{
    QList<QVector3D> *vertices = modelData.getVertexArray();
    if (!vertices || vertices->isEmpty() || !boundingBox.valid())
        return;
    // -(max + min) / 2 + (max - min) / 2, that is -min up to rounding: the centre in
    // single precision, the half height in double.
    const float centre = (boundingBox.zMax() + boundingBox.zMin()) / 2.0f;
    const double halfHeight = (double(boundingBox.zMax()) - double(boundingBox.zMin())) / 2.0;
    const float shift = float(-double(centre) + halfHeight);
    for (QVector3D &v : *vertices)
        v.setZ(v.z() + shift);
    // genBoundBox only grows the box, so it starts again from the empty box.
    modelData.setBoundBox(TrelBoundingBoxf());
    modelData.genBoundBox();
    modelData.dirtyBound();
}
