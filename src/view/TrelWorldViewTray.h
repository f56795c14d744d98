#pragma once

#include "render/TrelViewUpdaterDelegates.h"
#include "scenegraph/TrelBoundingBoxf.h"
#include "scenegraph/TrelDrawable.h"

#include <QList>
#include <QOpenGLBuffer>
#include <QOpenGLFunctions>
#include <QSharedPointer>
#include <QVector3D>

class TrelStateSet;

// The build plate and volume of the view: plate, grid, margin frame and cross, the volume's
// edges, the optional small-platform outline and a translucent wall on every side the
// models cross. All parts share one vertex buffer, uploaded only after build().
class TrelWorldViewTray : public TrelDrawable,
                          public TrelTrayCollisionDelegate,
                          protected QOpenGLFunctions
{
public:
    enum Side { MinusX, PlusX, MinusY, PlusY, Top, SideCount };
    // Vertex ranges of the list, in list order.
    enum Section {
        CubeLines,
        GridLines,
        ThickLines,
        LittleTrayLines,
        BottomPlane,
        PlusXWall,
        MinusXWall,
        PlusYWall,
        MinusYWall,
        TopWall,
        SectionEnd
    };

    TrelWorldViewTray();
    ~TrelWorldViewTray() override;

    TrelWorldViewTray &setBuildArea(const QVector3D &area)
    {
        m_buildArea = area;
        return *this;
    }
    TrelWorldViewTray &setMarginX(float margin)
    {
        m_marginX = margin;
        return *this;
    }
    TrelWorldViewTray &setMarginY(float margin)
    {
        m_marginY = margin;
        return *this;
    }
    TrelWorldViewTray &setTrayInterval(float interval)
    {
        m_interval = interval;
        return *this;
    }

    bool canBuild() const;
    void build();
    void checkCollisionWithModels(const TrelBoundingBoxf &box) override;
    void resetFenceCollision();
    void reset();
    void draw(TrelRenderInfo &renderInfo) override;

    void setShowLittleTray(bool show) { m_showLittleTray = show; }
    bool showLittleTray() const { return m_showLittleTray; }

    const QList<QVector3D> &vertices() const { return m_vertices; }
    int sectionStart(Section section) const { return m_sections[section]; }
    int sectionCount(Section section) const
    {
        return m_sections[section + 1] - m_sections[section];
    }
    bool crossed(Side side) const { return m_crossed[side]; }
    QSharedPointer<TrelStateSet> stateSet(int index) const { return m_stateSets.value(index); }

private:
    void computeCrossedSides();
    void drawSection(TrelRenderInfo &info, int stateSet, Section section, unsigned primitive);

    float m_interval = -1.0f;
    float m_marginX = -1.0f;
    float m_marginY = -1.0f;
    QVector3D m_buildArea{-1.0f, -1.0f, -1.0f};
    QList<QVector3D> m_vertices;
    QOpenGLBuffer m_vertexBuffer;
    // line, thick line, bottom plane, walls, cube line, little-tray line
    QList<QSharedPointer<TrelStateSet>> m_stateSets;
    TrelBoundingBoxf m_modelsBounds;
    int m_sections[SectionEnd + 1] = {};
    bool m_rebuilt = false;
    bool m_crossed[SideCount] = {};
    bool m_showLittleTray = false;
    bool m_glReady = false;
};
