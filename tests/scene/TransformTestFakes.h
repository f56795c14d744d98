/*
 * Gives transform tests a complete scene: a real instance manager and undo stack, with fakes for
 * its neighbours. TransformScene builds and connects them, and add() puts a model in through the
 * manager. As the manager then moves, turns, copies or deletes models, it calls TrackingSupports,
 * which applies the change to its own pieces, so a test can compare anchors with model positions.
 * Removals of supports go onto the same undo stack as the manager's commands.
 */
#pragma once

// A support stand-in whose supports really move, turn and copy with their models, and
// the manager wired to it as the view wires it.

#include "InstanceTestFakes.h"
#include "scene/TrelModelInstanceManager.h"
#include "scenegraph/TrelPositionAttitudeTransfrom.h"

#include <QUndoCommand>
#include <QUndoStack>

#include <functional>
#include <memory>

// Each model's supports are one group holding one piece: a transform at the support's
// anchor over a 1 mm box. The pieces lists hold one placeholder per piece (the real
// pieces live in the support library).
class TrackingSupports : public FakeSupportDelegate
{
public:
    explicit TrackingSupports(CallLog *log)
        : FakeSupportDelegate(log)
        , m_log(log)
    {}

    // pieceCount only sets the length of the placeholder list; the group holds one piece whatever
    // the count. The placeholders are null pointers.
    QSharedPointer<TrelGroup> giveMovableSupports(TrelModelInstance *instance,
                                                  const QVector3D &anchor, int pieceCount = 1)
    {
        auto group = QSharedPointer<TrelGroup>::create();
        group->addChild(makePiece(anchor));
        groups.insert(instance, group);
        pieces.insert(instance, QSharedPointer<TrelSupportList>::create(
                                    pieceCount, QSharedPointer<TrelSupportInstance>()));
        supportRoot->addChild(group);
        return group;
    }

    static QVector3D anchorOf(const QSharedPointer<TrelGroup> &group)
    {
        const auto piece = group->getChild(0).dynamicCast<TrelPositionAttitudeTransfrom>();
        // The -999 vector stands for "no anchor", so a test on a model without supports fails in a
        // comparison instead of on a null pointer.
        return piece ? piece->getPosition() : QVector3D(-999, -999, -999);
    }
    QVector3D anchorOf(TrelModelInstance *instance) const
    {
        return groups.contains(instance) ? anchorOf(groups.value(instance))
                                         : QVector3D(-999, -999, -999);
    }

    void onSelectedMoving(TrelModelInstance *instance, QVector3D delta) override
    {
        m_log->add(QStringLiteral("support.moving"));
        // A model without a piece is logged but nothing moves.
        if (const auto piece = pieceOf(instance))
            piece->setPosition(piece->getPosition() + delta);
    }
    void onSelectedBeginRotate(TrelModelInstance *instance, const QQuaternion &rotation) override
    {
        m_log->add(QStringLiteral("support.rotate"));
        if (const auto piece = pieceOf(instance)) {
            // The anchor turns about the model's position. With the model at (30, 0, 0) and the
            // anchor at (35, 0, 0), a quarter turn about z takes the offset (5, 0, 0) to (0, 5, 0)
            // and the anchor to (30, 5, 0). The piece's own attitude is left as it was.
            const QVector3D pivot = instance->getPosition();
            piece->setPosition(pivot + rotation.rotatedVector(piece->getPosition() - pivot));
        }
    }
    void onSelectedBeginScale(TrelModelInstance *) override
    {
        m_log->add(QStringLiteral("support.beginscale"));
    }
    void onCopySupportsToInstance(TrelModelInstance *copy,
                                  const QSharedPointer<TrelSupportList> &source,
                                  const QVector3D &offset, const QSharedPointer<TrelGroup> &group,
                                  const QSharedPointer<TrelSupportList> &copies) override
    {
        m_log->add(QStringLiteral("support.copy"));
        copyCalls.append({copy, source, offset});
        // The source model is not passed in, so it is found by its list: the pointers are
        // compared, not the contents. The new piece goes into the caller's group at the source
        // anchor plus offset; the copy is not registered in groups here.
        for (auto it = pieces.cbegin(); it != pieces.cend(); ++it) {
            if (it.value() == source)
                group->addChild(makePiece(anchorOf(groups.value(it.key())) + offset));
        }
        copies->append(*source);
    }

    // Like the support manager: one step for the models that have supports, none when
    // none has; the free-standing supports are one step of their own.
    void onRemoveSupportsFromInstance(QList<TrelModelInstance *> instances) override
    {
        // Recorded before any check, so calls that lead to no undo step show up too.
        removeCalls.append(instances);
        // These maps are copied into the step. Their shared pointers keep the groups alive while
        // they are off the root, so undo brings back the same objects.
        TrelSupportGroupMap taken;
        TrelSupportListMap takenPieces;
        for (TrelModelInstance *instance : instances) {
            if (groups.contains(instance)) {
                taken.insert(instance, groups.value(instance));
                takenPieces.insert(instance, pieces.value(instance));
            }
        }
        if (!taken.isEmpty() && stack)
            stack->push(new Step(
                [this, taken] {
                    // Loops over the copy because each removal erases an entry from groups. push()
                    // runs this redo at once, so the supports are gone when the call returns.
                    for (auto it = taken.cbegin(); it != taken.cend(); ++it)
                        onRemoveSupportFromInstance(it.key());
                },
                [this, taken, takenPieces] {
                    for (auto it = taken.cbegin(); it != taken.cend(); ++it) {
                        // Local copies, because the maps captured by the lambda are const and the
                        // function takes non-const references.
                        QSharedPointer<TrelGroup> g = it.value();
                        QSharedPointer<TrelSupportList> l = takenPieces.value(it.key());
                        onAddSupportToTheInstance(it.key(), g, l);
                    }
                }));
    }
    void onRemoveSupportsDetached() override
    {
        m_log->add(QStringLiteral("support.removedetached"));
        // By default a step is pushed even when there are no detached supports; with
        // pushEmptyDetached off, a count of zero pushes nothing.
        if (stack && (detached > 0 || pushEmptyDetached)) {
            // Captured by value, since redo sets detached to 0: with 3 detached supports, push
            // leaves 0 and undo restores 3.
            const int count = detached;
            stack->push(new Step([this] { detached = 0; }, [this, count] { detached = count; }));
        }
    }

    struct CopyCall
    {
        TrelModelInstance *copy;
        QSharedPointer<TrelSupportList> source;
        QVector3D offset;
    };
    QList<CopyCall> copyCalls;
    QList<QList<TrelModelInstance *>> removeCalls;
    QUndoStack *stack = nullptr;
    int detached = 0;
    bool pushEmptyDetached = true;

private:
    // Turns a pair of lambdas into an undo command. The stack owns it, and the lambdas hold a
    // pointer to the supports, which must outlive the stack.
    class Step : public QUndoCommand
    {
    public:
        Step(std::function<void()> redo, std::function<void()> undo)
            : m_redo(std::move(redo))
            , m_undo(std::move(undo))
        {}
        void redo() override { m_redo(); }
        void undo() override { m_undo(); }

    private:
        std::function<void()> m_redo;
        std::function<void()> m_undo;
    };

    // The box is centred on the piece's origin, so an anchor at (10, 0, 5) gives x from 9.5 to
    // 10.5 and z from 4.5 to 5.5.
    static QSharedPointer<TrelPositionAttitudeTransfrom> makePiece(const QVector3D &anchor)
    {
        auto piece = QSharedPointer<TrelPositionAttitudeTransfrom>::create();
        piece->addChild(QSharedPointer<PointsDrawable>::create(
            QList<QVector3D>{QVector3D(-0.5f, -0.5f, -0.5f), QVector3D(0.5f, 0.5f, 0.5f)}));
        piece->setPosition(anchor);
        return piece;
    }
    QSharedPointer<TrelPositionAttitudeTransfrom> pieceOf(TrelModelInstance *instance) const
    {
        const QSharedPointer<TrelGroup> group = groups.value(instance);
        return group ? group->getChild(0).dynamicCast<TrelPositionAttitudeTransfrom>()
                     : QSharedPointer<TrelPositionAttitudeTransfrom>();
    }

    // The base class keeps its log pointer private, so this class has its own. It is used without
    // a null check.
    CallLog *m_log;
};

// The manager wired to recording fakes, with a 200 x 200 x 150 mm printer.
struct TransformScene
{
    explicit TransformScene(bool withSupports = true)
        : supports(&log)
        , panel(&log, QStringLiteral("panel"))
        , dirty(&log, QStringLiteral("dirty"))
        , area(QVector3D(200, 200, 150))
    {
        stack.reset(TrelModelInstanceManager::createUndoStack(nullptr));
        manager = std::make_unique<TrelModelInstanceManager>(container);
        manager->setUndoRedoStack(stack.get());
        // Without supports the manager gets no support delegate at all; the supports member still
        // exists but is not called by it.
        if (withSupports)
            manager->setSelectedModelChangedDelegate(&supports);
        manager->registerUIDelegate(&panel);
        manager->registerSceneDirtyListener(&dirty);
        manager->setBuildAreaProvider(&area);
        // Lets the fake push its steps onto the manager's stack, so one undo history covers both.
        supports.stack = stack.get();
    }

    // A 10 mm cube model standing at position, added and selected as one step.
    QSharedPointer<TrelModelInstance> add(const QVector3D &position, float size = 10.0f)
    {
        auto model = makeModel(size, size, size);
        model->setPosition(position);
        model->setValueUnit(QStringLiteral("millimeter"));
        addModel(model);
        return model;
    }

    void addModel(const QSharedPointer<TrelModelInstance> &model)
    {
        TrelModelInstanceManager::EntryList entries;
        entries << makeEntry(model);
        // The position must be set before this call, as add() does; the model is expected to stay
        // where it was put.
        manager->addInstanceEntryListWithoutLocation(entries);
    }

    // The order of these members matters. The log comes first because the fakes below take its
    // address, and destruction runs backwards: the manager goes first, then the stack with its
    // steps, then the fakes they point to.
    CallLog log;
    TrackingSupports supports;
    RecordingPanel panel;
    RecordingDirtyListener dirty;
    FakeBuildArea area;
    QSharedPointer<TrelGroup> container = QSharedPointer<TrelGroup>::create();
    std::unique_ptr<QUndoStack> stack;
    std::unique_ptr<TrelModelInstanceManager> manager;
};
