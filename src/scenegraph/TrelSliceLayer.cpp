/*
 * Draws one slice layer as indexed triangles, coloured from an image or a flat colour. Setting a
 * list only marks the layer as changed; the next visible draw checks the lists, copies them to the
 * buffers and remembers how many indices to draw. The image takes another path, through the state
 * set, so it has to be in force before draw is called. The layer mode only selects uniforms, the
 * geometry being drawn the same way in both modes.
 */
#include "scenegraph/TrelSliceLayer.h"

#include "scenegraph/Texture2D.h"
#include "scenegraph/TrelDrawableBuffers.h"
#include "scenegraph/TrelRenderInfo.h"
#include "scenegraph/TrelStateSet.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>

#include <limits>

TrelSliceLayer::TrelSliceLayer()
    : m_texCoordArray{QVector2D(0, 0), QVector2D(1, 0), QVector2D(1, 1),
                      QVector2D(1, 1), QVector2D(0, 1), QVector2D(0, 0)}
{}

TrelSliceLayer::~TrelSliceLayer() = default;

void TrelSliceLayer::setLayerVertexArray(const QSharedPointer<QList<QVector3D>> &vertices)
{
    // The list is shared, not copied. Edits made to it after an upload show only once one of the
    // two list setters marks the layer as changed again.
    m_vertexArray = vertices;
    m_verticesChanged = true;
}

void TrelSliceLayer::setLayerlIndexArray(const QSharedPointer<QList<unsigned int>> &indices)
{
    m_indexArray = indices;
    m_verticesChanged = true;
}

void TrelSliceLayer::setImage(const QImage &image)
{
    auto texture = QSharedPointer<Texture2D>::create(image);
    texture->setMinificationFilter(QOpenGLTexture::Nearest);
    texture->setMagnificationFilter(QOpenGLTexture::Nearest);
    texture->setWrapMode(QOpenGLTexture::DirectionS, QOpenGLTexture::ClampToEdge);
    texture->setWrapMode(QOpenGLTexture::DirectionT, QOpenGLTexture::ClampToEdge);
    texture->setMaximumAnisotropy(16.0f);
    getOrCreateStateSet()->setTextureAttribute(0, texture);
}

// Checks everything before touching a buffer, and returns false for missing lists, an empty vertex
// list, a bad index or sizes too large.
bool TrelSliceLayer::upload()
{
    if (!m_vertexArray || !m_indexArray || m_vertexArray->isEmpty())
        return false;
    // The lists may come from a slice file: an index past the vertex list would make the
    // GPU read outside the buffer, so such a layer is not drawn at all.
    const qsizetype vertexCount = m_vertexArray->size();
    for (unsigned int index : *m_indexArray) {
        if (qsizetype(index) >= vertexCount)
            return false;
    }
    // Drops a trailing incomplete triangle: 8 indices give 8 - 8 % 3 = 6.
    const qsizetype whole = m_indexArray->size() - m_indexArray->size() % 3;
    // Buffer sizes are passed as int, so the byte counts must fit. The 4 is the size of one index.
    if (whole > std::numeric_limits<int>::max() / 4
        || vertexCount > std::numeric_limits<int>::max() / qsizetype(sizeof(QVector3D)))
        return false;
    if (!TrelDrawableBuffers::upload(m_vertexBuffer, m_vertexArray->constData(),
                                     int(vertexCount * qsizetype(sizeof(QVector3D))))
        || !TrelDrawableBuffers::upload(m_indexBuffer, m_indexArray->constData(),
                                        int(whole * qsizetype(sizeof(unsigned int))))
        || !TrelDrawableBuffers::upload(m_texCoordBuffer, m_texCoordArray.constData(),
                                        int(m_texCoordArray.size() * qsizetype(sizeof(QVector2D)))))
        return false;
    m_indexCount = int(whole);
    return true;
}

void TrelSliceLayer::draw(TrelRenderInfo &renderInfo)
{
    QOpenGLShaderProgram *program = renderInfo.getProgram();
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!m_visiable || !program || !context)
        return;
    if (m_verticesChanged) {
        // The flag stays set, so a layer drawn before its lists are filled uploads later.
        if (!upload())
            return;
        m_verticesChanged = false;
    }
    if (!m_vertexBuffer.isCreated() || !m_indexBuffer.isCreated())
        return;

    QList<int> enabled;
    TrelDrawableBuffers::bindAttribute(*program, "a_position", m_vertexBuffer, 3, enabled);
    TrelDrawableBuffers::bindAttribute(*program, "a_texcoord", m_texCoordBuffer, 2, enabled);

    switch (m_layerMode) {
    case IMAGE:
        program->setUniformValue("isImage", GLint(1));
        program->setUniformValue("color", m_color);
        break;
    case POLYGONS:
        program->setUniformValue("isImage", GLint(0));
        program->setUniformValue("color", m_color);
        break;
    // The colour uniform keeps its previous value here.
    default:
        program->setUniformValue("isImage", GLint(0));
        break;
    }

    // The index buffer must be bound during the call, because the null pointer then means offset 0
    // in that buffer. An empty index list uploads but draws nothing.
    if (m_indexCount > 0 && m_indexBuffer.bind()) {
        context->functions()->glDrawElements(GL_TRIANGLES, m_indexCount, GL_UNSIGNED_INT, nullptr);
        m_indexBuffer.release();
    }
    TrelDrawableBuffers::releaseAttributes(*program, enabled);
}
