/*
 * Collects the points of a mouse drag, or takes vertices already made, and draws them as one
 * outline from a vertex buffer. For a drag, setMouseStartPoint() and setMouseEndPoint() gather
 * pixels and their bounds, and build() turns them into eye space with the projection matrix and
 * window rectangle, so both must be set before it. build2() takes its vertices as they are. Both
 * only mark the buffer dirty; the upload waits for draw(), where a context is current.
 */
#include "view/TrelDragPolygon.h"

#include "scenegraph/TrelDrawableBuffers.h"
#include "scenegraph/TrelRenderInfo.h"
#include "view/TrelViewLog.h"

#include <QDebug>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>

#include <algorithm>
#include <cmath>

TrelDragPolygon::TrelDragPolygon(bool lensMode)
    : _vertexBuffer(QOpenGLBuffer::VertexBuffer)
    , _lensMode(lensMode ? 1 : 0)
{
    _vertexBuffer.setUsagePattern(QOpenGLBuffer::DynamicDraw);
}

TrelDragPolygon::~TrelDragPolygon()
{
    // Deleting the buffer needs a current context; without one it is handed to leaveAtExit()
    // instead.
    if (_vertexBuffer.isCreated() && QOpenGLContext::currentContext())
        _vertexBuffer.destroy();
    else
        TrelDrawableBuffers::leaveAtExit(_vertexBuffer);
}

void TrelDragPolygon::setVisible(bool visible)
{
    // An empty outline is never shown; hiding one always takes, so that an outline emptied
    // before it was hidden does not show again with its next points.
    if (visible && _mousePoints.isEmpty() && _vertices.isEmpty())
        return;
    _visible = visible;
}

void TrelDragPolygon::setMouseStartPoint(const QPoint &point)
{
    _startPoint = point;
    _endPoint = point;
    // The point joins those already there, so a fresh outline needs clearMouseMovePoint() first,
    // while the bounds restart at this point.
    _mousePoints.append(point);
    _minX = _maxX = point.x();
    _minY = _maxY = point.y();
}

void TrelDragPolygon::setMouseEndPoint(const QPoint &point)
{
    const QPoint d = point - _endPoint;
    // With whole pixels only a repeat of the last accepted point falls below 1: a step from (10,
    // 10) to (11, 10) measures 1.0 and is kept.
    if (std::hypot(double(d.x()), double(d.y())) < 1.0)
        return;
    _endPoint = point;
    _mousePoints.append(point);
    _minX = std::min(_minX, point.x());
    _maxX = std::max(_maxX, point.x());
    _minY = std::min(_minY, point.y());
    _maxY = std::max(_maxY, point.y());
}

void TrelDragPolygon::clearMouseMovePoint()
{
    _mousePoints.clear();
    _vertices.clear();
    _dirty = true;
}

void TrelDragPolygon::setWindowRect(const QRect &rect)
{
    _windowRect = rect;
    // QRect::right() is left + width - 1, so the 1 is added back: columns 0 to 799 give 800.
    _windowWidth = rect.right() - rect.left() + 1;
    _windowHeight = rect.bottom() - rect.top() + 1;
}

void TrelDragPolygon::build()
{
    _vertices.clear();
    const QMatrix4x4 identity;
    // Mouse points count rows from the top, window coordinates from the bottom: unprojected
    // as they stand the outline would show mirrored.
    for (const QPoint &p : std::as_const(_mousePoints))
        _vertices.append(QVector3D(float(p.x()), float(_windowHeight - p.y()), 0.0f)
                             .unproject(identity, _projectMatrix, _windowRect));
    _dirty = true;
}

void TrelDragPolygon::build2(QList<QVector3D> &points)
{
    _vertices = points;
    _dirty = true;
}

QImage TrelDragPolygon::getFboImage() const
{
    qCDebug(lcTrelView) << "TrelDragPolygon::getFboImage" << _fboImage.width()
                        << _fboImage.height();
    return _fboImage;
}

QRect TrelDragPolygon::getFboRect(int) const
{
    // With bounds from (50, 60) to (80, 90) and the margin of 10 the corners become (40, 50) and
    // (90, 100).
    const int m = int(_fboMargin);
    return QRect(QPoint(_minX - m, _minY - m), QPoint(_maxX + m, _maxY + m));
}

void TrelDragPolygon::draw(TrelRenderInfo &renderInfo)
{
    QOpenGLShaderProgram *program = renderInfo.getProgram();
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!_visible || !program || !context || _vertices.isEmpty())
        return;
    initializeOpenGLFunctions();
    if (_dirty) {
        // A failed upload leaves _dirty set, so the next draw tries again.
        if (!TrelDrawableBuffers::upload(_vertexBuffer, _vertices.constData(),
                                         int(_vertices.size() * qsizetype(sizeof(QVector3D)))))
            return;
        _dirty = false;
    }
    QList<int> enabled;
    TrelDrawableBuffers::bindAttribute(*program, "a_position", _vertexBuffer, 3, enabled);
    glLineWidth(2.0f);
    // The fan takes the first vertex as its hub; the strip does not join its last point to its
    // first.
    glDrawArrays(_lensMode == 1 ? GL_TRIANGLE_FAN : GL_LINE_STRIP, 0, GLsizei(_vertices.size()));
    TrelDrawableBuffers::releaseAttributes(*program, enabled);
}
