#pragma once

#include "scenegraph/TrelDrawable.h"

#include <QList>
#include <QOpenGLBuffer>
#include <QOpenGLFunctions>
#include <QVector3D>

// A fixed triangle list drawn as it is, shown only when switched on; the base of the
// face-normal arrow and the support-edit dome.
class TrelTriangleListIndicator : public TrelDrawable, protected QOpenGLFunctions
{
public:
    TrelTriangleListIndicator();
    ~TrelTriangleListIndicator() override;

    void setVisible(bool visible) { m_visible = visible; }
    bool isVisible() const { return m_visible; }
    const QList<QVector3D> &getVertices() const { return m_vertices; }

    void draw(TrelRenderInfo &renderInfo) override;

protected:
    QList<QVector3D> m_vertices;
    QOpenGLBuffer m_vertexBuffer;
    bool m_verticesChanged = true;
    bool m_visible = false;
};

// An arrow of length 1 along +z standing on the origin: a square shaft 0.2 wide up to
// z = 0.7 and a four-sided head.
class TrelNormalIndicator : public TrelTriangleListIndicator
{
public:
    TrelNormalIndicator();
    ~TrelNormalIndicator() override;

    // The arrow's 48 vertices, 16 triangles.
    static QList<QVector3D> arrowVertices();
};
