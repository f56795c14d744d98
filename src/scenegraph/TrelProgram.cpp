#include "scenegraph/TrelProgram.h"

#include "scenegraph/TrelState.h"

#include <QOpenGLShaderProgram>

TrelProgram::TrelProgram() = default;

TrelProgram::TrelProgram(const QSharedPointer<QOpenGLShaderProgram> &program)
    : m_program(program)
{}

TrelProgram::~TrelProgram() = default;

void TrelProgram::apply(TrelState &state) const
{
    if (!m_program)
        return;
    // A program that fails to bind still becomes current; its owner reports link errors.
    m_program->bind();
    if (TrelShaderProgramTarget *traversal = state.getTraversal())
        traversal->setShaderProgram(m_program.data());
}
