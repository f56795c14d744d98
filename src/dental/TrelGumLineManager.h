#pragma once

#include "dental/IGumLineModifyObserver.h"
#include "dental/TrelGumLineInstance.h"

#include "scenegraph/TrelGroup.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QVector3D>

class QOpenGLContext;
class TrelModelInstance;

using spTrelGroup = QSharedPointer<TrelGroup>;
using GumLineInstanceList = QList<QSharedPointer<TrelGumLineInstance>>;
using spGumLineInstanceList = QSharedPointer<GumLineInstanceList>;

// The gum lines the 3D view makes while points are picked on models, and the bookkeeping
// of those picks that the view's three-point tools read: the current line, the selected
// lines, the picked points and the grabbed vertex. Each model's lines hang in a group of
// their own under the root group (the scene's instance container). GUI thread only.
class TrelGumLineManager : public QObject, public IGumLineModifyObserver
{
    Q_OBJECT
public:
    // Grabbing a vertex searches this far around the position.
    static constexpr float kGrabTolerance = 2.0f;

    explicit TrelGumLineManager(QObject *parent = nullptr);
    ~TrelGumLineManager() override;

    void setContainerNode(const spTrelGroup &root) { m_rootGroup = root; }
    spTrelGroup getContainerNode() const { return m_rootGroup; }

    // Adds a picked surface point; the context is not needed, the line builds its GL
    // objects when it is next drawn.
    void onAddPoint2GL(TrelModelInstance *instance, const QVector3D &point, const QVector3D &normal,
                       unsigned faceIndex, QOpenGLContext *context, bool onlyIfStarted);
    bool GetNearestPointInGumLines(const QList<TrelGumLineInstance *> &lines,
                                   const QVector3D &position);
    void UpdatePointPosInCurrentGumLine(TrelModelInstance *instance, const QVector3D &point,
                                        const QVector3D &normal);
    void setSelectedGumLines();
    void setPointInArray(int i, const QVector3D &point);
    void clearPoint();
    void setGumlineVisiable(TrelModelInstance *instance, bool visible);

    void deselectAllInstances();
    void onSelecting(const QList<TrelGumLineInstance *> &lines);
    void onDeletedSelectedInstance();
    virtual void onRemoveGumLineFromInstance(TrelModelInstance *instance);
    spGumLineInstanceList GetGumLinesFromInstance(TrelModelInstance *instance) const;
    void finishedInstance();

    void startEditGumLine() override {}
    void endEditGumLine() override {}
    void applyEditGumLine() override {}
    void onRemoveGumLine() override {}

    QSharedPointer<TrelGumLineInstance> getCurrentGumLine() const { return m_currentLine; }
    const QList<TrelGumLineInstance *> &getSelectedGumLines() const { return m_selectedLines; }
    spTrelGroup getGroup(TrelModelInstance *instance) const { return m_groups.value(instance); }
    int getGrabbedVertexIndex() const { return m_grabbedVertex; }
    int getGrabbedLineIndex() const { return m_grabbedLine; }

    // Read and written by the view's three-point tools.
    QList<QVector3D> m_pickedPoints;
    QList<QVector3D> m_pickedNormals;
    QList<unsigned> m_pickedFaces;
    QVector3D m_planeNormal;
    TrelModelInstance *m_modelInstance = nullptr;

private:
    bool isPicked(const QVector3D &point) const;
    void onSelectCurrent();
    void updatePointPos(const QVector3D &point, const QVector3D &normal, int i);
    void paint(TrelGumLineInstance *line, bool selected) const;
    void paintAll(bool selected) const;

    QMap<TrelModelInstance *, spTrelGroup> m_groups;
    QMap<TrelModelInstance *, spGumLineInstanceList> m_lines;
    spTrelGroup m_rootGroup;
    QSharedPointer<TrelGumLineInstance> m_currentLine;
    QList<TrelGumLineInstance *> m_selectedLines;
    int m_grabbedVertex = -1;
    int m_grabbedLine = -1;
};

Q_DECLARE_METATYPE(spTrelGroup)
Q_DECLARE_METATYPE(spGumLineInstanceList)
