/*
 * Draws red markers at the unsupported points of each model, on top of everything already drawn.
 * setPoints stores the points in the model's own coordinates, so the marks follow it when it is
 * moved. markerVertices turns them into world triangles and keeps the result until the points or
 * the placement of a model change, and draw uploads that list when it is new. Two flags link these
 * steps: m_changed asks for a rebuild, and a rebuild clears m_uploaded.
 */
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

#include <algorithm>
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
        // The lower triangle takes a and b in reverse, so that both halves face outwards. Each
        // marker adds 24 vertices.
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
    m_changed = true;
    // Backwards, so that removing an entry does not shift those still to be looked at. Entries
    // whose model is gone are cleared out along with the old points of this one.
    for (int i = m_marks.size() - 1; i >= 0; --i)
        if (m_marks[i].instance.toStrongRef() == instance || !m_marks[i].instance)
            m_marks.removeAt(i);
    // An empty list is the way to take away one model's marks; the old ones are already gone here.
    if (worldPoints.isEmpty())
        return;
    bool invertible = false;
    const QMatrix4x4 toLocal = localToWorld(*instance).inverted(&invertible);
    // A matrix without an inverse, such as a scale of zero along one axis, cannot bring the points
    // into the model's coordinates, so the model is left without marks.
    if (!invertible)
        return;
    ModelMarks marks{instance, {}};
    const qsizetype kept = std::min<qsizetype>(worldPoints.size(), maxPoints);
    marks.localPoints.reserve(kept);
    for (qsizetype k = 0; k < kept; ++k)
        marks.localPoints.append(toLocal.map(worldPoints[k * worldPoints.size() / kept]));
    m_marks.append(std::move(marks));
}

void TrelUnsupportedMarks::clear()
{
    m_marks.clear();
    m_changed = true;
}

// Returns one entry for each entry of m_marks in the same order, which markerVertices relies on
// for its indexing. An empty entry hides the marks, either because the model is gone or because it
// has supports; with no callback set, supports hide nothing.
QList<TrelUnsupportedMarks::Placement> TrelUnsupportedMarks::placements() const
{
    QList<Placement> placed;
    placed.reserve(m_marks.size());
    for (const ModelMarks &marks : m_marks) {
        const QSharedPointer<TrelModelInstance> instance = marks.instance.toStrongRef();
        if (!instance || (m_hasSupports && !m_hasSupports(instance.data())))
            placed.append(std::nullopt);
        else
            placed.append(localToWorld(*instance));
    }
    return placed;
}

const QList<QVector3D> &TrelUnsupportedMarks::markerVertices()
{
    QList<Placement> placed = placements();
    // Comparing placements catches a moved or deleted model and supports that came or went, none
    // of which sets m_changed.
    if (!m_changed && placed == m_builtFor)
        return m_vertices;
    m_changed = false;
    m_uploaded = false;
    m_vertices.clear();
    // Counts over all models together, so the limit bounds the whole vertex list and not the share
    // of one model.
    int count = 0;
    for (qsizetype m = 0; m < m_marks.size(); ++m) {
        if (!placed[m])
            continue;
        for (const QVector3D &p : m_marks[m].localPoints) {
            if (count++ >= maxPoints)
                break;
            appendMarker(m_vertices, placed[m]->map(p));
        }
    }
    m_builtFor = std::move(placed);
    return m_vertices;
}

// Worked out afresh from the current matrices, leaving the cached vertices and the flags alone.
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
    // OpenGL calls need a current context, and the attribute needs a program to be bound to.
    if (m_marks.isEmpty() || !program || !context)
        return;
    // Built and uploaded when something changed, not for every frame.
    const QList<QVector3D> &vertices = markerVertices();
    if (vertices.isEmpty())
        return;
    if (!m_uploaded) {
        // A failed upload leaves m_uploaded false, so the next frame tries again.
        if (!TrelDrawableBuffers::upload(m_buffer, vertices.constData(),
                                         int(vertices.size() * sizeof(QVector3D))))
            return;
        m_uploaded = true;
    }
    QList<int> enabled;
    TrelDrawableBuffers::bindAttribute(*program, "a_position", m_buffer, 3, enabled);
    context->functions()->glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices.size()));
    // Attributes left enabled would still point at this buffer when the next object is drawn.
    TrelDrawableBuffers::releaseAttributes(*program, enabled);
}
