/*
 * Sets up an offscreen surface, a context and a framebuffer in that order, since each needs the
 * one before it, and takes them down in reverse. A failed create leaves the members made so far in
 * place, which the null checks in the other methods allow for.
 */
#include "TrelGLFixture.h"

#include <QImage>
#include <QSurfaceFormat>

bool TrelGLFixture::create(int width, int height, int samples)
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(2, 1);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);

    m_surface = std::make_unique<QOffscreenSurface>();
    m_surface->setFormat(format);
    m_surface->create();
    if (!m_surface->isValid())
        return false;
    m_context = std::make_unique<QOpenGLContext>();
    m_context->setFormat(format);
    if (!m_context->create() || !m_context->makeCurrent(m_surface.get()))
        return false;

    QOpenGLFramebufferObjectFormat fboFormat;
    fboFormat.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    fboFormat.setSamples(samples);
    m_fbo = std::make_unique<QOpenGLFramebufferObject>(width, height, fboFormat);
    return m_fbo->isValid() && m_fbo->bind();
}

void TrelGLFixture::destroy()
{
    // Deleting the framebuffer releases OpenGL objects, which needs their context to be current.
    if (m_context && m_surface)
        m_context->makeCurrent(m_surface.get());
    m_fbo.reset();
    if (m_context)
        m_context->doneCurrent();
    m_context.reset();
    m_surface.reset();
}

bool TrelGLFixture::makeCurrent()
{
    return m_context && m_surface && m_context->makeCurrent(m_surface.get());
}

QImage TrelGLFixture::grab()
{
    // Without a framebuffer the result is a null image.
    return m_fbo ? m_fbo->toImage() : QImage();
}
