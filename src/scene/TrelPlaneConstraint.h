#pragma once

#include <QVector2D>

// Keeps a box inside a rectangle of the tray plane while it is dragged: the offset of a
// step is shortened so that the box does not leave the rectangle. A box that is already
// partly outside moves freely, so that a model placed off the tray can still be brought
// back.
class TrelPlaneConstraint
{
public:
    void setConstraintArea(const QVector2D &maxCorner, const QVector2D &minCorner)
    {
        m_max = maxCorner;
        m_min = minCorner;
    }

    // Changes offset in place; nothing when the rectangle is empty (a maximum below its
    // minimum) or the box is not wholly inside it.
    void constrain(const QVector2D &boxMax, const QVector2D &boxMin, QVector2D &offset) const;

private:
    QVector2D m_max;
    QVector2D m_min;
};
