#pragma once

#include <QList>

class QOpenGLBuffer;
class QOpenGLShaderProgram;

// Upload and attribute binding shared by the small drawables that keep their geometry in
// CPU-side lists with one vertex buffer per list. Everything here needs a current context.
namespace TrelDrawableBuffers {

// Creates the buffer if needed and replaces its contents; false without a current context
// or when the buffer cannot be made.
bool upload(QOpenGLBuffer &buffer, const void *data, int bytes);

// Points the named float attribute at the buffer when the program has that attribute and
// the buffer exists; the enabled location is appended to enabled.
void bindAttribute(QOpenGLShaderProgram &program, const char *name, QOpenGLBuffer &buffer,
                   int tupleSize, QList<int> &enabled);

// For a named attribute the drawable has no buffer for: disables its array and gives it the
// constant (0, 0, 0, 1), so that an array another drawable left enabled is not read.
void holdAttribute(QOpenGLShaderProgram &program, const char *name);

// Arrays left enabled would be read by the next drawable that does not set them.
void releaseAttributes(QOpenGLShaderProgram &program, const QList<int> &enabled);

// For a destructor: once the application object is gone (a mesh held by a process-wide
// manager dies at exit), freeing a buffer asks for a current context that Qt can no longer
// look up, and crashes. The buffer is then left to the driver, which drops it with the
// process.
void leaveAtExit(QOpenGLBuffer &buffer);

} // namespace TrelDrawableBuffers
