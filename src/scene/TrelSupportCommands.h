#pragma once

#include "scene/TrelSupportInternalOperations.h"

#include <QUndoCommand>
#include <QVector3D>

#include <utility>

struct TrelSupportTreeData;
class TrelTouchSupportInstance;

// The undo commands of the support manager. Each holds the support manager (not owned)
// and its own copy of the data it was given; redo and undo hand that data back to the
// support manager's internal operations. They keep the pieces and chain nodes they refer
// to alive while they are on the stack. No text, id -1, so they are never merged.

// The support selection before and after a click on a support.
struct SupportInstanceSelectedInfo
{
    TrelSupportListMap oldSelectInfo;
    TrelSupportListMap newSelectInfo;
};

class EditInstanceAddedSupportInfo
{
public:
    TrelSupportListMap instanceSupportList() const { return m_instanceSupportList; }
    void setInstanceSupportList(const TrelSupportListMap &m) { m_instanceSupportList = m; }
    TrelSupportGroupMap instanceGroup() const { return m_instanceGroup; }
    void setInstanceGroup(const TrelSupportGroupMap &m) { m_instanceGroup = m; }

private:
    TrelSupportListMap m_instanceSupportList;
    TrelSupportGroupMap m_instanceGroup;
};

class DeleteSupportInfo
{
public:
    using TreeLinkMap
        = QMap<QSharedPointer<TrelSupportTreeData>, QSharedPointer<TrelSupportTreeData>>;

    // The key is null for supports that stand on no model.
    TrelSupportListMap selectedSupInfo() const { return m_selectedSupInfo; }
    void setSelectedSupInfo(const TrelSupportListMap &m) { m_selectedSupInfo = m; }
    TrelSupportConnectionMap getSupportConnMap() const { return m_supportConnMap; }
    void setSupportConnMap(const TrelSupportConnectionMap &m) { m_supportConnMap = m; }
    TrelSupportConnectionMap getAnotherSupportConnMap() const { return m_anotherSupportConnMap; }
    void setAnotherSupportConnMap(const TrelSupportConnectionMap &m)
    {
        m_anotherSupportConnMap = m;
    }
    // Chain links cut by the deletion, previous node to next node.
    TreeLinkMap getPreNextTreeData() const { return m_preNextTreeData; }
    void setPreNextTreeData(const TreeLinkMap &m) { m_preNextTreeData = m; }

private:
    TrelSupportListMap m_selectedSupInfo;
    TrelSupportConnectionMap m_supportConnMap;
    TrelSupportConnectionMap m_anotherSupportConnMap;
    TreeLinkMap m_preNextTreeData;
};

// An edit-mode drag of one support end.
class EditDragCommandInfo
{
public:
    // The kind of the dragged chain node (TrelSupportTreeData::SupportDataType).
    int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    QVector3D startPoint() const { return m_startPoint; }
    void setStartPoint(const QVector3D &p) { m_startPoint = p; }
    QVector3D endPoint() const { return m_endPoint; }
    void setEndPoint(const QVector3D &p) { m_endPoint = p; }
    float upRadius() const { return m_upRadius; }
    void setUpRadius(float r) { m_upRadius = r; }
    float downRadius() const { return m_downRadius; }
    void setDownRadius(float r) { m_downRadius = r; }
    // Written back by the redo of the drag.
    QVector3D lastPosition() const { return m_lastPosition; }
    void setLastPosition(const QVector3D &p) { m_lastPosition = p; }
    QVector3D lastNormal() const { return m_lastNormal; }
    void setLastNormal(const QVector3D &n) { m_lastNormal = n; }
    TrelSupportListMap instanceSupportMap() const { return m_instanceSupportMap; }
    void setInstanceSupportMap(const TrelSupportListMap &m) { m_instanceSupportMap = m; }
    TrelSupportListMap instanceFirstSelectSupportMap() const
    {
        return m_instanceFirstSelectSupportMap;
    }
    void setInstanceFirstSelectSupportMap(const TrelSupportListMap &m)
    {
        m_instanceFirstSelectSupportMap = m;
    }
    TrelSupportConnectionMap oneSupportConnectionMap() const { return m_oneSupportConnectionMap; }
    void setOneSupportConnectionMap(const TrelSupportConnectionMap &m)
    {
        m_oneSupportConnectionMap = m;
    }
    TrelSupportConnectionMap anotherSupportConnectionMap() const
    {
        return m_anotherSupportConnectionMap;
    }
    void setAnotherSupportConnectionMap(const TrelSupportConnectionMap &m)
    {
        m_anotherSupportConnectionMap = m;
    }
    // Whether Shift stood the body on its foot during the drag, and the foot with the body's
    // end above it as the grab found them: a replay never reads the live key.
    bool shiftKeyPressed() const { return m_shiftKeyPressed; }
    void setShiftKeyPressed(bool pressed) { m_shiftKeyPressed = pressed; }
    QVector3D footStartPoint() const { return m_footStartPoint; }
    void setFootStartPoint(const QVector3D &p) { m_footStartPoint = p; }
    QVector3D footEndPoint() const { return m_footEndPoint; }
    void setFootEndPoint(const QVector3D &p) { m_footEndPoint = p; }
    QVector3D bodyEndPoint() const { return m_bodyEndPoint; }
    void setBodyEndPoint(const QVector3D &p) { m_bodyEndPoint = p; }
    // A little support's two ends as released (startPoint and endPoint hold them as grabbed).
    QVector3D littleStartPoint() const { return m_littleStartPoint; }
    void setLittleStartPoint(const QVector3D &p) { m_littleStartPoint = p; }
    QVector3D littleEndPoint() const { return m_littleEndPoint; }
    void setLittleEndPoint(const QVector3D &p) { m_littleEndPoint = p; }

private:
    int m_type = 0;
    QVector3D m_startPoint;
    QVector3D m_endPoint;
    float m_upRadius = 0.0f;
    float m_downRadius = 0.0f;
    QVector3D m_lastPosition;
    QVector3D m_lastNormal;
    TrelSupportListMap m_instanceSupportMap;
    TrelSupportListMap m_instanceFirstSelectSupportMap;
    TrelSupportConnectionMap m_oneSupportConnectionMap;
    TrelSupportConnectionMap m_anotherSupportConnectionMap;
    bool m_shiftKeyPressed = false;
    QVector3D m_footStartPoint;
    QVector3D m_footEndPoint;
    QVector3D m_bodyEndPoint;
    QVector3D m_littleStartPoint;
    QVector3D m_littleEndPoint;
};

// A support dragged onto another support; every field null when new.
class CustomDragAttachSupportCommandInfo
{
public:
    TrelModelInstance *getDragingModelInstance() const { return m_dragingModelInstance; }
    void setDragingModelInstance(TrelModelInstance *m) { m_dragingModelInstance = m; }
    TrelModelInstance *getAttachModelInstance() const { return m_attachModelInstance; }
    void setNextSupportAttachModelInstance(TrelModelInstance *m) { m_attachModelInstance = m; }
    QSharedPointer<TrelSupportTreeData> getDragingSupportTree() const
    {
        return m_dragingSupportTree;
    }
    void setDragingSupportTree(QSharedPointer<TrelSupportTreeData> t)
    {
        m_dragingSupportTree = std::move(t);
    }
    QSharedPointer<TrelSupportTreeData> getAttachSupportTree() const { return m_attachSupportTree; }
    void setAttachSupportTree(QSharedPointer<TrelSupportTreeData> t)
    {
        m_attachSupportTree = std::move(t);
    }
    QSharedPointer<TrelSupportList> getSpSupportList() const { return m_spSupportList; }
    void setSpSupportList(QSharedPointer<TrelSupportList> l) { m_spSupportList = std::move(l); }
    // The node below the draging node when the command was made, linked again on redo.
    QSharedPointer<TrelSupportTreeData> getDragingNextTree() const { return m_dragingNextTree; }
    void setDragingNextTree(QSharedPointer<TrelSupportTreeData> t)
    {
        m_dragingNextTree = std::move(t);
    }

private:
    TrelModelInstance *m_dragingModelInstance = nullptr;
    TrelModelInstance *m_attachModelInstance = nullptr;
    QSharedPointer<TrelSupportTreeData> m_dragingSupportTree;
    QSharedPointer<TrelSupportTreeData> m_attachSupportTree;
    QSharedPointer<TrelSupportList> m_spSupportList;
    QSharedPointer<TrelSupportTreeData> m_dragingNextTree;
};

// A connection piece dragged between two supports; every field null when new.
class CustomDragConnectionCommandInfo
{
public:
    QSharedPointer<TrelSupportTreeData> connTree() const { return m_connTree; }
    void setConnTree(QSharedPointer<TrelSupportTreeData> t) { m_connTree = std::move(t); }
    QSharedPointer<TrelSupportTreeData> startSupportTree() const { return m_startSupportTree; }
    void setStartSupportTree(QSharedPointer<TrelSupportTreeData> t)
    {
        m_startSupportTree = std::move(t);
    }
    TrelModelInstance *startAttachModel() const { return m_startAttachModel; }
    void setStartAttachModelInstance(TrelModelInstance *m) { m_startAttachModel = m; }
    QSharedPointer<TrelSupportTreeData> endSupportTree() const { return m_endSupportTree; }
    void setEndSupportTree(QSharedPointer<TrelSupportTreeData> t)
    {
        m_endSupportTree = std::move(t);
    }
    TrelModelInstance *endAttachModel() const { return m_endAttachModel; }
    void setEndAttachModelInstance(TrelModelInstance *m) { m_endAttachModel = m; }

private:
    QSharedPointer<TrelSupportTreeData> m_connTree;
    QSharedPointer<TrelSupportTreeData> m_startSupportTree;
    TrelModelInstance *m_startAttachModel = nullptr;
    QSharedPointer<TrelSupportTreeData> m_endSupportTree;
    TrelModelInstance *m_endAttachModel = nullptr;
};

// Nothing fills or reads it.
struct CustomDragCommandInfo
{
    TrelModelInstance *instance = nullptr;
    QSharedPointer<TrelSupportInstance> support;
};

// Nothing uses it.
class TouchSupportInstanceAttribute
{
public:
    TrelTouchSupportInstance *touchInstance() const { return m_touchInstance; }
    void setTouchInstance(TrelTouchSupportInstance *t) { m_touchInstance = t; }
    float oldSize() const { return m_oldSize; }
    void setOldSize(float s) { m_oldSize = s; }
    float newSize() const { return m_newSize; }
    void setNewSize(float s) { m_newSize = s; }

private:
    TrelTouchSupportInstance *m_touchInstance = nullptr;
    float m_oldSize = 0.0f;
    float m_newSize = 0.0f;
};

// --- whole support sets -------------------------------------------------------------

// Adds whole support sets on redo and takes them away on undo, or the other way round.
class TrelSupportGroupsCommand : public QUndoCommand
{
public:
    ~TrelSupportGroupsCommand() override;
    void redo() override;
    void undo() override;

protected:
    TrelSupportGroupsCommand(TrelSupportInternalOperations *manager,
                             const TrelSupportGroupMap &groups, const TrelSupportListMap &pieces,
                             bool addsOnRedo);

private:
    void apply(bool add);

    TrelSupportInternalOperations *manager;
    TrelSupportGroupMap m_groups;
    TrelSupportListMap m_pieces;
    bool m_addsOnRedo;
};

class AddSupportGroupsCommand : public TrelSupportGroupsCommand
{
public:
    AddSupportGroupsCommand(TrelSupportInternalOperations *manager,
                            const TrelSupportGroupMap &groups, const TrelSupportListMap &pieces)
        : TrelSupportGroupsCommand(manager, groups, pieces, true)
    {}
};

class RemoveSupportGroupsCommand : public TrelSupportGroupsCommand
{
public:
    RemoveSupportGroupsCommand(TrelSupportInternalOperations *manager,
                               const TrelSupportGroupMap &groups, const TrelSupportListMap &pieces)
        : TrelSupportGroupsCommand(manager, groups, pieces, false)
    {}
};

// --- selection ----------------------------------------------------------------------

class SelectSupportInstanceCommand : public QUndoCommand
{
public:
    SelectSupportInstanceCommand(TrelSupportInternalOperations *manager,
                                 const SupportInstanceSelectedInfo &info);
    ~SelectSupportInstanceCommand() override;
    // Selects the clicked support's chain (the first model of the new selection).
    void redo() override;
    // Gives back the whole old selection, on every model it covered; none clears it.
    void undo() override;

private:
    TrelSupportInternalOperations *manager;
    SupportInstanceSelectedInfo m_info;
};

class BoxSelectedCommand : public QUndoCommand
{
public:
    BoxSelectedCommand(TrelSupportInternalOperations *manager,
                       const TrelSupportListMap &oldSelection,
                       const TrelSupportListMap &newSelection);
    ~BoxSelectedCommand() override;
    void redo() override;
    void undo() override;

private:
    TrelSupportInternalOperations *manager;
    TrelSupportListMap m_old;
    TrelSupportListMap m_new;
};

// --- sizes: old values first, new second --------------------------------------------

// Redo hands the new values to one of the manager's size setters, undo the old ones.
class TrelSupportValueCommand : public QUndoCommand
{
public:
    using Setter = void (TrelSupportInternalOperations::*)(TrelSupportValueMap);
    TrelSupportValueCommand(TrelSupportInternalOperations *manager, Setter setter,
                            const TrelSupportValueMap &oldValues,
                            const TrelSupportValueMap &newValues);
    ~TrelSupportValueCommand() override;
    void redo() override;
    void undo() override;

private:
    TrelSupportInternalOperations *manager;
    Setter m_setter;
    TrelSupportValueMap m_old;
    TrelSupportValueMap m_new;
};

// A size command bound to one of the manager's size setters.
template<TrelSupportValueCommand::Setter setter>
class TrelSupportSetterCommand : public TrelSupportValueCommand
{
public:
    TrelSupportSetterCommand(TrelSupportInternalOperations *manager,
                             const TrelSupportValueMap &oldValues,
                             const TrelSupportValueMap &newValues)
        : TrelSupportValueCommand(manager, setter, oldValues, newValues)
    {}
};

using ChangedSupportTouchPointCommand
    = TrelSupportSetterCommand<&TrelSupportInternalOperations::onInternalChangedSupportTouchPoint>;
using ChangedHeadLengthCommand
    = TrelSupportSetterCommand<&TrelSupportInternalOperations::onInternalChangedHeadLength>;
using ChangedSupportBodyRadiusCommand
    = TrelSupportSetterCommand<&TrelSupportInternalOperations::onInternalChangedSupportBodyRadius>;
using ChangedTouchHeadRateCommand = TrelSupportSetterCommand<
    &TrelSupportInternalOperations::onInternalChangedSupportTouchHeadRate>;

// --- edit mode ----------------------------------------------------------------------

class EditAddSupportsCommand : public QUndoCommand
{
public:
    EditAddSupportsCommand(TrelSupportInternalOperations *manager,
                           const EditInstanceAddedSupportInfo &info);
    ~EditAddSupportsCommand() override;
    void redo() override;
    void undo() override;

private:
    TrelSupportInternalOperations *manager;
    EditInstanceAddedSupportInfo m_info;
};

// Nothing constructs it; redo and undo do nothing.
class EditRemoveSupportsCommand : public QUndoCommand
{
public:
    EditRemoveSupportsCommand(TrelSupportInternalOperations *manager,
                              const EditInstanceAddedSupportInfo &info);
    ~EditRemoveSupportsCommand() override;
    void redo() override;
    void undo() override;

private:
    EditInstanceAddedSupportInfo m_info;
};

class DeleteSupportInstanceCommand : public QUndoCommand
{
public:
    DeleteSupportInstanceCommand(TrelSupportInternalOperations *manager,
                                 const DeleteSupportInfo &info);
    ~DeleteSupportInstanceCommand() override;
    void redo() override;
    void undo() override;
    const DeleteSupportInfo &info() const { return m_info; }

private:
    TrelSupportInternalOperations *manager;
    DeleteSupportInfo m_info;
};

class EditDragSupportCommand : public QUndoCommand
{
public:
    EditDragSupportCommand(TrelSupportInternalOperations *manager, const EditDragCommandInfo &info);
    ~EditDragSupportCommand() override;
    // Both hand over the command's own record, which the redo may write into.
    void redo() override;
    void undo() override;
    const EditDragCommandInfo &info() const { return m_info; }

private:
    TrelSupportInternalOperations *manager;
    EditDragCommandInfo m_info;
};

// --- custom drags -------------------------------------------------------------------

// Nothing constructs it; redo and undo do nothing.
class CustomDragSupportCommand : public QUndoCommand
{
public:
    CustomDragSupportCommand(TrelSupportInternalOperations *manager,
                             const CustomDragCommandInfo &info);
    ~CustomDragSupportCommand() override;
    void redo() override;
    void undo() override;

private:
    CustomDragCommandInfo m_info;
};

class CustomDragSingleSupportCommand : public QUndoCommand
{
public:
    CustomDragSingleSupportCommand(TrelSupportInternalOperations *manager,
                                   const TrelSupportListMap &pieces,
                                   QUndoCommand *parent = nullptr);
    ~CustomDragSingleSupportCommand() override;
    void redo() override;
    void undo() override;

private:
    TrelSupportInternalOperations *manager;
    TrelSupportListMap m_pieces;
};

class CustomDragLittleSupportCommand : public QUndoCommand
{
public:
    CustomDragLittleSupportCommand(TrelSupportInternalOperations *manager,
                                   const QSharedPointer<TrelSupportList> &pieces,
                                   QUndoCommand *parent = nullptr);
    ~CustomDragLittleSupportCommand() override;
    void redo() override;
    void undo() override;

private:
    TrelSupportInternalOperations *manager;
    QSharedPointer<TrelSupportList> m_pieces;
};

class CustomDragAttachSupportCommand : public QUndoCommand
{
public:
    CustomDragAttachSupportCommand(TrelSupportInternalOperations *manager,
                                   const CustomDragAttachSupportCommandInfo &info,
                                   QUndoCommand *parent = nullptr);
    ~CustomDragAttachSupportCommand() override;
    void redo() override;
    void undo() override;

private:
    TrelSupportInternalOperations *manager;
    CustomDragAttachSupportCommandInfo m_info;
};

class CustomDragDettachModelCommand : public QUndoCommand
{
public:
    CustomDragDettachModelCommand(TrelSupportInternalOperations *manager,
                                  const QSharedPointer<TrelSupportList> &pieces,
                                  QUndoCommand *parent = nullptr);
    ~CustomDragDettachModelCommand() override;
    void redo() override;
    void undo() override;

private:
    TrelSupportInternalOperations *manager;
    QSharedPointer<TrelSupportList> m_pieces;
};

class CustomDragConnectionCommand : public QUndoCommand
{
public:
    CustomDragConnectionCommand(TrelSupportInternalOperations *manager,
                                const CustomDragConnectionCommandInfo &info,
                                QUndoCommand *parent = nullptr);
    ~CustomDragConnectionCommand() override;
    void redo() override;
    void undo() override;

private:
    TrelSupportInternalOperations *manager;
    CustomDragConnectionCommandInfo m_info;
};

// One support drawn with the mouse: the commands its landings and its release ran while
// the button was held, as children. Its first redo, on the push, runs nothing: they ran.
class DrawnSupportStepCommand : public QUndoCommand
{
public:
    DrawnSupportStepCommand() = default;
    void redo() override;
    // The drawn pieces stay alive with the step: a strut's command holds only its node.
    void holdPieces(QSharedPointer<TrelSupportList> pieces) { m_pieces = std::move(pieces); }

private:
    bool m_ran = true;
    QSharedPointer<TrelSupportList> m_pieces;
};
