/*
 * Shifts chosen vertices of a mesh in place along a scene direction. The instance visit stores the
 * model's matrix and then descends, so the mesh visit below it can convert the direction.
 */
#include "scene/TrelModelModifyVisitor.h"

#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"

TrelModelModifyVisitor::TrelModelModifyVisitor()
    : TrelNodeVistor(TRAVERSE_ALL_CHILDREN)
{}

void TrelModelModifyVisitor::apply(TrelModelInstance &instance)
{
    m_mirrorFlag = instance.getMirrorFlag();
    m_localToWorld.setToIdentity();
    instance.computeLocalToWorldMatrix(m_localToWorld);
    traverseByMode(instance);
}

void TrelModelModifyVisitor::apply(TrelModelData &modelData)
{
    QList<QVector3D> *positions = modelData.getVertexArray();
    if (!positions || !m_offsets)
        return;
    QMatrix4x4 turn = m_localToWorld;
    turn.setColumn(3, QVector4D(0, 0, 0, 1));
    bool invertible = false;
    const QMatrix4x4 back = turn.inverted(&invertible);
    if (!invertible)
        return;
    // Normalized after mapping, so offsets count in the mesh's own units: in a model scaled by 2,
    // an offset of 1 moves a vertex 2 scene units.
    const QVector3D d = back.mapVector(m_direction.toVector3D()).normalized();
    if (d.isNull())
        return;
    for (auto it = m_offsets->cbegin(); it != m_offsets->cend(); ++it) {
        const int i = it.key();
        if (i < 0 || i >= positions->size())
            continue;
        (*positions)[i] -= it.value() * d;
        m_moved.append(i);
    }
    if (!m_moved.isEmpty()) {
        modelData.dirtyBound();
        modelData.setBuffersCreated(false);
    }
}
