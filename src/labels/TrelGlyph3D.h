#pragma once

#include "labels/TrelTextGeometry.h"

#include <QList>
#include <QVector2D>
#include <QVector3D>

// One glyph's metrics and flat outline in outline units (1/64 of FreeType's 26.6
// values at 16 pixels per em). A default glyph, all zeros and empty lists, is what
// every failure to load a glyph gives.
class TrelGlyph3D
{
public:
    float getWidth() const { return m_width; }
    void setWidth(float width) { m_width = width; }
    float getHeight() const { return m_height; }
    void setHeight(float height) { m_height = height; }
    // The lower left corner of the glyph box relative to the pen on the baseline.
    QVector2D getHorizontalBearing() const { return m_horizontalBearing; }
    void setHorizontalBearing(const QVector2D &bearing) { m_horizontalBearing = bearing; }
    float getHorizontalAdvance() const { return m_horizontalAdvance; }
    void setHorizontalAdvance(float advance) { m_horizontalAdvance = advance; }
    QVector2D getVerticalBearing() const { return m_verticalBearing; }
    void setVerticalBearing(const QVector2D &bearing) { m_verticalBearing = bearing; }
    float getVerticalAdvance() const { return m_verticalAdvance; }
    void setVerticalAdvance(float advance) { m_verticalAdvance = advance; }
    QList<QVector3D> getRawVertexArray() const { return m_rawVertexArray; }
    void setRawVertexArray(const QList<QVector3D> &vertices) { m_rawVertexArray = vertices; }
    // One index list per contour; a contour that closed on its start ends with its
    // first index repeated.
    QList<QList<unsigned>> getRawPrimitiveSet() const { return m_rawPrimitiveSet; }
    void setRawPrimitiveSet(const QList<QList<unsigned>> &contours)
    {
        m_rawPrimitiveSet = contours;
    }

    // The closed solid of the glyph: the front cap in z = 0 filled by the nonzero rule,
    // the back cap in z = -2 and the walls of every contour between them.
    TrelTextGeometry getGlyghGeometry() const;

private:
    float m_width = 0.0f;
    float m_height = 0.0f;
    QVector2D m_horizontalBearing;
    float m_horizontalAdvance = 0.0f;
    QVector2D m_verticalBearing;
    float m_verticalAdvance = 0.0f;
    QList<QVector3D> m_rawVertexArray;
    QList<QList<unsigned>> m_rawPrimitiveSet;
};
