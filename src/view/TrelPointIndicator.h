#pragma once

#include "scenegraph/TrelDrawable.h"
#include "scenegraph/TrelNodeVistor.h"

#include <QList>
#include <QOpenGLBuffer>
#include <QVector3D>

class QIODevice;

// Marker on a picked surface point: the support joint at 0.3 scale with an arrow along +z.
// Draws nothing until made visible.
class TrelPointIndicator : public TrelDrawable
{
public:
    TrelPointIndicator();
    ~TrelPointIndicator() override;

    void setVisible(bool visible) { m_visible = visible; }
    bool isVisible() const { return m_visible; }
    void draw(TrelRenderInfo &renderInfo) override;

    const QList<QVector3D> &vertices() const { return m_vertices; }
    // The joint's triangles of a binary STL stream (nothing for a short one), scaled by 0.3.
    static QList<QVector3D> readJoint(QIODevice &device);
    static QList<QVector3D> arrow();

private:
    QList<QVector3D> m_vertices;
    QOpenGLBuffer m_vertexBuffer;
    bool m_rebuild = true;
    bool m_visible = false;
};

// Refreshes the drawing order of every mesh below the node it is sent over.
class TrelVertexVisitor : public TrelNodeVistor
{
public:
    TrelVertexVisitor();
    using TrelNodeVistor::apply;
    void apply(TrelModelInstance &instance) override;
    void apply(TrelModelData &modelData) override;
};
