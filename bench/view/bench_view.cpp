// paintGL (through a framebuffer grab, which adds one read-back) of a 2.3-million-triangle scene
// against a plain draw of the same arrays with the light program in the same run. Run under a real
// display (xvfb-run for llvmpipe).
#include "BenchSheet.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "view/TrelWorldView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QVector4D>

#include <cstdio>

namespace {

// Runs frame once untimed, then frames times in a row, and returns the mean wall-clock
// milliseconds. The callable has to wait for the GPU itself: the grab does so by reading pixels
// back, the plain draw by glFinish. frames must be above zero, since the total is divided by it.
double msPerFrame(const std::function<void()> &frame, int frames)
{
    frame(); // warm up: uploads
    QElapsedTimer timer;
    timer.start();
    for (int k = 0; k < frames; ++k)
        frame();
    return double(timer.nsecsElapsed()) / 1e6 / frames;
}

} // namespace

int main(int argc, char **argv)
{
    // A context takes its depth size when it is created, so the default format has to be set
    // before the view exists.
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setDepthBufferSize(24);
    QSurfaceFormat::setDefaultFormat(format);
    QApplication app(argc, argv);
    TrelPrinterTypeMgr::getInstance()->updatePrinterType(QStringLiteral("KOVA"));
    TrelWorldView view;
    view.resize(1280, 800);
    view.show();
    while (!view.context() || !view.isValid())
        app.processEvents();

    const int n = 1073; // 2 n^2 = 2.30 million triangles
    auto mesh = benchSheet(n, 100.0f);
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(mesh);
    TrelModelInstanceManager::getInstance()->addInstanceEntry(instance);
    const int frames = argc > 1 ? atoi(argv[1]) : 10;

    view.makeCurrent();
    QOpenGLFunctions *f = view.context()->functions();
    // grabFramebuffer() paints at once, whereas update() would only schedule a paint and leave
    // nothing to time.
    const double paint = msPerFrame([&] { view.grabFramebuffer(); }, frames);

    // The plain draw: the same corners, normals and colours in buffers of its own, the
    // light program with fixed uniforms, one glDrawArrays.
    view.makeCurrent();
    QOpenGLShaderProgram program;
    program.addShaderFromSourceFile(QOpenGLShader::Vertex,
                                    QStringLiteral(":/shader/vshaderLight.glsl"));
    program.addShaderFromSourceFile(QOpenGLShader::Fragment,
                                    QStringLiteral(":/shader/fshaderLight.glsl"));
    if (!program.link()) {
        std::fprintf(stderr, "light program: %s\n", qPrintable(program.log()));
        return 1;
    }
    // glDrawArrays takes no indices, so shared vertices are written out once per corner: indices 0
    // 1 2 0 2 3 become six positions. That also lines position k up with normal k.
    QList<QVector3D> positions;
    positions.reserve(mesh->getIndexArray()->size());
    for (unsigned index : *mesh->getIndexArray())
        positions.append(mesh->getVertexArray()->at(index));
    QOpenGLBuffer vbo, nbo;
    vbo.create();
    vbo.bind();
    // Three 4-byte floats make 12 bytes a corner; 6 907 974 corners come to 82 895 688 bytes, well
    // inside the int that allocate() takes.
    vbo.allocate(positions.constData(), int(positions.size() * 12));
    nbo.create();
    nbo.bind();
    // Sized by the positions, so the normal array must hold at least one normal per index.
    nbo.allocate(mesh->getNormalArray()->constData(), int(positions.size() * 12));
    QMatrix4x4 projection;
    projection.ortho(-200, 200, -100, 300, -1000, 1000);
    const auto plain = [&] {
        view.makeCurrent();
        // QOpenGLWidget draws into a framebuffer object of its own, not framebuffer 0.
        f->glBindFramebuffer(GL_FRAMEBUFFER, view.defaultFramebufferObject());
        f->glViewport(0, 0, view.width(), view.height());
        f->glEnable(GL_DEPTH_TEST);
        f->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        program.bind();
        program.setUniformValue("modelView", QMatrix4x4());
        program.setUniformValue("projection", projection);
        program.setUniformValue("material.ambient", QVector3D(0.4f, 0.6f, 0.66f));
        program.setUniformValue("material.diffuse", QVector3D(0.4f, 0.6f, 0.66f));
        program.setUniformValue("material.transparent", 1.0f);
        program.setUniformValue("light.ambient", QVector3D(0.5f, 0.5f, 0.5f));
        program.setUniformValue("light.diffuse", QVector3D(1, 1, 1));
        program.setUniformValue("light.position", QVector3D(1000, 1000, 1000));
        program.setUniformValue("z", 180.0f);
        program.setUniformValue("x", 96.0f);
        program.setUniformValue("y", 60.0f);
        // setAttributeBuffer() ties the attribute to the buffer bound at that moment, so each bind
        // has to come before its own attribute's call.
        vbo.bind();
        program.enableAttributeArray("a_position");
        program.setAttributeBuffer("a_position", GL_FLOAT, 0, 3);
        nbo.bind();
        program.enableAttributeArray("a_normal");
        program.setAttributeBuffer("a_normal", GL_FLOAT, 0, 3);
        f->glDrawArrays(GL_TRIANGLES, 0, GLsizei(positions.size()));
        program.disableAttributeArray("a_position");
        program.disableAttributeArray("a_normal");
        // Blocks until the GPU is done; without it the timer would mostly measure how fast the
        // commands are queued.
        f->glFinish();
    };
    const double draw = msPerFrame(plain, frames);
    std::printf("triangles %d, frames %d: paintGL %.1f ms, plain draw %.1f ms, ratio %.3f\n",
                2 * n * n, frames, paint, draw, paint / draw);
    return 0;
}
