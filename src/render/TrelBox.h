#pragma once

#include "render/TrelViewUpdaterDelegates.h"
#include "scenegraph/TrelDrawable.h"

#include <QList>
#include <QOpenGLBuffer>
#include <QSharedPointer>
#include <QVector3D>

// The wire box around the selected models, drawn as a line list: each face's outline as
// four segments, so every edge appears twice (48 vertices).
class TrelBox : public TrelDrawable, public TrelWireBoxDelegate
{
public:
    TrelBox();
    ~TrelBox() override;

    void setVisible(bool visible) { m_visible = visible; }
    bool isVisible() const { return m_visible; }
    // Store a corner only; build() uses whatever both hold then.
    void setMinPoint(const QVector3D &point) override { m_minPoint = point; }
    void setMaxPoint(const QVector3D &point) override { m_maxPoint = point; }
    QVector3D getMinPoint() const { return m_minPoint; }
    QVector3D getMaxPoint() const { return m_maxPoint; }
    void build() override;
    // Corners back to their empty values and no lines; an empty list draws nothing.
    void reset() override;

    const QList<QVector3D> &getVertexArray() const { return *m_vertexArray; }
    bool getVerticesChanged() const { return m_verticesChanged; }

    // The 48 line-list vertices of the box with corners p0 and p1.
    static QList<QVector3D> lineList(const QVector3D &p0, const QVector3D &p1);

    void draw(TrelRenderInfo &renderInfo) override;

protected:
    // Uploads when changed and draws the list with the given primitive.
    void drawList(TrelRenderInfo &renderInfo, unsigned primitive);

    QVector3D m_minPoint;
    QVector3D m_maxPoint;
    QSharedPointer<QList<QVector3D>> m_vertexArray;
    QOpenGLBuffer m_vertexBuffer;
    bool m_verticesChanged = true;
    bool m_visible = false;
};

// A solid cube [-0.5, 0.5]^3 as six quads; drawn whatever the visible switch says.
class TrelUnitCube : public TrelBox
{
public:
    TrelUnitCube();
    ~TrelUnitCube() override;

    void draw(TrelRenderInfo &renderInfo) override;
};
