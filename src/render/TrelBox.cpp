/*
 * Turns two opposite corners into line vertices and draws them with the render info's program.
 * Corners take effect only through build(), which refills the shared list and marks it changed;
 * the next drawList() that gets past its checks uploads it. The unit cube reuses that path, but
 * writes quads into the list itself and draws them with another primitive.
 */
#include "render/TrelBox.h"

#include "scenegraph/TrelDrawableBuffers.h"
#include "scenegraph/TrelRenderInfo.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>

#include <limits>

namespace {

// The lower corner starts at the largest float and the upper at its negative, so an empty box is
// inverted, with min above max on each axis.
const float boxEmpty = std::numeric_limits<float>::max();

} // namespace

TrelBox::TrelBox()
    : m_minPoint(boxEmpty, boxEmpty, boxEmpty)
    , m_maxPoint(-boxEmpty, -boxEmpty, -boxEmpty)
    , m_vertexArray(QSharedPointer<QList<QVector3D>>::create())
{}

TrelBox::~TrelBox() = default;

QList<QVector3D> TrelBox::lineList(const QVector3D &p0, const QVector3D &p1)
{
    const float x0 = p0.x(), y0 = p0.y(), z0 = p0.z();
    const float x1 = p1.x(), y1 = p1.y(), z1 = p1.z();
    // Each row walks round its face, so neighbouring corners differ in one coordinate and no
    // segment becomes a diagonal.
    const QVector3D faces[6][4] = {
        {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}}, // y = y0
        {{x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}}, // z = z0
        {{x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}}, // x = x0
        {{x1, y1, z1}, {x1, y1, z0}, {x0, y1, z0}, {x0, y1, z1}}, // y = y1
        {{x1, y1, z1}, {x1, y0, z1}, {x1, y0, z0}, {x1, y1, z0}}, // x = x1
        {{x1, y1, z1}, {x0, y1, z1}, {x0, y0, z1}, {x1, y0, z1}}, // z = z1
    };
    QList<QVector3D> lines;
    lines.reserve(48);
    for (const auto &face : faces) {
        for (int k = 0; k < 4; ++k) {
            lines.append(face[k]);
            // The modulo closes the outline: k = 3 joins corner 3 to corner 0. Six faces of four
            // segments with two points each fill the 48 reserved places.
            lines.append(face[(k + 1) % 4]);
        }
    }
    return lines;
}

void TrelBox::build()
{
    *m_vertexArray = lineList(m_minPoint, m_maxPoint);
    m_verticesChanged = true;
}

void TrelBox::reset()
{
    m_minPoint = QVector3D(boxEmpty, boxEmpty, boxEmpty);
    m_maxPoint = QVector3D(-boxEmpty, -boxEmpty, -boxEmpty);
    // The changed flag can stay as it is: drawList() returns on an empty list before it reaches
    // the buffer, and build() sets the flag with the next lines.
    m_vertexArray->clear();
}

void TrelBox::drawList(TrelRenderInfo &renderInfo, unsigned primitive)
{
    QOpenGLShaderProgram *program = renderInfo.getProgram();
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (m_vertexArray->isEmpty() || !program || !context)
        return;
    if (m_verticesChanged) {
        if (!TrelDrawableBuffers::upload(m_vertexBuffer, m_vertexArray->constData(),
                                         int(m_vertexArray->size() * sizeof(QVector3D))))
            return;
        // Cleared only after a successful upload, so a failed one is tried again at the next draw.
        m_verticesChanged = false;
    }
    QList<int> enabled;
    TrelDrawableBuffers::bindAttribute(*program, "a_position", m_vertexBuffer, 3, enabled);
    context->functions()->glDrawArrays(GLenum(primitive), 0, GLsizei(m_vertexArray->size()));
    TrelDrawableBuffers::releaseAttributes(*program, enabled);
}

void TrelBox::draw(TrelRenderInfo &renderInfo)
{
    if (!m_visible)
        return;
    drawList(renderInfo, GL_LINES);
}

TrelUnitCube::TrelUnitCube()
{
    // The corners keep their empty values here, so build() or reset() on a cube would discard
    // these quads.
    const float h = 0.5f;
    *m_vertexArray = {
        {-h, h, -h}, {h, h, -h},  {h, h, h},    {-h, h, h},  // y = +0.5
        {h, -h, h},  {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, // y = -0.5
        {h, h, h},   {-h, h, h},  {-h, -h, h},  {h, -h, h},  // z = +0.5
        {h, h, -h},  {h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, // z = -0.5
        {-h, h, h},  {-h, h, -h}, {-h, -h, -h}, {-h, -h, h}, // x = -0.5
        {h, h, h},   {h, -h, h},  {h, -h, -h},  {h, h, -h},  // x = +0.5
    };
    m_verticesChanged = true;
}

TrelUnitCube::~TrelUnitCube() = default;

void TrelUnitCube::draw(TrelRenderInfo &renderInfo)
{
    drawList(renderInfo, GL_QUADS);
}
