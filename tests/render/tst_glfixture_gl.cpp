/*
 * Creates an off-screen context, clears its framebuffer to red and checks that the grabbed image
 * has the requested size and colour.
 */
#include "TrelGLFixture.h"
#include "TrelTestMain.h"

#include <QImage>
#include <QOpenGLFunctions>

// Proves the headless OpenGL set-up the rendering tests rely on.
class tst_GLFixture : public QObject
{
    Q_OBJECT
private slots:
    void clearsFramebuffer();
};

void tst_GLFixture::clearsFramebuffer()
{
    TrelGLFixture gl;
    QVERIFY2(gl.create(64, 32), "no OpenGL 2.1 context");
    QVERIFY(gl.context()->format().majorVersion() >= 2);
    QOpenGLFunctions *f = gl.context()->functions();
    f->glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    f->glClear(GL_COLOR_BUFFER_BIT);
    const QImage image = gl.grab();
    // The sides differ, so an image with width and height swapped fails here.
    QCOMPARE(image.size(), QSize(64, 32));
    QCOMPARE(image.pixelColor(10, 10), QColor(255, 0, 0));
    gl.destroy();
}

TREL_TEST_GUI_MAIN(tst_GLFixture)
#include "tst_glfixture_gl.moc"
