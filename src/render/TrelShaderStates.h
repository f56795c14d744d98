#pragma once

#include "scenegraph/TrelProgram.h"
#include "scenegraph/TrelStateAttributes.h"
#include "scenegraph/TrelStateSet.h"
#include "scenegraph/Uniform.h"

#include <QDebug>
#include <QOpenGLShaderProgram>
#include <QSharedPointer>

// The few steps every view takes to give a state set its program and uniforms. A program
// that does not build is logged under its owner's name and comes back null, so the view
// draws without it instead of failing.
namespace TrelShaderStates {

inline QSharedPointer<QOpenGLShaderProgram> makeProgram(const char *owner, const char *vertex,
                                                        const char *fragment)
{
    auto program = QSharedPointer<QOpenGLShaderProgram>::create();
    if (!program->addShaderFromSourceFile(QOpenGLShader::Vertex, QString::fromLatin1(vertex))
        || !program->addShaderFromSourceFile(QOpenGLShader::Fragment, QString::fromLatin1(fragment))
        || !program->link()) {
        qWarning().noquote() << QString::fromLatin1(owner) + QLatin1String(": program") << vertex
                             << fragment << "failed:" << program->log();
        return {};
    }
    return program;
}

template<class T>
void addUniform(TrelStateSet &set, const char *name, const T &value,
                unsigned flags = TrelStateAttribute::ON)
{
    set.addUniform(QSharedPointer<Uniform>::create(QString::fromLatin1(name), value), flags);
}

inline void setProgram(TrelStateSet &set, const QSharedPointer<QOpenGLShaderProgram> &program)
{
    set.setAttribute(QSharedPointer<TrelProgram>::create(program), 0);
}

} // namespace TrelShaderStates
