#pragma once

#include "scenegraph/TrelNodeVistor.h"

#include <QList>
#include <QMap>
#include <QMatrix4x4>
#include <QSharedPointer>
#include <QVector4D>

// Moves listed vertices of a placed model's mesh along one scene direction: sent over the
// model, it takes the direction into the model's own frame (turn, mirror and scale, no
// translation) and moves vertex i by its offset against that direction.
class TrelModelModifyVisitor : public TrelNodeVistor
{
public:
    TrelModelModifyVisitor();

    using TrelNodeVistor::apply;
    void apply(TrelModelInstance &instance) override;
    void apply(TrelModelData &modelData) override;

    void setDirection(const QVector4D &direction) { m_direction = direction; }
    // Vertex index to distance; indices outside the mesh are passed over.
    void setOffsets(QSharedPointer<QMap<int, float>> offsets) { m_offsets = std::move(offsets); }
    // The vertices moved by the last pass, in ascending order.
    const QList<int> &movedVertices() const { return m_moved; }
    int mirrorFlag() const { return m_mirrorFlag; }

private:
    QMatrix4x4 m_localToWorld;
    int m_mirrorFlag = 0;
    QSharedPointer<QMap<int, float>> m_offsets;
    QVector4D m_direction;
    QList<int> m_moved;
};
