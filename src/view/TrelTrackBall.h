#pragma once

#include "render/TrelCylinderAxis.h"
#include "render/TrelPickDrawable.h"
#include "render/TrelViewUpdaterDelegates.h"
#include "scenegraph/TrelDrawable.h"

#include <QColor>
#include <QList>
#include <QOpenGLBuffer>
#include <QSharedPointer>
#include <QVector3D>

class TrelStateSet;

// The rotation gizmo around the selection: a see-through sphere with a grey silhouette and
// one ring per world axis with grey outlines. While a ring is grabbed only that ring and a
// dashed line along its axis show. All parts live in one vertex buffer.
class TrelTrackBall : public TrelDrawable,
                      public TrelSelectionIndicatorDelegate,
                      public TrelPickDrawable
{
public:
    // State sets, in the order they are made.
    enum Part {
        X_RING,
        Y_RING,
        Z_RING,
        AXIS_LINE,
        SPHERE,
        SPHERE_OUTLINE,
        RING_OUTLINE,
        PART_COUNT
    };

    TrelTrackBall();
    ~TrelTrackBall() override;

    void accept(TrelNodeVistor &visitor) override;
    void draw(TrelRenderInfo &renderInfo) override;
    void drawForPicked(QOpenGLShaderProgram &program) override;

    TrelTrackBall &setNumSegments(unsigned segments);
    TrelTrackBall &setRadius(float radius);
    void build();

    void setAxisHovered(TrelCylinderAxis axis);
    void setAxisPressed(TrelCylinderAxis axis) { m_pressedAxis = axis; }
    TrelCylinderAxis getAxisPressed() const { return m_pressedAxis; }
    void setXAxisColor(const QColor &color) { m_xAxisColor = color; }
    void setYAxisColor(const QColor &color) { m_yAxisColor = color; }
    void setZAxisColor(const QColor &color) { m_zAxisColor = color; }
    void setHasSelectedInstance(bool hasSelected) override { m_hasSelectedInstance = hasSelected; }
    void setGlobalVisible(bool visible) { m_globalVisible = visible; }
    void setVisible(bool visible) { m_visible = visible; }
    bool isVisible() const { return m_visible; }
    bool isShown() const { return m_globalVisible && m_visible && m_hasSelectedInstance; }

    const QList<QVector3D> &getVertices() const { return m_vertices; }
    QSharedPointer<TrelStateSet> getPartStateSet(Part part) const { return m_stateSets[part]; }
    float getRadius() const { return m_radius; }
    // First vertex and count of a part in the buffer (AXIS_LINE takes the ring's axis).
    struct Range
    {
        int first = 0;
        int count = 0;
    };
    Range sphereRange() const { return {0, m_starts[0]}; }
    Range ringRange(TrelCylinderAxis axis) const;
    Range axisLineRange(TrelCylinderAxis axis) const;

private:
    bool upload();

    unsigned m_numSegments = 100;
    float m_radius = 30.0f;
    QColor m_xAxisColor, m_yAxisColor, m_zAxisColor;
    QList<QVector3D> m_vertices;
    QOpenGLBuffer m_vertexBuffer;
    // Sphere end, z ring, y ring, x ring, z line, y line, x line.
    int m_starts[7] = {0, 0, 0, 0, 0, 0, 0};
    QSharedPointer<TrelStateSet> m_stateSets[PART_COUNT];
    bool m_geometryDirty = true;
    bool m_globalVisible = true;
    bool m_visible = false;
    bool m_hasSelectedInstance = false;
    TrelCylinderAxis m_pressedAxis = TrelCylinderAxes::NONE_AXIS;
};
