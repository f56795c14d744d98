#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>

#include <memory>

class QOpenGLContext;
class QOpenGLFramebufferObject;

// The off-screen target of colour-id renders: the view's picking passes and the face-ID
// probes of support generation. Ids must reach the pixels exactly, so the target is
// single-sampled whatever the surface's format, 8 bits a channel, and blending, dithering
// and multisampling are off while it is bound; the depth test is on. end() (or the
// destructor) releases it and puts back the framebuffer, viewport, clear colour and
// switches it found. Rows are counted from the top, as the widget counts them.
class TrelPickingFramebuffer
{
public:
    // With keepTarget the framebuffer is kept and reused while the size and the context
    // stay, so that one target serves every render of a kind.
    explicit TrelPickingFramebuffer(bool keepTarget = false);
    ~TrelPickingFramebuffer();
    TrelPickingFramebuffer(const TrelPickingFramebuffer &) = delete;
    TrelPickingFramebuffer &operator=(const TrelPickingFramebuffer &) = delete;

    // Binds a target of the size, sets the viewport to it and clears colour and depth;
    // false without a current context, for an empty size or one past 16384 pixels, or
    // when the target cannot be made.
    bool begin(const QSize &size, const QColor &clearColor);
    bool isActive() const { return m_active; }
    // Keep the target between passes and reuse it while the size stays the same (the
    // owner then destroys it with its context current).
    void setKeepTarget(bool keep) { m_keepTarget = keep; }

    // The opaque colour at (x, y); invalid outside the target or when not active.
    QColor readPixel(int x, int y) const;
    // The distinct colours inside the rectangle (clipped to the target), in reading order.
    QList<QColor> readColors(const QRect &rect) const;
    // The same set ordered by the 32-bit RGBA value (a block of a whole screen: no hashing
    // per pixel, runs of one colour count once).
    QList<QColor> readDistinctColors(const QRect &rect) const;

    // The whole target, top row first, as 0xAARRGGBB; null when not active.
    QImage image() const;

    void end();

    // Targets begun in this process; for the benchmarks.
    static qint64 renderCount();

private:
    std::unique_ptr<QOpenGLFramebufferObject> m_fbo;
    // Framebuffers are not shared between contexts: another context makes its own.
    QOpenGLContext *m_context = nullptr;
    bool m_active = false;
    bool m_keepTarget = false;
    int m_previousFramebuffer = 0;
    int m_previousViewport[4] = {0, 0, 0, 0};
    float m_previousClearColor[4] = {0, 0, 0, 0};
    bool m_previousBlend = false;
    bool m_previousDither = false;
    bool m_previousMultisample = false;
    bool m_previousDepthTest = false;
};
