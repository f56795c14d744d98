#pragma once

#include "scenegraph/TrelDrawable.h"

#include <QImage>
#include <QList>
#include <QOpenGLBuffer>
#include <QSharedPointer>
#include <QVector2D>
#include <QVector3D>
#include <QVector4D>

// One layer of the slice preview: the layer's image on a rectangle (six vertices, two
// triangles) or its polygons as flat-coloured triangles. The vertex and index lists are
// shared with whoever built them; the layer only reads them.
class TrelSliceLayer : public TrelDrawable
{
public:
    enum LayerRenderSourceMode { IMAGE = 0, POLYGONS = 1 };

    TrelSliceLayer();
    ~TrelSliceLayer() override;

    void setLayerMode(LayerRenderSourceMode mode) { m_layerMode = mode; }
    LayerRenderSourceMode getLayerMode() const { return m_layerMode; }
    void setColor(const QVector4D &color) { m_color = color; }
    QVector4D getColor() const { return m_color; }
    void setVisiable(bool visible) { m_visiable = visible; }
    bool getVisiable() const { return m_visiable; }

    // The caller sets both lists.
    void setLayerVertexArray(const QSharedPointer<QList<QVector3D>> &vertices);
    void setLayerlIndexArray(const QSharedPointer<QList<unsigned int>> &indices);
    QSharedPointer<QList<QVector3D>> getVertexArray() { return m_vertexArray; }
    QSharedPointer<const QList<QVector3D>> getVertexArray() const { return m_vertexArray; }
    QSharedPointer<QList<unsigned int>> getIndexArray() { return m_indexArray; }
    QSharedPointer<const QList<unsigned int>> getIndexArray() const { return m_indexArray; }

    // The layer image as texture unit 0 of the layer's own state set, sampled nearest.
    void setImage(const QImage &image);

    bool getVerticesChanged() const { return m_verticesChanged; }

    void draw(TrelRenderInfo &renderInfo) override;

private:
    bool upload();

    QSharedPointer<QList<QVector3D>> m_vertexArray;
    QSharedPointer<QList<unsigned int>> m_indexArray;
    QList<QVector2D> m_texCoordArray;
    QVector4D m_color;
    QOpenGLBuffer m_vertexBuffer;
    QOpenGLBuffer m_indexBuffer{QOpenGLBuffer::IndexBuffer};
    QOpenGLBuffer m_texCoordBuffer;
    LayerRenderSourceMode m_layerMode = IMAGE;
    bool m_verticesChanged = true;
    bool m_visiable = true;
    int m_indexCount = 0;
};
