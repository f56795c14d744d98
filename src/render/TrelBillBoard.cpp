/*
 * Draws a textured quad turned to the viewer at its pivot and converts screen points into drag
 * offsets for it. The pivot, factor and radius setters only store values; both draw methods upload
 * changed corners first, and draw() then lets computeMatrix() combine the rest into the model-view
 * matrix. That call also stores the billboard matrix used for dragging, so a drag relies on an
 * earlier computeMatrix() and setMVPWMatrix().
 */
#include "render/TrelBillBoard.h"

#include "render/TrelPlaneProjector.h"
#include "render/TrelRenderSceneVistor.h"
#include "scenegraph/Texture2D.h"
#include "scenegraph/TrelDrawableBuffers.h"
#include "scenegraph/TrelNodeVistor.h"
#include "scenegraph/TrelRenderInfo.h"
#include "scenegraph/TrelStateAttributes.h"
#include "scenegraph/TrelStateSet.h"

#include <QOpenGLContext>
#include <QOpenGLShaderProgram>

// Corners and texture coordinates pair by index, (-5, 5, 0) with (0, 1). They run left pair, then
// right pair, as a quad strip needs; following the outline instead would make the quad cross
// itself.
TrelBillBoard::TrelBillBoard()
    : m_vertices{QVector3D(-5, 5, 0), QVector3D(-5, -5, 0), QVector3D(5, 5, 0), QVector3D(5, -5, 0)}
    , m_texCoordArray{QVector2D(0, 1), QVector2D(0, 0), QVector2D(1, 1), QVector2D(1, 0)}
{
    initQuadStateSet();
}

TrelBillBoard::~TrelBillBoard() = default;

void TrelBillBoard::accept(TrelNodeVistor &visitor)
{
    visitor.visit<TrelBillBoard, TrelDrawable>(*this);
}

void TrelBillBoard::setRadius(float r)
{
    m_vertices
        = {QVector3D(-r, r, 0), QVector3D(-r, -r, 0), QVector3D(r, r, 0), QVector3D(r, -r, 0)};
    m_verticesChanged = true;
}

void TrelBillBoard::putTexture(const QImage &image)
{
    auto texture = QSharedPointer<Texture2D>::create(image);
    texture->setMagnificationFilter(QOpenGLTexture::Linear);
    texture->setMinificationFilter(QOpenGLTexture::LinearMipMapLinear);
    texture->setWrapMode(QOpenGLTexture::DirectionS, QOpenGLTexture::ClampToEdge);
    texture->setWrapMode(QOpenGLTexture::DirectionT, QOpenGLTexture::ClampToEdge);
    texture->setMaximumAnisotropy(16.0f);
    m_quadStateSet->setTextureAttribute(0, texture);
}

void TrelBillBoard::initQuadStateSet()
{
    m_quadStateSet = QSharedPointer<TrelStateSet>::create();
    m_quadStateSet->setMode(GL_BLEND, TrelStateAttribute::ON);
    m_quadStateSet->setAttribute(
        QSharedPointer<BlendFunc>::create(GLenum(GL_SRC_ALPHA), GLenum(GL_ONE_MINUS_SRC_ALPHA)));
    m_quadStateSet->setMode(GL_DEPTH_TEST, TrelStateAttribute::OFF);
    // During construction m_image is still null. setImage() only stores a picture, so it shows
    // once setDefaultState() or setHovered() builds a texture from it.
    putTexture(m_image);
}

void TrelBillBoard::setHovered(bool hovered)
{
    m_hovered = hovered;
    putTexture(hovered ? m_hoveredImage : m_image);
}

void TrelBillBoard::computeMatrix(QMatrix4x4 &modelView, const QVector3D &)
{
    QMatrix4x4 r;
    for (int row = 0; row < 3; ++row) {
        // Swapping row and column transposes the 3x3 part, which equals its inverse only while
        // that part is a pure rotation.
        for (int column = 0; column < 3; ++column)
            r(row, column) = modelView(column, row);
        r(row, 3) = m_pivotPoint[row];
    }
    m_billboardMatrix = r;

    QMatrix4x4 t;
    // Applies to a corner from last to first: local position, factor, then drag offset, so the
    // factor does not scale the offset. With local x 10, factor 0.5 and offset 2, corner x 5 lands
    // at 0.5 * (5 + 10) + 2 = 9.5.
    t.translate(m_moveOffset);
    t.scale(m_frustumFactor, m_frustumFactor, 1.0f);
    t.translate(m_localPosition);
    modelView = modelView * r * t;
}

bool TrelBillBoard::projectOnPlane(const QPoint &point, QVector3D &hit) const
{
    TrelPlaneProjector projector;
    projector.setMVPWMatrix(m_mvpwMatrix * m_billboardMatrix);
    projector.setPlane(QVector4D(0, 0, 1, 0));
    return projector.project(point, hit);
}

void TrelBillBoard::beginMoving(const QPoint &point)
{
    QVector3D hit;
    if (projectOnPlane(point, hit))
        m_moveStartPoint = hit;
}

void TrelBillBoard::onMoving(const QPoint &point)
{
    // A point that does not reach the plane leaves the quad where it is.
    QVector3D hit;
    // Measured from the start point rather than accumulated: start (3, 1, 0) and hit (7, 0, 0)
    // give (4, -1, 0).
    if (projectOnPlane(point, hit))
        m_moveOffset = hit - m_moveStartPoint;
}

void TrelBillBoard::endMoving()
{
    m_moveStartPoint = QVector3D();
    // Without the offset the next computeMatrix() places the quad by its pivot and local position
    // alone.
    m_moveOffset = QVector3D();
}

bool TrelBillBoard::uploadIfChanged()
{
    if (!m_verticesChanged)
        return m_vertexBuffer.isCreated() && m_texCoordBuffer.isCreated();
    // The changed flag starts true, so this runs before the first glDrawArrays().
    initializeOpenGLFunctions();
    if (!TrelDrawableBuffers::upload(m_vertexBuffer, m_vertices.constData(),
                                     int(m_vertices.size() * sizeof(QVector3D)))
        || !TrelDrawableBuffers::upload(m_texCoordBuffer, m_texCoordArray.constData(),
                                        int(m_texCoordArray.size() * sizeof(QVector2D))))
        return false;
    // Cleared only after both uploads succeed, so a failed one is retried on the next draw.
    m_verticesChanged = false;
    return true;
}

void TrelBillBoard::draw(TrelRenderInfo &renderInfo)
{
    QOpenGLShaderProgram *program = renderInfo.getProgram();
    // The upload comes last because it needs the current context tested before it.
    if (!shown() || !program || !QOpenGLContext::currentContext() || !uploadIfChanged())
        return;
    QList<int> enabled;
    TrelDrawableBuffers::bindAttribute(*program, "a_position", m_vertexBuffer, 3, enabled);
    TrelDrawableBuffers::bindAttribute(*program, "a_texcoord", m_texCoordBuffer, 2, enabled);

    TrelRenderSceneVistor *pass = renderInfo.getRenderVistor();
    if (pass) {
        pass->pushStateSet(m_quadStateSet);
        pass->applyState();
        // A local copy, so turning it does not alter the matrix held by the pass.
        QMatrix4x4 modelView = pass->getModelViewMatrix();
        const QVector3D eye = modelView.inverted().column(3).toVector3D();
        computeMatrix(modelView, eye);
        program->setUniformValue("modelView", modelView);
    }
    glDrawArrays(GL_QUAD_STRIP, 0, GLsizei(m_vertices.size()));
    if (pass)
        pass->popStateSet();
    TrelDrawableBuffers::releaseAttributes(*program, enabled);
}

// Sets no model-view matrix, so the caller must have put the turned one into the program.
void TrelBillBoard::drawForPicked(QOpenGLShaderProgram &program)
{
    if (!shown() || !QOpenGLContext::currentContext() || !uploadIfChanged())
        return;
    QList<int> enabled;
    TrelDrawableBuffers::bindAttribute(program, "a_position", m_vertexBuffer, 3, enabled);
    glDrawArrays(GL_QUAD_STRIP, 0, GLsizei(m_vertices.size()));
    TrelDrawableBuffers::releaseAttributes(program, enabled);
}
