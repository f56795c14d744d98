/*
 * Builds shader programs, fills state sets with uniforms, draws one frame and reads its pixels
 * back as colours. A test puts a program and its uniforms on the root's state set, then passes the
 * root to renderFrame, whose image goes to pixelAt and on to the colour comparison. Building
 * programs and drawing both need a current OpenGL context. pixelAt relies on the camera bounds in
 * renderFrame and on the default view, so the two must change together.
 */
#pragma once

#include "TrelGLFixture.h"

#include "render/TrelRenderSceneVistor.h"
#include "scenegraph/TrelNode.h"
#include "scenegraph/TrelProgram.h"
#include "scenegraph/TrelStateSet.h"
#include "scenegraph/Uniform.h"

#include <QColor>
#include <QDebug>
#include <QImage>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QSharedPointer>

#include <cstdlib>

// Rendering helpers of the scene GL tests: programs, state and one frame of the render
// pass into the fixture's framebuffer.
namespace SceneGL {

// Pure colours the tests clear to and draw in.
inline const QColor black(0, 0, 0);
inline const QColor red(255, 0, 0);
inline const QColor green(0, 255, 0);

inline QSharedPointer<QOpenGLShaderProgram> programFromFiles(const QString &vertex,
                                                             const QString &fragment)
{
    auto program = QSharedPointer<QOpenGLShaderProgram>::create();
    // The chain stops at the first step that fails, so the log describes that step. The caller
    // then gets a null pointer and must check it.
    if (!program->addShaderFromSourceFile(QOpenGLShader::Vertex, vertex)
        || !program->addShaderFromSourceFile(QOpenGLShader::Fragment, fragment)
        || !program->link()) {
        qWarning() << "program" << vertex << fragment << program->log();
        return {};
    }
    return program;
}

inline QSharedPointer<QOpenGLShaderProgram> programFromSource(const char *vertex,
                                                              const char *fragment)
{
    auto program = QSharedPointer<QOpenGLShaderProgram>::create();
    if (!program->addShaderFromSourceCode(QOpenGLShader::Vertex, vertex)
        || !program->addShaderFromSourceCode(QOpenGLShader::Fragment, fragment)
        || !program->link()) {
        qWarning() << "program" << program->log();
        return {};
    }
    return program;
}

inline void setProgram(TrelStateSet &set, const QSharedPointer<QOpenGLShaderProgram> &program)
{
    set.setAttribute(QSharedPointer<TrelProgram>::create(program), 0);
}

template<class T>
inline void addUniform(TrelStateSet &set, const char *name, const T &value,
                       unsigned flags = TrelStateAttribute::ON)
{
    set.addUniform(QSharedPointer<Uniform>::create(QString::fromLatin1(name), value), flags);
}

inline QVector3D rgb(const QColor &c)
{
    return QVector3D(float(c.redF()), float(c.greenF()), float(c.blueF()));
}

// Light that passes a material's ambient colour through unchanged.
inline void addFlatLight(TrelStateSet &set)
{
    addUniform(set, "light.position", QVector3D(0, 0, 1000));
    addUniform(set, "light.ambient", QVector3D(1, 1, 1));
    addUniform(set, "light.diffuse", QVector3D(0, 0, 0));
    addUniform(set, "light.specular", QVector3D(0, 0, 0));
}

inline void addMaterial(TrelStateSet &set, const char *prefix, const QVector3D &colour,
                        unsigned flags = TrelStateAttribute::ON)
{
    // Each joined name is a temporary that lives to the end of its statement, which is enough
    // because addUniform copies it into a QString. The flags reach only ambient and diffuse; the
    // other three use the default ON.
    const QByteArray p(prefix);
    addUniform(set, QByteArray(p + ".ambient").constData(), colour, flags);
    addUniform(set, QByteArray(p + ".diffuse").constData(), colour, flags);
    addUniform(set, QByteArray(p + ".specular").constData(), QVector3D(0, 0, 0));
    addUniform(set, QByteArray(p + ".shininess").constData(), 16.0f);
    addUniform(set, QByteArray(p + ".transparent").constData(), 1.0f);
}

// The owner's frame protocol with an orthographic camera looking down -z over
// [-10, 10] x [-10, 10].
inline QImage renderFrame(TrelGLFixture &gl, TrelRenderSceneVistor &visitor, TrelNode &root,
                          const QMatrix4x4 &view = QMatrix4x4())
{
    QOpenGLFunctions *f = gl.context()->functions();
    f->glViewport(0, 0, gl.fbo()->width(), gl.fbo()->height());
    f->glClearColor(0, 0, 0, 1);
    f->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    QMatrix4x4 projection;
    // With near at -200 and far at 200, the default view still shows a model at z = 150.
    projection.ortho(-10, 10, -10, 10, -200, 200);
    visitor.reset();
    visitor.pushProjectionMatrix(projection);
    visitor.pushModelViewMatrix(view);
    visitor.pushViewMatrix(view);
    root.accept(visitor);
    visitor.popModelViewMatrix();
    visitor.popProjectionMatrix();
    visitor.ClearAllStateSet();
    f->glFinish();
    return gl.grab();
}

// Pixel of scene point (x, y) in a frame of renderFrame.
inline QColor pixelAt(const QImage &image, float x, float y)
{
    // In an image 80 pixels wide, x = 5 gives 15 / 20 * 80 = 60. The edge x = 10 gives 80, one
    // past the last column, and qBound pulls it back to 79. Rows count from the top, so y = 5
    // gives row 20 of 80.
    const int px = int((x + 10.0f) / 20.0f * float(image.width()));
    const int py = int((10.0f - y) / 20.0f * float(image.height()));
    return image.pixelColor(qBound(0, px, image.width() - 1), qBound(0, py, image.height() - 1));
}

inline bool sameColour(const QColor &a, const QColor &b, int tolerance = 1)
{
    // Alpha is not compared. The default tolerance absorbs a rounding step of one in an eight-bit
    // channel.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace SceneGL

// Both arguments are expanded twice, so a renderFrame call inside one may run again for the
// message. On failure QVERIFY2 returns from the calling function, which must therefore return
// void.
#define SCENEGL_COMPARE_COLOUR(actual, expected)                                                   \
    QVERIFY2(                                                                                      \
        SceneGL::sameColour(actual, expected),                                                     \
        qPrintable(QStringLiteral("%1 instead of %2").arg((actual).name(), (expected).name())))
