/*
 * Draws a plain list of triangles from a vertex buffer that is filled on the first draw needing
 * it, and supplies an arrow along +z as one such list.
 */
#include "scenegraph/TrelNormalIndicator.h"

#include "scenegraph/TrelDrawableBuffers.h"
#include "scenegraph/TrelRenderInfo.h"

#include <QOpenGLContext>
#include <QOpenGLShaderProgram>

TrelTriangleListIndicator::TrelTriangleListIndicator() = default;

TrelTriangleListIndicator::~TrelTriangleListIndicator() = default;

void TrelTriangleListIndicator::draw(TrelRenderInfo &renderInfo)
{
    QOpenGLShaderProgram *program = renderInfo.getProgram();
    // The context test must come before the upload, as initializeOpenGLFunctions() needs a current
    // context.
    if (!m_visible || !program || !QOpenGLContext::currentContext() || m_vertices.isEmpty())
        return;
    if (m_verticesChanged) {
        initializeOpenGLFunctions();
        // A failed upload returns with m_verticesChanged still set, so the next draw tries again.
        if (!TrelDrawableBuffers::upload(m_vertexBuffer, m_vertices.constData(),
                                         int(m_vertices.size() * sizeof(QVector3D))))
            return;
        m_verticesChanged = false;
    }
    QList<int> enabled;
    TrelDrawableBuffers::bindAttribute(*program, "a_position", m_vertexBuffer, 3, enabled);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(m_vertices.size()));
    TrelDrawableBuffers::releaseAttributes(*program, enabled);
}

TrelNormalIndicator::TrelNormalIndicator()
{
    m_vertices = arrowVertices();
}

TrelNormalIndicator::~TrelNormalIndicator() = default;

QList<QVector3D> TrelNormalIndicator::arrowVertices()
{
    const float s = 0.1f; // half the shaft
    const float h = 0.7f; // top of the shaft
    const float b = 0.2f; // half the head's base
    // Sixteen triangles, 48 vertices: two for each cap, eight for the sides and four for the head,
    // whose tip is at z = 1. Each is wound counter-clockwise seen from outside; keep that order
    // when editing, or face culling and normals taken from the winding would treat the face as
    // reversed. The bottom cap, for instance, runs (0.1, 0.1), (0.1, -0.1), (-0.1, -0.1), which
    // faces -z.
    return {
        // bottom cap
        {s, s, 0},
        {s, -s, 0},
        {-s, -s, 0},
        {-s, -s, 0},
        {-s, s, 0},
        {s, s, 0},
        // side x = -0.1
        {-s, s, h},
        {-s, s, 0},
        {-s, -s, 0},
        {-s, -s, 0},
        {-s, -s, h},
        {-s, s, h},
        // side y = +0.1
        {s, s, h},
        {s, s, 0},
        {-s, s, 0},
        {-s, s, 0},
        {-s, s, h},
        {s, s, h},
        // side x = +0.1
        {s, s, 0},
        {s, s, h},
        {s, -s, h},
        {s, -s, h},
        {s, -s, 0},
        {s, s, 0},
        // side y = -0.1
        {s, -s, 0},
        {s, -s, h},
        {-s, -s, h},
        {-s, -s, h},
        {-s, -s, 0},
        {s, -s, 0},
        // top of the shaft
        {s, s, h},
        {-s, s, h},
        {-s, -s, h},
        {-s, -s, h},
        {s, -s, h},
        {s, s, h},
        // head
        {-b, b, h},
        {0, 0, 1},
        {b, b, h},
        {b, b, h},
        {0, 0, 1},
        {b, -b, h},
        {b, -b, h},
        {0, 0, 1},
        {-b, -b, h},
        {-b, -b, h},
        {0, 0, 1},
        {-b, b, h},
    };
}
