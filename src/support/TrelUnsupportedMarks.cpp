#include "support/TrelUnsupportedMarks.h"

#include "scene/TrelModelInstance.h"
#include "scenegraph/TrelDrawableBuffers.h"
#include "scenegraph/TrelRenderInfo.h"
#include "scenegraph/TrelStateAttribute.h"
#include "scenegraph/TrelStateSet.h"
#include "scenegraph/Uniform.h"

#include <QMatrix4x4>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>

#include <utility>

namespace {

QMatrix4x4 localToWorld(const TrelModelInstance &instance)
{
    QMatrix4x4 matrix;
    instance.computeLocalToWorldMatrix(matrix);
    return matrix;
}

// An octahedron around each point: eight triangles, seen from any side.
void appendMarker(QList<QVector3D> &out, const QVector3D &c)
{
    const float r = TrelUnsupportedMarks::markerRadius;
    const QVector3D x(r, 0, 0), y(0, r, 0), z(0, 0, r);
    const QVector3D ring[4] = {c + x, c + y, c - x, c - y};
    for (int k = 0; k < 4; ++k) {
        const QVector3D &a = ring[k], &b = ring[(k + 1) % 4];
        out << a << b << c + z << b << a << c - z;
    }
}

} // namespace

TrelUnsupportedMarks::TrelUnsupportedMarks(HasSupports hasSupports)
    : m_hasSupports(std::move(hasSupports))
{
    TrelStateSet &state = *getOrCreateStateSet();
    state.addUniform(
        QSharedPointer<Uniform>::create(QStringLiteral("color"), QVector4D(0.95f, 0.1f, 0.1f, 1)));
    // Many such points lie on faces the model hides (an inner shell, a face turned inside
    // out), so the marks are drawn over it.
    state.setMode(GL_DEPTH_TEST, TrelStateAttribute::OFF);
}

TrelUnsupportedMarks::~TrelUnsupportedMarks()
{
    TrelDrawableBuffers::leaveAtExit(m_buffer);
}

void TrelUnsupportedMarks::setPoints(const QSharedPointer<TrelModelInstance> &instance,
                                     const QList<QVector3D> &worldPoints)
{
    if (!instance)
        return;
    for (int i = m_marks.size() - 1; i >= 0; --i)
        if (m_marks[i].instance.toStrongRef() == instance || !m_marks[i].instance)
            m_marks.removeAt(i);
    if (worldPoints.isEmpty())
        return;
    bool invertible = false;
    const QMatrix4x4 toLocal = localToWorld(*instance).inverted(&invertible);
    if (!invertible)
        return;
    ModelMarks marks{instance, {}};
    marks.localPoints.reserve(worldPoints.size());
    for (const QVector3D &p : worldPoints)
        marks.localPoints.append(toLocal.map(p));
    m_marks.append(std::move(marks));
}

void TrelUnsupportedMarks::clear()
{
    m_marks.clear();
}

QList<QVector3D> TrelUnsupportedMarks::shownPoints() const
{
    QList<QVector3D> shown;
    for (const ModelMarks &marks : m_marks) {
        const QSharedPointer<TrelModelInstance> instance = marks.instance.toStrongRef();
        if (!instance || (m_hasSupports && !m_hasSupports(instance.data())))
            continue;
        const QMatrix4x4 toWorld = localToWorld(*instance);
        for (const QVector3D &p : marks.localPoints)
            shown.append(toWorld.map(p));
    }
    return shown;
}

void TrelUnsupportedMarks::draw(TrelRenderInfo &renderInfo)
{
    QOpenGLShaderProgram *program = renderInfo.getProgram();
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (m_marks.isEmpty() || !program || !context)
        return;
    // Recomputed each frame: a few hundred points at most, and models move between frames.
    QList<QVector3D> vertices;
    for (const QVector3D &p : shownPoints())
        appendMarker(vertices, p);
    if (vertices.isEmpty())
        return;
    if (vertices != m_uploaded) {
        if (!TrelDrawableBuffers::upload(m_buffer, vertices.constData(),
                                         int(vertices.size() * sizeof(QVector3D))))
            return;
        m_uploaded = std::move(vertices);
    }
    QList<int> enabled;
    TrelDrawableBuffers::bindAttribute(*program, "a_position", m_buffer, 3, enabled);
    context->functions()->glDrawArrays(GL_TRIANGLES, 0, GLsizei(m_uploaded.size()));
    TrelDrawableBuffers::releaseAttributes(*program, enabled);
}
