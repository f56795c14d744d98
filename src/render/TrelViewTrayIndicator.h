#pragma once

#include "scenegraph/TrelDrawable.h"

#include <QImage>
#include <QList>
#include <QOpenGLBuffer>
#include <QSharedPointer>
#include <QVector2D>
#include <QVector3D>

class TrelStateSet;

// Two labels in the tray plane just outside the build area, sized with the camera
// distance: "FRONT" on a trapezoid beyond the +y edge and "X" on a triangle pointing
// along +x beyond the +x edge. The label textures are painted when it is built, so a
// QGuiApplication must exist.
class TrelViewTrayIndicator : public TrelDrawable
{
public:
    TrelViewTrayIndicator();
    ~TrelViewTrayIndicator() override;

    // Return the indicator for chaining with build().
    TrelViewTrayIndicator &setBuildArea(const QVector3D &buildArea)
    {
        m_buildArea = buildArea;
        return *this;
    }
    TrelViewTrayIndicator &setCamdist(float camdist)
    {
        m_camdist = camdist;
        return *this;
    }
    void build();
    void setVisible(bool visible) { m_visible = visible; }
    bool isVisible() const { return m_visible; }

    const QList<QVector3D> &getVertices() const { return m_vertices; }
    const QList<QVector2D> &getTexCoords() const { return m_texCoordArray; }
    QSharedPointer<TrelStateSet> getXIndicatorStateSet() const { return m_xIndicatorStateSet; }
    QSharedPointer<TrelStateSet> getColumnIndicatorStateSet() const
    {
        return m_columnIndicatorStateSet;
    }

    // Vertices 0-5: the "FRONT" trapezoid; 6-8: the "X" triangle.
    static void labelGeometry(const QVector3D &buildArea, float camdist, QList<QVector3D> &vertices,
                              QList<QVector2D> &texCoords);
    // The 400 x 100 picture of a label: white text on (39, 41, 49).
    static QImage labelImage(const QString &text);

    void draw(TrelRenderInfo &renderInfo) override;

private:
    static QSharedPointer<TrelStateSet> labelStateSet(const QString &text);

    QList<QVector3D> m_vertices;
    QList<QVector2D> m_texCoordArray;
    QOpenGLBuffer m_vertexBuffer;
    QOpenGLBuffer m_texCoordBuffer;
    QSharedPointer<TrelStateSet> m_xIndicatorStateSet;
    QSharedPointer<TrelStateSet> m_columnIndicatorStateSet;
    QVector3D m_buildArea;
    float m_camdist = 0.0f;
    bool m_verticesChanged = true;
    bool m_visible = false;
};
