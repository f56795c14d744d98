#pragma once

#include "scenegraph/TrelDrawable.h"

#include <QList>
#include <QOpenGLFunctions>
#include <QSharedPointer>
#include <QVector3D>

class QOpenGLBuffer;
class QOpenGLContext;
class QOpenGLShaderProgram;
class TrelStateSet;

// The points of one gum line, drawn as large dots by the render traversal and as one line
// strip by the colour-id picking pass. No GL object is made before the first draw: lines
// are created from mouse handlers, where the view's context is not current, so the
// program is built and linked, the function table resolved and the buffer filled only
// when a pass reaches the node with a context current.
class TrelGumLineData : public TrelDrawable, protected QOpenGLFunctions
{
public:
    using PointList = QList<QVector3D>;

    // A point closer than this to the last stored one is a repeated click.
    static constexpr float kDuplicateDistance = 0.01f;

    TrelGumLineData();
    ~TrelGumLineData() override;

    void setVertexArray(const QSharedPointer<PointList> &points) { m_points = points; }
    QSharedPointer<PointList> getVertexArray() const { return m_points; }
    void setNormalArray(const QSharedPointer<PointList> &normals) { m_normals = normals; }
    QSharedPointer<PointList> getNormalArray() const { return m_normals; }

    // False when the point was dropped as a repeat of the last one (or is not finite).
    bool addVertex(const QVector3D &point, const QVector3D &normal);
    void updateVertex(int index, const QVector3D &point, const QVector3D &normal);
    // Index of the nearest point strictly within tolerance (the earlier one on ties) and
    // its distance; -1 and 99999 when none is.
    int getNearestVertex(const QVector3D &position, float tolerance, float &distance) const;
    int getVertexCount() const;
    void clearVertexArray();

    void setDrawAble(bool drawable) { m_drawable = drawable; }
    bool isDrawAble() const { return m_drawable; }
    bool isBufferCurrent() const { return m_bufferCurrent; }

    QSharedPointer<TrelStateSet> getPointStateSet() const { return m_pointStateSet; }
    QSharedPointer<QOpenGLShaderProgram> getShaderProgram() const { return m_program; }
    // False until a draw with a context current has linked the program.
    bool isProgramLinked() const;

    void accept(TrelNodeVistor &visitor) override;
    // The dots, with the point state set pushed on the render traversal.
    void draw(TrelRenderInfo &renderInfo) override;
    // One line strip with the program the picking pass hands over; no state is pushed.
    void draw_(TrelRenderInfo &renderInfo);

    void formDrawBuffer(TrelGumLineData *node);

private:
    void initPointStateSet();
    void initLineStateSet();
    // With a context current: the function table for it and the linked program.
    bool prepareGL();
    // Steps shared by both drawings: the buffer and the "a_position" attribute, whose
    // location it returns; -1 when there is nothing to draw.
    int bindPoints(QOpenGLShaderProgram *program);
    void releasePoints(QOpenGLShaderProgram *program, int location);

    QSharedPointer<PointList> m_points;
    QSharedPointer<PointList> m_normals;
    QSharedPointer<QOpenGLBuffer> m_buffer;
    bool m_bufferCurrent = false;
    QSharedPointer<TrelStateSet> m_pointStateSet;
    QSharedPointer<QOpenGLShaderProgram> m_program;
    QOpenGLContext *m_functionsContext = nullptr;
    bool m_linkTried = false;
    bool m_drawable = true;
};
