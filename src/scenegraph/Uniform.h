#pragma once

#include <QByteArray>
#include <QMatrix4x4>
#include <QString>
#include <QVariant>
#include <QVector2D>
#include <QVector3D>
#include <QVector4D>

class QOpenGLShaderProgram;

// A named shader value of one of eight types, sent to the current program on every apply
// (no cached location, no changed flag). The name is fixed at construction.
class Uniform
{
public:
    Uniform(const QString &name, float value);
    Uniform(const QString &name, double value);
    Uniform(const QString &name, int value);
    Uniform(const QString &name, bool value);
    Uniform(const QString &name, const QVector2D &value);
    Uniform(const QString &name, const QVector3D &value);
    Uniform(const QString &name, const QVector4D &value);
    Uniform(const QString &name, const QMatrix4x4 &value);

    void set(float value) { m_value = QVariant(value); }
    void set(double value) { m_value = QVariant(value); }
    void set(int value) { m_value = QVariant(value); }
    void set(bool value) { m_value = QVariant(value); }
    void set(const QVector2D &value) { m_value = QVariant(value); }
    void set(const QVector3D &value) { m_value = QVariant(value); }
    void set(const QVector4D &value) { m_value = QVariant(value); }
    void set(const QMatrix4x4 &value) { m_value = QVariant(value); }

    const QString &getName() const { return m_name; }
    const QVariant &getValue() const { return m_value; }

    // Sends the value under the Latin-1 name; bool goes as int 0/1 and double as float.
    void accept(QOpenGLShaderProgram &program) const;

private:
    Uniform(const QString &name, const QVariant &value);

    QString m_name;
    QByteArray m_latin1Name;
    QVariant m_value;
};
