/*
 * Lends the current context a target for exact-colour drawing and reads the result back. begin()
 * records the GL state it will change, makes or reuses the framebuffer, binds it and clears it;
 * the caller then draws, reads, and calls end(), which puts the state back. Reads give colours
 * only between a successful begin() and end(), with a context current, and turn GL's bottom-up
 * rows into top-down ones.
 */
#include "render/TrelPickingFramebuffer.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#ifndef GL_MULTISAMPLE
#define GL_MULTISAMPLE 0x809D
#endif

namespace {

std::atomic<qint64> s_renders{0};

// Larger targets are refused before a driver is asked for them.
constexpr int kLargestSide = 16384;

void setEnabled(QOpenGLFunctions *f, GLenum capability, bool enabled)
{
    if (enabled)
        f->glEnable(capability);
    else
        f->glDisable(capability);
}

} // namespace

TrelPickingFramebuffer::TrelPickingFramebuffer(bool keepTarget)
    : m_keepTarget(keepTarget)
{}

TrelPickingFramebuffer::~TrelPickingFramebuffer()
{
    end();
    // A framebuffer outliving its context is released by Qt's resource guard.
    m_fbo.reset();
}

qint64 TrelPickingFramebuffer::renderCount()
{
    return s_renders.load();
}

// Ending an open pass first keeps the saved state from being this object's own target and
// switches. A failure leaves the object inactive, even when a pass was open before. A side of
// 16384 is accepted, 16385 is not.
bool TrelPickingFramebuffer::begin(const QSize &size, const QColor &clearColor)
{
    end();
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!context || size.isEmpty() || size.width() > kLargestSide || size.height() > kLargestSide)
        return false;
    QOpenGLFunctions *f = context->functions();

    // What to put back, read before the new target's construction binds anything.
    f->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_previousFramebuffer);
    f->glGetIntegerv(GL_VIEWPORT, m_previousViewport);
    f->glGetFloatv(GL_COLOR_CLEAR_VALUE, m_previousClearColor);
    m_previousBlend = f->glIsEnabled(GL_BLEND);
    m_previousDither = f->glIsEnabled(GL_DITHER);
    m_previousMultisample = f->glIsEnabled(GL_MULTISAMPLE);
    m_previousDepthTest = f->glIsEnabled(GL_DEPTH_TEST);

    if (!m_fbo || m_fbo->size() != size || m_context != context) {
        m_context = context;
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::Depth);
        format.setSamples(0);
        format.setInternalTextureFormat(0x8058); // GL_RGBA8
        m_fbo = std::make_unique<QOpenGLFramebufferObject>(size, format);
    }
    if (!m_fbo->isValid()) {
        // Dropped rather than kept, or the next begin() of this size would find the invalid target
        // again instead of making a new one.
        m_fbo.reset();
        return false;
    }

    if (!m_fbo->bind()) {
        m_fbo.reset();
        return false;
    }
    // Set only after the bind, because end() restores the saved state just when this is up.
    m_active = true;
    ++s_renders;

    // Blending could turn two ids into a third: ids 2 and 4 mixed evenly give the colour of 3.
    f->glDisable(GL_BLEND);
    f->glDisable(GL_DITHER);
    f->glDisable(GL_MULTISAMPLE);
    f->glEnable(GL_DEPTH_TEST);
    f->glViewport(0, 0, size.width(), size.height());
    f->glClearColor(float(clearColor.redF()), float(clearColor.greenF()), float(clearColor.blueF()),
                    1.0f);
    f->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}

QColor TrelPickingFramebuffer::readPixel(int x, int y) const
{
    const QList<QColor> colors = readColors(QRect(x, y, 1, 1));
    return colors.isEmpty() ? QColor() : colors.first();
}

QList<QColor> TrelPickingFramebuffer::readColors(const QRect &rect) const
{
    QList<QColor> colors;
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!m_active || !context)
        return colors;
    // In a target 100 high, an area covering rows 10 to 19 from the top has bottom() 19 and is
    // read from GL row 100 - 1 - 19 = 80, its lowest row.
    const int height = m_fbo->height();
    const QRect area = rect.intersected(QRect(QPoint(0, 0), m_fbo->size()));
    if (area.isEmpty())
        return colors;

    QOpenGLFunctions *f = context->functions();
    f->glFinish();
    QByteArray pixels(qsizetype(area.width()) * area.height() * 4, Qt::Uninitialized);
    f->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL counts rows from the bottom.
    f->glReadPixels(area.x(), height - 1 - area.bottom(), area.width(), area.height(), GL_RGBA,
                    GL_UNSIGNED_BYTE, pixels.data());
    QSet<QRgb> seen;
    const auto *bytes = reinterpret_cast<const uchar *>(pixels.constData());
    // The last row read is the top one, so going backwards visits the pixels from the top left,
    // and a colour is listed where it first appears.
    for (int row = area.height() - 1; row >= 0; --row) {
        for (int column = 0; column < area.width(); ++column) {
            const uchar *p = bytes + (qsizetype(row) * area.width() + column) * 4;
            const QRgb rgb = qRgb(p[0], p[1], p[2]);
            if (!seen.contains(rgb)) {
                seen.insert(rgb);
                colors.append(QColor(rgb));
            }
        }
    }
    return colors;
}

QList<QColor> TrelPickingFramebuffer::readDistinctColors(const QRect &rect) const
{
    QList<QColor> colors;
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!m_active || !context)
        return colors;
    const QRect area = rect.intersected(QRect(QPoint(0, 0), m_fbo->size()));
    if (area.isEmpty())
        return colors;
    QOpenGLFunctions *f = context->functions();
    std::vector<quint32> pixels(size_t(area.width()) * size_t(area.height()));
    f->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    f->glReadPixels(area.x(), m_fbo->height() - 1 - area.bottom(), area.width(), area.height(),
                    GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    std::vector<quint32> distinct;
    quint32 previous = 0;
    // Needed because previous starts as 0: without it a first pixel whose value is 0 would be
    // taken for a repeat.
    bool first = true;
    for (const quint32 value : pixels) {
        if (first || value != previous)
            distinct.push_back(value);
        previous = value;
        first = false;
    }
    // Runs were collapsed above, but a colour can return: A A B A leaves A B A, and sorting brings
    // the equal ones together for unique() to drop.
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    colors.reserve(qsizetype(distinct.size()));
    for (const quint32 value : distinct) {
        // Copying the bytes gives red, green and blue in the order GL wrote them, whatever the
        // machine's byte order; the sort order above does depend on it.
        uchar bytes[4];
        std::memcpy(bytes, &value, 4);
        colors.append(QColor(bytes[0], bytes[1], bytes[2]));
    }
    return colors;
}

QImage TrelPickingFramebuffer::image() const
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!m_active || !context)
        return QImage();
    QOpenGLFunctions *f = context->functions();
    const int w = m_fbo->width(), h = m_fbo->height();
    QImage image(w, h, QImage::Format_RGBA8888);
    // QImage pads its lines to 4 bytes, and this makes GL lay out its rows the same way.
    f->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    f->glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    // GL counts rows from the bottom; ARGB32 makes pixel() a plain read.
    return image.mirrored(false, true).convertToFormat(QImage::Format_ARGB32);
}

// May be called repeatedly: when no pass is open it only drops a target that is not to be kept.
// Without a current context the pass is closed but no GL state is put back.
void TrelPickingFramebuffer::end()
{
    if (!m_active) {
        if (!m_keepTarget)
            m_fbo.reset();
        return;
    }
    m_active = false;
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (context) {
        QOpenGLFunctions *f = context->functions();
        // Release first so that Qt's own record of the bound target is not left on ours.
        m_fbo->release();
        // release() binds the context's default framebuffer, which need not be the one begin()
        // found, so that one is bound explicitly after it.
        f->glBindFramebuffer(GL_FRAMEBUFFER, GLuint(m_previousFramebuffer));
        f->glViewport(m_previousViewport[0], m_previousViewport[1], m_previousViewport[2],
                      m_previousViewport[3]);
        f->glClearColor(m_previousClearColor[0], m_previousClearColor[1], m_previousClearColor[2],
                        m_previousClearColor[3]);
        setEnabled(f, GL_BLEND, m_previousBlend);
        setEnabled(f, GL_DITHER, m_previousDither);
        setEnabled(f, GL_MULTISAMPLE, m_previousMultisample);
        setEnabled(f, GL_DEPTH_TEST, m_previousDepthTest);
    }
    if (!m_keepTarget)
        m_fbo.reset();
}
