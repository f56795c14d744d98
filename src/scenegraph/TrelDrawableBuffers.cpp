/*
 * Fills vertex buffers and connects them to a program's float attributes around a draw. Uploading
 * comes first, since binding skips a buffer that was never created. Binding collects the locations
 * it enabled, and that list is what the release after the draw switches off.
 */
#include "scenegraph/TrelDrawableBuffers.h"

#include <QCoreApplication>
#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>

namespace TrelDrawableBuffers {

bool upload(QOpenGLBuffer &buffer, const void *data, int bytes)
{
    if (!QOpenGLContext::currentContext())
        return false;
    if (!buffer.isCreated() && !buffer.create())
        return false;
    if (!buffer.bind())
        return false;
    buffer.allocate(data, bytes);
    buffer.release();
    return true;
}

void bindAttribute(QOpenGLShaderProgram &program, const char *name, QOpenGLBuffer &buffer,
                   int tupleSize, QList<int> &enabled)
{
    const int location = program.attributeLocation(name);
    // A location of -1 means the linked program has no such active attribute, so one drawable can
    // serve programs that read different inputs.
    if (location == -1 || !buffer.isCreated() || !buffer.bind())
        return;
    program.enableAttributeArray(location);
    program.setAttributeBuffer(location, GL_FLOAT, 0, tupleSize, tupleSize * int(sizeof(float)));
    // The attribute has already recorded which buffer it reads, so unbinding here does not detach
    // it.
    buffer.release();
    enabled.append(location);
}

void holdAttribute(QOpenGLShaderProgram &program, const char *name)
{
    const int location = program.attributeLocation(name);
    if (location == -1)
        return;
    // The constant value is read only while the array is disabled.
    program.disableAttributeArray(location);
    program.setAttributeValue(location, 0.0f, 0.0f, 0.0f, 1.0f);
}

void releaseAttributes(QOpenGLShaderProgram &program, const QList<int> &enabled)
{
    for (int location : enabled)
        program.disableAttributeArray(location);
}

void leaveAtExit(QOpenGLBuffer &buffer)
{
    if (QCoreApplication::instance() || !buffer.isCreated())
        return;
    // A second handle keeps the shared buffer alive, so the member's destructor frees nothing.
    new QOpenGLBuffer(buffer);
}

} // namespace TrelDrawableBuffers
