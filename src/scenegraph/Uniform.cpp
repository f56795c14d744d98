/*
 * Holds a shader value in a QVariant and, in accept(), picks the setUniformValue overload by the
 * type the value was last stored with.
 */
#include "scenegraph/Uniform.h"

#include <QOpenGLShaderProgram>

// The public constructors reach this one by wrapping their value in a QVariant. The Latin-1 name
// is made once here, so accept() converts no string.
Uniform::Uniform(const QString &name, const QVariant &value)
    : m_name(name)
    , m_latin1Name(name.toLatin1())
    , m_value(value)
{}

Uniform::Uniform(const QString &name, float value)
    : Uniform(name, QVariant(value))
{}
Uniform::Uniform(const QString &name, double value)
    : Uniform(name, QVariant(value))
{}
Uniform::Uniform(const QString &name, int value)
    : Uniform(name, QVariant(value))
{}
Uniform::Uniform(const QString &name, bool value)
    : Uniform(name, QVariant(value))
{}
Uniform::Uniform(const QString &name, const QVector2D &value)
    : Uniform(name, QVariant(value))
{}
Uniform::Uniform(const QString &name, const QVector3D &value)
    : Uniform(name, QVariant(value))
{}
Uniform::Uniform(const QString &name, const QVector4D &value)
    : Uniform(name, QVariant(value))
{}
Uniform::Uniform(const QString &name, const QMatrix4x4 &value)
    : Uniform(name, QVariant(value))
{}

void Uniform::accept(QOpenGLShaderProgram &program) const
{
    const char *name = m_latin1Name.constData();
    // The stored type decides, not the shader's declaration: set(1) on a float uniform sends an
    // int, which OpenGL refuses, so callers write 1.0f.
    switch (m_value.typeId()) {
    case QMetaType::Bool:
        program.setUniformValue(name, GLint(m_value.toBool() ? 1 : 0));
        break;
    case QMetaType::Int:
        program.setUniformValue(name, GLint(m_value.toInt()));
        break;
    case QMetaType::Float:
    case QMetaType::Double:
        program.setUniformValue(name, GLfloat(m_value.toFloat()));
        break;
    case QMetaType::QMatrix4x4:
        program.setUniformValue(name, m_value.value<QMatrix4x4>());
        break;
    case QMetaType::QVector2D:
        program.setUniformValue(name, m_value.value<QVector2D>());
        break;
    case QMetaType::QVector3D:
        program.setUniformValue(name, m_value.value<QVector3D>());
        break;
    case QMetaType::QVector4D:
        program.setUniformValue(name, m_value.value<QVector4D>());
        break;
    // The eight types that can be stored all have a case above; a new set() type without one would
    // end here and send nothing.
    default:
        break;
    }
}
