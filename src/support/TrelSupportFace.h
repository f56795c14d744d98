#pragma once

#include <QVector3D>

namespace TrelSupportSpace {

// One down-facing face of a model as the surface sampling keeps it.
struct Face
{
    quint32 index = 0; // first half-edge, also the first corner's index position (3 x face)
    QVector3D corner0; // world space
    QVector3D corner1;
    QVector3D corner2;
    quint32 vertex0 = 0; // mesh vertex indices of the corners
    quint32 vertex1 = 0;
    quint32 vertex2 = 0;
    QVector3D normal; // mesh normal in world space, not normalised

    // Equal when every vertex index of other is one of this face's.
    bool operator==(const Face &other) const
    {
        auto has = [this](quint32 v) { return v == vertex0 || v == vertex1 || v == vertex2; };
        return has(other.vertex0) && has(other.vertex1) && has(other.vertex2);
    }
};

} // namespace TrelSupportSpace
