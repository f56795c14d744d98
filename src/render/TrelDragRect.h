#pragma once

#include "scenegraph/TrelDrawable.h"

#include <QList>
#include <QMatrix4x4>
#include <QOpenGLBuffer>
#include <QPoint>
#include <QRect>
#include <QVector3D>

// The rubber-band rectangle: four window corners unprojected at window depth 0 into eye
// space and drawn as one quad. It hangs under the root, so only the view matrix moves it;
// colour and blending come from its state set.
class TrelDragRect : public TrelDrawable
{
public:
    TrelDragRect();
    ~TrelDragRect() override;

    void draw(TrelRenderInfo &renderInfo) override;

    TrelDragRect &setVisible(bool visible)
    {
        m_visible = visible;
        return *this;
    }
    bool getVisible() const { return m_visible; }
    // Window coordinates, y counted from the bottom.
    TrelDragRect &setMouseStartPoint(const QPoint &point)
    {
        m_start = point;
        return *this;
    }
    TrelDragRect &setMouseEndPoint(const QPoint &point)
    {
        m_end = point;
        return *this;
    }
    TrelDragRect &setProjectMatrix(const QMatrix4x4 &matrix)
    {
        m_projectMatrix = matrix;
        return *this;
    }
    TrelDragRect &setWindowRect(const QRect &rect)
    {
        m_windowRect = rect;
        return *this;
    }
    TrelDragRect &build();

    const QList<QVector3D> &getVertices() const { return m_vertices; }

private:
    QList<QVector3D> m_vertices;
    QPoint m_start;
    QPoint m_end;
    QMatrix4x4 m_projectMatrix;
    QRect m_windowRect;
    QOpenGLBuffer m_vertexBuffer;
    bool m_dirty = true;
    bool m_visible = false;
};
