/*
 * Keeps an image and its sampling settings on the CPU side until a draw needs them. The setters
 * only store values and raise m_parametersDirty, so they work without an OpenGL context. apply()
 * creates the texture object when there is none, binds it, and passes on the settings while the
 * flag is up.
 */
#include "scenegraph/Texture2D.h"

#include <QOpenGLContext>
#include <qopengl.h>

Texture2D::Texture2D() = default;

Texture2D::Texture2D(const QImage &image)
    : m_image(image)
{}

Texture2D::~Texture2D() = default;

void Texture2D::setImage(const QImage &image)
{
    m_image = image;
    m_parametersDirty = true;
}

void Texture2D::setMinificationFilter(QOpenGLTexture::Filter filter)
{
    m_minificationFilter = filter;
    m_parametersDirty = true;
}

void Texture2D::setMagnificationFilter(QOpenGLTexture::Filter filter)
{
    m_magnificationFilter = filter;
    m_parametersDirty = true;
}

void Texture2D::setWrapMode(QOpenGLTexture::CoordinateDirection direction,
                            QOpenGLTexture::WrapMode mode)
{
    if (direction == QOpenGLTexture::DirectionS)
        m_wrapS = mode;
    else if (direction == QOpenGLTexture::DirectionT)
        m_wrapT = mode;
    else
        return;
    m_parametersDirty = true;
}

QOpenGLTexture::WrapMode Texture2D::getWrapMode(QOpenGLTexture::CoordinateDirection direction) const
{
    // A direction other than T, including one setWrapMode() ignores, reads as the S mode.
    return direction == QOpenGLTexture::DirectionT ? m_wrapT : m_wrapS;
}

void Texture2D::setMaximumAnisotropy(float anisotropy)
{
    m_maximumAnisotropy = anisotropy;
    m_parametersDirty = true;
}

void Texture2D::apply(TrelState &) const
{
    // Texture objects can only be made and bound in a current context.
    if (!QOpenGLContext::currentContext())
        return;
    if (m_texture) {
        m_texture->bind();
        if (!m_parametersDirty)
            return;
    } else if (m_image.isNull()) {
        // With nothing to upload, texture 0 is bound so that the previously bound texture does not
        // show on this geometry.
        glBindTexture(GL_TEXTURE_2D, 0);
        return;
    } else {
        // QImage stores its top row first while OpenGL places t = 0 at the bottom, hence the flip.
        m_texture = QSharedPointer<QOpenGLTexture>::create(m_image.mirrored(),
                                                           QOpenGLTexture::GenerateMipMaps);
        m_texture->bind();
    }
    applyTexParameters();
}

void Texture2D::applyTexParameters() const
{
    // The flag stays raised here, so the settings still reach the texture once apply() creates it.
    if (!m_texture)
        return;
    m_texture->setMagnificationFilter(m_magnificationFilter);
    m_texture->setMinificationFilter(m_minificationFilter);
    m_texture->setWrapMode(QOpenGLTexture::DirectionS, m_wrapS);
    m_texture->setWrapMode(QOpenGLTexture::DirectionT, m_wrapT);
    m_texture->setMaximumAnisotropy(m_maximumAnisotropy);
    m_parametersDirty = false;
}
