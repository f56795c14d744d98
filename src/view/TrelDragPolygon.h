#pragma once

#include "scenegraph/TrelDrawable.h"

#include <QImage>
#include <QList>
#include <QMatrix4x4>
#include <QOpenGLBuffer>
#include <QOpenGLFunctions>
#include <QPoint>
#include <QRect>
#include <QVector3D>

// An outline over the scene: the face tools' lasso (mouse points in widget pixels,
// unprojected at window depth 0 into eye space, drawn as an open line strip) and the
// brush circle (points given in scene coordinates, drawn as a filled fan). Colour and
// blending come from its state set.
class TrelDragPolygon : public TrelDrawable, protected QOpenGLFunctions
{
public:
    explicit TrelDragPolygon(bool lensMode = true);
    ~TrelDragPolygon() override;

    void draw(TrelRenderInfo &renderInfo) override;

    // Only an outline with a point or a vertex can be shown.
    void setVisible(bool visible);
    bool getVisible() const { return _visible; }
    void setMouseStartPoint(const QPoint &point);
    // Points less than one pixel from the last accepted one are dropped.
    void setMouseEndPoint(const QPoint &point);
    void clearMouseMovePoint();
    void setProjectMatrix(const QMatrix4x4 &matrix) { _projectMatrix = matrix; }
    void setWindowRect(const QRect &rect);
    // The outline from the mouse points.
    void build();
    // The outline as given.
    void build2(QList<QVector3D> &points);

    const QList<QVector3D> &vertices() const { return _vertices; }
    const QList<QPoint> &mousePoints() const { return _mousePoints; }
    QRect mouseBounds() const { return QRect(QPoint(_minX, _minY), QPoint(_maxX, _maxY)); }
    int lensMode() const { return _lensMode; }
    QImage getFboImage() const;
    QRect getFboRect(int margin) const;
    void drawFboImg() {}

private:
    QList<QVector3D> _vertices;
    QPoint _startPoint, _endPoint;
    QList<QPoint> _mousePoints;
    QMatrix4x4 _projectMatrix;
    QRect _windowRect;
    QOpenGLBuffer _vertexBuffer;
    bool _dirty = true;
    bool _visible = false;
    float _fboMargin = 10.0f;
    QMatrix4x4 _fboProjection, _fboView, _fboModel;
    int _windowWidth = 0, _windowHeight = 0;
    QImage _fboImage;
    int _minX = 0, _maxX = 0, _minY = 0, _maxY = 0;
    int _lensMode = 1;
};
