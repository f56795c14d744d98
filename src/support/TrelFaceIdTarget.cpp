/*
 * Points drawing in the current OpenGL context at an off-screen framebuffer and hands the pixels
 * back as an image. begin() saves the state it is about to change, then binds and clears; the
 * caller draws and reads image(), and end() restores what was saved. The calls go through
 * whichever context is current, so the same one has to stay current from begin() to end().
 */
#include "support/TrelFaceIdTarget.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>

#include <atomic>

#ifndef GL_MULTISAMPLE
#define GL_MULTISAMPLE 0x809D
#endif

namespace {

// Atomic, so targets used in different threads can add to one count.
std::atomic<qint64> s_renders{0};

void setEnabled(QOpenGLFunctions *f, GLenum capability, bool enabled)
{
    if (enabled)
        f->glEnable(capability);
    else
        f->glDisable(capability);
}

} // namespace

TrelFaceIdTarget::TrelFaceIdTarget() = default;

TrelFaceIdTarget::~TrelFaceIdTarget()
{
    // Comes before the reset because end() still releases the framebuffer when a render is open.
    end();
    // A framebuffer outliving its context is released by Qt's resource guard.
    m_fbo.reset();
}

qint64 TrelFaceIdTarget::renderCount()
{
    return s_renders.load();
}

bool TrelFaceIdTarget::begin(const QSize &size)
{
    // Closes a render still open; otherwise the state saved below would be this target's own and
    // the caller's would be lost.
    end();
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!context || size.isEmpty() || size.width() > 16384 || size.height() > 16384)
        return false;
    QOpenGLFunctions *f = context->functions();
    f->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_previousFramebuffer);
    f->glGetIntegerv(GL_VIEWPORT, m_previousViewport);
    m_previousBlend = f->glIsEnabled(GL_BLEND);
    m_previousDither = f->glIsEnabled(GL_DITHER);
    m_previousMultisample = f->glIsEnabled(GL_MULTISAMPLE);

    if (!m_fbo || m_fbo->size() != size || m_context != context) {
        m_context = context;
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::Depth);
        format.setSamples(0);
        format.setInternalTextureFormat(0x8058); // GL_RGBA8
        m_fbo = std::make_unique<QOpenGLFramebufferObject>(size, format);
    }
    if (!m_fbo->isValid() || !m_fbo->bind()) {
        m_fbo.reset();
        return false;
    }
    // Set only once the bind has succeeded, so after a failed begin() image() is null and end()
    // changes nothing.
    m_active = true;
    ++s_renders;
    f->glDisable(GL_BLEND);
    f->glDisable(GL_DITHER);
    f->glDisable(GL_MULTISAMPLE);
    f->glViewport(0, 0, size.width(), size.height());
    f->glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    f->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}

QImage TrelFaceIdTarget::image() const
{
    if (!m_active)
        return QImage();
    QOpenGLFunctions *f = QOpenGLContext::currentContext()->functions();
    const int w = m_fbo->width(), h = m_fbo->height();
    QImage image(w, h, QImage::Format_RGBA8888);
    // Rows of this format are 4 w bytes, so with an alignment of 4 they arrive without padding.
    f->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    f->glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    // GL counts rows from the bottom; ARGB32 makes pixel() a plain read.
    return image.mirrored(false, true).convertToFormat(QImage::Format_ARGB32);
}

void TrelFaceIdTarget::end()
{
    if (!m_active)
        return;
    m_active = false;
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!context)
        return;
    QOpenGLFunctions *f = context->functions();
    m_fbo->release();
    // release() goes back to the context's default framebuffer, which need not be the one begin()
    // found.
    f->glBindFramebuffer(GL_FRAMEBUFFER, GLuint(m_previousFramebuffer));
    f->glViewport(m_previousViewport[0], m_previousViewport[1], m_previousViewport[2],
                  m_previousViewport[3]);
    setEnabled(f, GL_BLEND, m_previousBlend);
    setEnabled(f, GL_DITHER, m_previousDither);
    setEnabled(f, GL_MULTISAMPLE, m_previousMultisample);
}
