/*
 * Draws one textured quad with whatever program the render pass supplies. The constructor fills
 * the corner lists on the CPU, and the first draw with a current context copies them to the
 * buffers; later draws reuse those.
 */
#include "scenegraph/TrelScreenPlane.h"

#include "scenegraph/TrelDrawableBuffers.h"
#include "scenegraph/TrelRenderInfo.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>

TrelScreenPlane::TrelScreenPlane()
    : m_vertexArray(QSharedPointer<QList<QVector3D>>::create())
    , m_texCoordArray(QSharedPointer<QList<QVector2D>>::create())
{
    build();
}

TrelScreenPlane::~TrelScreenPlane() = default;

// Texture coordinates follow the corners in order, each being (position + 1) / 2: corner (-1, 1)
// gets (0, 1). A second call appends four more corners, so two quads would be drawn.
void TrelScreenPlane::build()
{
    *m_vertexArray << QVector3D(1, 1, 0) << QVector3D(-1, 1, 0) << QVector3D(-1, -1, 0)
                   << QVector3D(1, -1, 0);
    *m_texCoordArray << QVector2D(1, 1) << QVector2D(0, 1) << QVector2D(0, 0) << QVector2D(1, 0);
    m_verticesChanged = true;
    m_visible = true;
}

void TrelScreenPlane::draw(TrelRenderInfo &renderInfo)
{
    QOpenGLShaderProgram *program = renderInfo.getProgram();
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (m_vertexArray->isEmpty() || !m_visible || !program || !context)
        return;
    if (m_verticesChanged) {
        // A failed upload returns with the flag still set, so the next draw tries again.
        if (!TrelDrawableBuffers::upload(m_vertexBuffer, m_vertexArray->constData(),
                                         int(m_vertexArray->size() * sizeof(QVector3D)))
            || !TrelDrawableBuffers::upload(m_texCoordBuffer, m_texCoordArray->constData(),
                                            int(m_texCoordArray->size() * sizeof(QVector2D))))
            return;
        m_verticesChanged = false;
    }
    QList<int> enabled;
    TrelDrawableBuffers::bindAttribute(*program, "a_position", m_vertexBuffer, 3, enabled);
    TrelDrawableBuffers::bindAttribute(*program, "a_texcoord", m_texCoordBuffer, 2, enabled);
    context->functions()->glDrawArrays(GL_QUADS, 0, GLsizei(m_vertexArray->size()));
    TrelDrawableBuffers::releaseAttributes(*program, enabled);
}
