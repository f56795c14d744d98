#pragma once

#include "scene/TrelModelData.h"

#include <QList>
#include <QQuaternion>
#include <QSharedPointer>
#include <QUndoCommand>
#include <QVector3D>

class TrelModelInstance;
class TrelModelInstanceManager;

// What a mesh tool may change on one model: its mesh with every array derived from it, its
// place on the tray and its repair mark. The model is held so that a step can still give
// it back after another command of the same step took it out of the scene.
struct TrelModelEditState
{
    QSharedPointer<TrelModelInstance> instance;
    bool hasMesh = false;
    TrelModelData::State mesh;
    QVector3D position;
    QQuaternion attitude;
    QVector3D scale{1, 1, 1};
    bool needRepair = false;

    static TrelModelEditState of(const QSharedPointer<TrelModelInstance> &instance);
    // Puts mesh, place and mark back on the model.
    void applyTo() const;
    // Whether the two states of one model differ in anything that is drawn, saved or sliced.
    bool differsFrom(const TrelModelEditState &other) const;
};

using TrelModelEditStates = QList<TrelModelEditState>;

// One edit of models in place (a trimming, a brush stroke, a repair, a levelling, a tool
// job's write-back): redo puts the states after the edit back, undo those before. Same shape
// as the scene's other commands: the manager is not owned, no text, id -1.
class TrelModelEditCommand : public QUndoCommand
{
public:
    TrelModelEditCommand(TrelModelInstanceManager *manager, const TrelModelEditStates &before,
                         const TrelModelEditStates &after, QUndoCommand *parent = nullptr);
    ~TrelModelEditCommand() override;
    void redo() override;
    void undo() override;

private:
    TrelModelInstanceManager *manager;
    TrelModelEditStates m_before;
    TrelModelEditStates m_after;
};
