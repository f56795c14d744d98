#pragma once

#include "render/TrelPickDrawable.h"
#include "render/TrelViewUpdaterDelegates.h"
#include "scenegraph/TrelDrawable.h"

#include <QImage>
#include <QList>
#include <QMatrix4x4>
#include <QOpenGLBuffer>
#include <QOpenGLFunctions>
#include <QPoint>
#include <QSharedPointer>
#include <QVector2D>
#include <QVector3D>

class TrelStateSet;

// A square picture that faces the screen at a pivot point and keeps its size on screen
// (the move and scale handles beside the selection). It is drawn over everything with the
// picture's transparency, can show a second picture while hovered, be dragged in its
// screen plane and be drawn by colour for picking.
//
// In a render pass the quad is turned towards the viewer from the pass's current
// model-view matrix before it is drawn; the turn depends only on that matrix, so a pass
// that already turned it and set "modelView" gets the same matrix again.
class TrelBillBoard : public TrelDrawable,
                      public TrelHandleIndicatorDelegate,
                      public TrelPickDrawable,
                      protected QOpenGLFunctions
{
public:
    TrelBillBoard();
    ~TrelBillBoard() override;

    void accept(TrelNodeVistor &visitor) override;
    void draw(TrelRenderInfo &renderInfo) override;
    // The id colour is the caller's; no state set, no texture.
    void drawForPicked(QOpenGLShaderProgram &program) override;

    void setImage(const QImage &image) { m_image = image; }
    void setHoveredImage(const QImage &image) { m_hoveredImage = image; }
    // Corners (-r, r, 0), (-r, -r, 0), (r, r, 0), (r, -r, 0), uploaded on the next draw.
    void setRadius(float radius);
    // The normal picture's texture again.
    void setDefaultState() { initQuadStateSet(); }
    void setHovered(bool hovered);
    bool isHovered() const { return m_hovered; }

    void setGloabalVisible(bool visible) { m_gloabalVisible = visible; }
    void setVisible(bool visible) { m_visible = visible; }
    bool isVisible() const { return m_visible; }
    void setHasSelectedInstance(bool hasSelected) override { m_hasSelectedInstance = hasSelected; }
    void setFrustumFactor(float factor) { m_frustumFactor = factor; }
    void setLocalPosition(const QVector3D &position) { m_localPosition = position; }
    void setPivotPoint(const QVector3D &pivot) override { m_pivotPoint = pivot; }
    void setMVPWMatrix(const QMatrix4x4 &matrix) { m_mvpwMatrix = matrix; }

    // MV becomes MV * R * T: R undoes MV's rotation about the pivot, T moves by the drag
    // offset and scales the quad and its local position by the frustum factor in x and y.
    // The eye position is not needed.
    void computeMatrix(QMatrix4x4 &modelView, const QVector3D &eye);

    // Dragging in the quad's plane (z = 0 of the frame mvpw * billboard matrix).
    void beginMoving(const QPoint &point);
    void onMoving(const QPoint &point);
    void endMoving();

    const QList<QVector3D> &getVertices() const { return m_vertices; }
    QSharedPointer<TrelStateSet> getQuadStateSet() const { return m_quadStateSet; }
    QMatrix4x4 getBillboardMatrix() const { return m_billboardMatrix; }
    QVector3D getMoveOffset() const { return m_moveOffset; }
    QVector3D getMoveStartPoint() const { return m_moveStartPoint; }
    bool getVerticesChanged() const { return m_verticesChanged; }

private:
    void initQuadStateSet();
    void putTexture(const QImage &image);
    bool shown() const { return m_gloabalVisible && m_visible && m_hasSelectedInstance; }
    bool uploadIfChanged();
    bool projectOnPlane(const QPoint &point, QVector3D &hit) const;

    QList<QVector3D> m_vertices;
    QList<QVector2D> m_texCoordArray;
    QOpenGLBuffer m_vertexBuffer;
    QOpenGLBuffer m_texCoordBuffer;
    QSharedPointer<TrelStateSet> m_quadStateSet;
    QVector3D m_pivotPoint;
    QVector3D m_localPosition;
    QVector3D m_moveStartPoint;
    QVector3D m_moveOffset;
    QMatrix4x4 m_billboardMatrix;
    QMatrix4x4 m_mvpwMatrix;
    QImage m_image;
    QImage m_hoveredImage;
    bool m_verticesChanged = true;
    bool m_hovered = false;
    bool m_gloabalVisible = true;
    bool m_visible = false;
    bool m_hasSelectedInstance = false;
    float m_frustumFactor = 1.0f;
};
