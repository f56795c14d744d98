#pragma once

#include <QImage>
#include <QSize>

#include <memory>

class QOpenGLContext;
class QOpenGLFramebufferObject;

// The off-screen target of face-ID renders. Ids must reach the pixels exactly: one sample,
// 8 bits a channel, blending, dithering and multisampling off while bound. The framebuffer
// is kept and reused while the size stays, so one target serves every render of a kind.
// end() puts back the framebuffer binding, viewport and the switches it found.
class TrelFaceIdTarget
{
public:
    TrelFaceIdTarget();
    ~TrelFaceIdTarget();
    TrelFaceIdTarget(const TrelFaceIdTarget &) = delete;
    TrelFaceIdTarget &operator=(const TrelFaceIdTarget &) = delete;

    // Binds a target of size, sets the viewport to it and clears colour (to white) and
    // depth; false without a current context, for an empty size or when none can be made.
    bool begin(const QSize &size);
    bool isActive() const { return m_active; }
    // The pixels, top row first, as 0xAARRGGBB; null when not active.
    QImage image() const;
    void end();

    // Renders made through targets in this process; for the benchmarks.
    static qint64 renderCount();

private:
    std::unique_ptr<QOpenGLFramebufferObject> m_fbo;
    // Framebuffers are not shared between contexts: another context makes its own.
    QOpenGLContext *m_context = nullptr;
    bool m_active = false;
    int m_previousFramebuffer = 0;
    int m_previousViewport[4] = {0, 0, 0, 0};
    bool m_previousBlend = false;
    bool m_previousDither = false;
    bool m_previousMultisample = false;
};
