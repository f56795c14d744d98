#pragma once

#include <QVector3D>

// Receivers of a primitive set described as in OpenGL: a mode and either a run
// of consecutive elements or a list of indices. The triangle walkers implement them.
class PrimitiveFunctor
{
public:
    // Thrown by a walk that was cancelled; callers catch it by type.
    enum ProcessStatus { Canceled = 0 };

    virtual ~PrimitiveFunctor() = default;
    virtual void setVertexArray(unsigned count, const QVector3D *vertices) = 0;
    virtual void drawArrays(unsigned mode, int first, int count) = 0;
    virtual void drawElements(unsigned mode, int count, const unsigned *indices) = 0;
};

class PrimitiveIndexFunctor
{
public:
    enum ProcessStatus { Canceled = 0 };

    virtual ~PrimitiveIndexFunctor() = default;
    virtual void setVertexArray(unsigned count, const QVector3D *vertices) = 0;
    virtual void drawArrays(unsigned mode, int first, int count) = 0;
    virtual void drawElements(unsigned mode, int count, const unsigned *indices) = 0;
};
