#pragma once

#include "scenegraph/TrelStateAttribute.h"

#include <QSharedPointer>

class QOpenGLShaderProgram;

// Carries a shader program built by its owner; applying it binds the program and makes
// it the traversal's current one. Without a program it applies nothing.
class TrelProgram : public TrelStateAttribute
{
public:
    TrelProgram();
    explicit TrelProgram(const QSharedPointer<QOpenGLShaderProgram> &program);
    ~TrelProgram() override;

    void setShaderProgram(const QSharedPointer<QOpenGLShaderProgram> &program)
    {
        m_program = program;
    }
    QSharedPointer<QOpenGLShaderProgram> getShaderProgram() const { return m_program; }

    TrelStateAttribute *cloneType() const override { return new TrelProgram; }
    Type getType() const override { return PROGRAM; }
    void apply(TrelState &state) const override;

private:
    QSharedPointer<QOpenGLShaderProgram> m_program;
};
