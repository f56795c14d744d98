#pragma once

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>

#include <memory>

// An OpenGL 2.1 compatibility context on an offscreen surface with a
// framebuffer object to draw into. Needs a real display (run under xvfb-run).
class TrelGLFixture
{
public:
    // Creates the context and makes it current; false when no OpenGL is available.
    bool create(int width = 256, int height = 256, int samples = 0);
    void destroy();

    QOpenGLContext *context() const { return m_context.get(); }
    QOpenGLFramebufferObject *fbo() const { return m_fbo.get(); }
    bool makeCurrent();
    // The FBO's contents; for a multisampled FBO, resolved first.
    QImage grab();

private:
    std::unique_ptr<QOffscreenSurface> m_surface;
    std::unique_ptr<QOpenGLContext> m_context;
    std::unique_ptr<QOpenGLFramebufferObject> m_fbo;
};
