#pragma once

#include "scenegraph/TrelDrawable.h"

#include <QList>
#include <QOpenGLBuffer>
#include <QSharedPointer>
#include <QVector2D>
#include <QVector3D>

// A quad over the whole viewport in clip space (with identity matrices), with texture
// coordinates, for full-screen passes.
class TrelScreenPlane : public TrelDrawable
{
public:
    TrelScreenPlane();
    ~TrelScreenPlane() override;

    // Appends the quad's corners and texture coordinates.
    void build();
    void draw(TrelRenderInfo &renderInfo) override;

    const QList<QVector3D> &getVertexArray() const { return *m_vertexArray; }
    const QList<QVector2D> &getTexCoordArray() const { return *m_texCoordArray; }

private:
    QSharedPointer<QList<QVector3D>> m_vertexArray;
    QSharedPointer<QList<QVector2D>> m_texCoordArray;
    QOpenGLBuffer m_vertexBuffer;
    QOpenGLBuffer m_texCoordBuffer;
    bool m_verticesChanged = false;
    bool m_visible = false;
};
