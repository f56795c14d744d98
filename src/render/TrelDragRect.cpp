/*
 * Builds a quad from two window points and draws it while visible. The setters only store values,
 * so points, projection and window rectangle must be set before build(), which computes the
 * vertices and marks them for upload at the next draw.
 */
#include "render/TrelDragRect.h"

#include "scenegraph/TrelDrawableBuffers.h"
#include "scenegraph/TrelRenderInfo.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>

TrelDragRect::TrelDragRect() = default;

TrelDragRect::~TrelDragRect()
{
    // Destroying the GL buffer needs a current context.
    if (m_vertexBuffer.isCreated() && QOpenGLContext::currentContext())
        m_vertexBuffer.destroy();
}

TrelDragRect &TrelDragRect::build()
{
    m_vertices.clear();
    const QMatrix4x4 identity;
    // The corners run round the rectangle, as GL_QUADS needs; their winding depends on the drag
    // direction.
    const QPoint corners[4]
        = {m_start, QPoint(m_end.x(), m_start.y()), m_end, QPoint(m_start.x(), m_end.y())};
    // The identity leaves the view matrix out. With an identity projection and a 200 x 100 window
    // at the origin, corner (50, 25) becomes (-0.5, -0.5, -1).
    for (const QPoint &corner : corners)
        m_vertices.append(QVector3D(float(corner.x()), float(corner.y()), 0.0f)
                              .unproject(identity, m_projectMatrix, m_windowRect));
    m_dirty = true;
    return *this;
}

void TrelDragRect::draw(TrelRenderInfo &renderInfo)
{
    QOpenGLShaderProgram *program = renderInfo.getProgram();
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!m_visible || !program || !context || m_vertices.isEmpty())
        return;
    if (m_dirty) {
        if (!TrelDrawableBuffers::upload(m_vertexBuffer, m_vertices.constData(),
                                         int(m_vertices.size() * qsizetype(sizeof(QVector3D)))))
            return;
        m_dirty = false;
    }
    QList<int> enabled;
    TrelDrawableBuffers::bindAttribute(*program, "a_position", m_vertexBuffer, 3, enabled);
    context->functions()->glDrawArrays(GL_QUADS, 0, GLsizei(m_vertices.size()));
    TrelDrawableBuffers::releaseAttributes(*program, enabled);
}
