/*
 * Stores the points and normals of one line in shared lists and draws them from a vertex buffer
 * that is filled late. addVertex, updateVertex and clearVertexArray touch only the lists and clear
 * m_bufferCurrent; the next bindPoints sees that and uploads again, so edits need no GL context.
 * accept runs prepareGL before the visitor goes on, which gives the draw calls a resolved function
 * table and a program that has had its link attempt. Both draw paths then follow the same order:
 * bindPoints, glDrawArrays, releasePoints.
 */
#include "dental/TrelGumLineData.h"

#include "render/TrelRenderSceneVistor.h"
#include "scene/TrelColorSetting.h"
#include "scenegraph/TrelNodeVistor.h"
#include "scenegraph/TrelProgram.h"
#include "scenegraph/TrelRenderInfo.h"
#include "scenegraph/TrelStateAttributes.h"
#include "scenegraph/TrelStateSet.h"
#include "scenegraph/Uniform.h"

#include <QDebug>
#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>

#include <cmath>

namespace {

constexpr unsigned kOnOverride = TrelStateAttribute::ON | TrelStateAttribute::OVERRIDE;

// addVertex needs this test ahead of its distance test: a distance to a NaN point is NaN, which
// compares false with every limit, so such a point would pass as a new one.
bool finitePoint(const QVector3D &v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

// Scales 0..255 components to the 0..1 range of a shader colour, so 51 becomes 0.2. Alpha is fixed
// at 1, whatever the QColor holds.
QVector4D colorVector(const QColor &color)
{
    return QVector4D(float(color.red()) / 255.0f, float(color.green()) / 255.0f,
                     float(color.blue()) / 255.0f, 1.0f);
}

} // namespace

TrelGumLineData::TrelGumLineData()
    : m_program(QSharedPointer<QOpenGLShaderProgram>::create())
{
    initPointStateSet();
    initLineStateSet();
}

TrelGumLineData::~TrelGumLineData() = default;

void TrelGumLineData::initPointStateSet()
{
    // This set is separate from the node's own state set and takes effect only while draw has it
    // pushed, so the dot size and colour do not reach the strip drawn by draw_.
    m_pointStateSet = QSharedPointer<TrelStateSet>::create();
    auto pointSize = QSharedPointer<PointSize>::create(1.0f);
    pointSize->setSize(20.0f);
    m_pointStateSet->setAttribute(pointSize, kOnOverride);
    m_pointStateSet->addUniform(
        QSharedPointer<Uniform>::create(QStringLiteral("color"), QVector4D(30, 30, 30, 1)),
        kOnOverride);
    // Both state sets wrap the same m_program, so the single link in prepareGL serves both.
    m_pointStateSet->setAttribute(QSharedPointer<TrelProgram>::create(m_program), 0);
}

void TrelGumLineData::initLineStateSet()
{
    // These go on the node's own state set, which a traversal meets with the node itself, unlike
    // the point set that draw pushes by hand.
    const QSharedPointer<TrelStateSet> stateSet = getOrCreateStateSet();
    auto lineWidth = QSharedPointer<LineWidth>::create(1.0f);
    lineWidth->setWidth(2.0f);
    stateSet->setAttribute(lineWidth, kOnOverride);
    stateSet->addUniform(QSharedPointer<Uniform>::create(
                             QStringLiteral("color"),
                             colorVector(TrelColorSetting::GUMLINE_MODE_EDIT_SELECTED_COLOR)),
                         kOnOverride);
    stateSet->setAttribute(QSharedPointer<TrelProgram>::create(m_program), 0);
}

bool TrelGumLineData::addVertex(const QVector3D &point, const QVector3D &normal)
{
    if (!m_points || !finitePoint(point))
        return false;
    // Only the last point is compared, so a line may return to an earlier spot. With the last
    // point at x = 1, a point at x = 1.005 is dropped and one at x = 1.02 is kept.
    if (!m_points->isEmpty() && point.distanceToPoint(m_points->last()) < kDuplicateDistance)
        return false;
    m_points->append(point);
    // The normal is appended only after its point was accepted, which keeps equal indices in the
    // two lists belonging together.
    if (m_normals)
        m_normals->append(normal);
    m_bufferCurrent = false;
    return true;
}

// Replaces a vertex in place; an index outside a list leaves that list as it was. The repeat
// distance of addVertex is not applied, so a moved vertex may end up on its neighbour.
void TrelGumLineData::updateVertex(int index, const QVector3D &point, const QVector3D &normal)
{
    if (m_points && index >= 0 && index < m_points->size() && finitePoint(point)) {
        (*m_points)[index] = point;
        m_bufferCurrent = false;
    }
    if (m_normals && index >= 0 && index < m_normals->size())
        (*m_normals)[index] = normal;
}

int TrelGumLineData::getNearestVertex(const QVector3D &position, float tolerance,
                                      float &distance) const
{
    distance = 99999.0f;
    int nearest = -1;
    if (!m_points)
        return nearest;
    for (int i = 0; i < m_points->size(); ++i) {
        const QVector3D &p = m_points->at(i);
        const double dx = double(p.x()) - double(position.x());
        const double dy = double(p.y()) - double(position.y());
        const double dz = double(p.z()) - double(position.z());
        const float d = float(std::sqrt(dx * dx + dy * dy + dz * dz));
        // The limit shrinks with each hit. With tolerance 2 and distances 1.5, 0.8 and 0.8, index
        // 0 is taken, then index 1, and index 2 fails because 0.8 is not below 0.8.
        if (d < std::min(tolerance, distance)) {
            nearest = i;
            distance = d;
        }
    }
    return nearest;
}

int TrelGumLineData::getVertexCount() const
{
    return m_points ? int(m_points->size()) : 0;
}

void TrelGumLineData::clearVertexArray()
{
    if (!m_points)
        return;
    // Keeps the storage: the same line is refilled by the next pick sequence.
    m_points->resize(0);
    // The list is shared, so other holders of it see it empty too. The GL buffer keeps the old
    // points until the next upload, but bindPoints returns early for an empty list and they are
    // not drawn.
    m_bufferCurrent = false;
}

bool TrelGumLineData::isProgramLinked() const
{
    return m_program->isLinked();
}

void TrelGumLineData::accept(TrelNodeVistor &visitor)
{
    // The render traversal binds the line's program from the state set before it calls
    // draw, so the program must be linked by then.
    prepareGL();
    visitor.visit<TrelGumLineData, TrelDrawable>(*this);
}

// True means that the GL functions can be called, not that the program linked. draw checks
// isLinked itself, while draw_ works with its caller's program and needs only the functions.
bool TrelGumLineData::prepareGL()
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!context)
        return false;
    // Resolved functions belong to a context, so they are fetched again when another one is
    // current.
    if (context != m_functionsContext) {
        initializeOpenGLFunctions();
        m_functionsContext = context;
    }
    if (!m_linkTried) {
        // One attempt: a broken resource would otherwise recompile on every frame.
        m_linkTried = true;
        const bool built = m_program->addShaderFromSourceFile(
                               QOpenGLShader::Vertex, QStringLiteral(":/shader/vshader.glsl"))
                           && m_program->addShaderFromSourceFile(
                               QOpenGLShader::Fragment, QStringLiteral(":/shader/fshader.glsl"))
                           && m_program->link();
        if (!built)
            qWarning() << "Gum line program:" << m_program->log();
    }
    return true;
}

void TrelGumLineData::formDrawBuffer(TrelGumLineData *node)
{
    if (!node || !node->m_points)
        return;
    // Needs a current context. Each upload makes a new buffer of 12 bytes per point, so 5 points
    // take 60 bytes, and leaves it bound.
    node->m_buffer = QSharedPointer<QOpenGLBuffer>::create(QOpenGLBuffer::VertexBuffer);
    node->m_buffer->create();
    node->m_buffer->bind();
    node->m_buffer->allocate(node->m_points->constData(),
                             int(node->m_points->size() * qsizetype(sizeof(QVector3D))));
    node->m_bufferCurrent = true;
}

int TrelGumLineData::bindPoints(QOpenGLShaderProgram *program)
{
    // Empty and hidden lines leave here, before any GL work.
    if (!m_points || m_points->isEmpty() || !m_drawable || !program)
        return -1;
    if (!prepareGL())
        return -1;
    if (!m_bufferCurrent || !m_buffer)
        formDrawBuffer(this);
    const int location = program->attributeLocation("a_position");
    if (location < 0)
        return -1;
    // The buffer must be bound before setAttributeBuffer, because the attribute takes its data
    // from the buffer bound at that moment. The layout is three floats per point from offset 0
    // with a stride of 12 bytes, matching the packed QVector3D list.
    m_buffer->bind();
    program->enableAttributeArray(location);
    program->setAttributeBuffer(location, GL_FLOAT, 0, 3, 12);
    return location;
}

// The array stays enabled otherwise, and a later drawable without one would read ours.
void TrelGumLineData::releasePoints(QOpenGLShaderProgram *program, int location)
{
    program->disableAttributeArray(location);
    m_buffer->release();
}

void TrelGumLineData::draw(TrelRenderInfo &renderInfo)
{
    TrelRenderSceneVistor *visitor = renderInfo.getRenderVistor();
    if (!visitor || !m_program->isLinked())
        return;
    // Every early return comes before pushStateSet, so the push and pop on the visitor stay
    // paired.
    const int location = bindPoints(m_program.data());
    if (location < 0)
        return;
    visitor->pushStateSet(m_pointStateSet);
    visitor->applyState();
    // On the frame that linked the program the traversal set its matrices on a program
    // that could not take them yet.
    m_program->setUniformValue("modelView", visitor->getModelViewMatrix());
    m_program->setUniformValue("projection", visitor->getProjectionMatrix());
    glDrawArrays(GL_POINTS, 0, GLsizei(m_points->size()));
    visitor->popStateSet();
    releasePoints(m_program.data(), location);
}

void TrelGumLineData::draw_(TrelRenderInfo &renderInfo)
{
    QOpenGLShaderProgram *program = renderInfo.getProgram();
    const int location = bindPoints(program);
    if (location < 0)
        return;
    // A strip of n points has n - 1 segments, so a line with a single point shows its dot in draw
    // but leaves nothing here to pick.
    glDrawArrays(GL_LINE_STRIP, 0, GLsizei(m_points->size()));
    releasePoints(program, location);
}
