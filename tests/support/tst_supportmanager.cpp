/*
 * Drives the support manager without a view or a real generator and checks the scene, the undo
 * stack, the colours and the geometry of the supports it holds. Helpers build complete supports by
 * hand, as pieces linked to tree nodes, and hand them in either directly or through a fake worker
 * that emits the generation signals from its own thread. Results of a run stay pending in the
 * manager until the command signal turns them into an undo step or a cancel drops them. Tests
 * address pieces by their index in the list, so the order in which the helpers append them
 * matters.
 */
#include "TrelTestMain.h"

#include "render/TrelSceneNode.h"
#include "scene/RequestDrawCallBack.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelOperationMode.h"
#include "scene/TrelUIDelegate.h"
#include "scenegraph/TrelGroup.h"
#include "scenegraph/TrelStateSet.h"
#include "scenegraph/Uniform.h"
#include "support/TrelSupportData.h"
#include "support/TrelSupportFactory.h"
#include "support/TrelSupportManager.h"
#include "support/TrelSupportPieces.h"
#include "support/TrelSupportProjectBridge.h"
#include "support/TrelSupportTreeData.h"

#include <QSignalSpy>
#include <QThread>
#include <QUndoStack>

using Node = TrelSupportTreeData;
using PieceList = QSharedPointer<TrelSupportList>;

namespace {

// Gives a factory piece the node that the manager's operations work on, and links the two both
// ways. One radius is written to both ends, even for a head that was built with two different
// ones.
QSharedPointer<TrelSupportInstance> withNode(QSharedPointer<TrelSupportInstance> piece,
                                             Node::SupportDataType type, QVector3D start,
                                             QVector3D end, float radius)
{
    auto node = QSharedPointer<Node>::create();
    node->type = type;
    node->startPoint = start;
    node->endPoint = end;
    node->startRadius = node->endRadius = radius;
    // A head's direction runs from its end back to its start, the other types' from start to end:
    // the head from z = 10 to 9 gets (0, 0, 1), the body below it (0, 0, -1). Touch and joint
    // start and end in one point, so theirs is the zero vector and their length 0.
    node->direction = (type == Node::SUPPORT_HEAD ? start - end : end - start).normalized();
    node->length = (end - start).length();
    node->supportInstance = piece;
    piece->setTreeRelation(node);
    return piece;
}

// A vertical support standing at (x, y): touch at z = 10, head to 9, joint, body to 1,
// foot to 0.
QList<QSharedPointer<TrelSupportInstance>> verticalSupport(float x, float y,
                                                           TrelModelInstance *model)
{
    TrelGeneralSupportFactory1 f;
    const QVector3D top(x, y, 10), headEnd(x, y, 9), bodyEnd(x, y, 1), floor(x, y, 0);
    // The order is relied on by index in the tests: 0 touch, 1 head, 2 joint, 3 body, 4 foot.
    QList<QSharedPointer<TrelSupportInstance>> pieces{
        withNode(f.createSupportTouchPointInstance(top, 0.3f), Node::SUPPORT_TOUCH, top, top, 0.3f),
        withNode(f.createSupportHeadInstance(top, headEnd, 0.2f, 0.4f), Node::SUPPORT_HEAD, top,
                 headEnd, 0.2f),
        withNode(f.createSupportJointInstance(headEnd, 0.4f), Node::SUPPORT_JOINT, headEnd, headEnd,
                 0.4f),
        withNode(
            f.createSupportBodyInstance(TrelSupportParam::SHAPE_OCTAGON, headEnd, bodyEnd, 0.4f),
            Node::SUPPORT_BODY, headEnd, bodyEnd, 0.4f),
        withNode(f.createSupportFootInstance(TrelSupportParam::SHAPE_OCTAGON, bodyEnd, floor, 0.4f),
                 Node::SUPPORT_FOOT, bodyEnd, floor, 0.4f),
    };
    pieces[4]->treeRelation()->direction = QVector3D(0, 0, -1);
    // Chain links, top down.
    for (int k = 1; k < pieces.size(); ++k) {
        // preNodes leads up towards the touch and nextNode down towards the foot, so the touch has
        // no predecessor and the foot no successor.
        pieces[k]->treeRelation()->preNodes.append(pieces[k - 1]->treeRelation());
        pieces[k - 1]->treeRelation()->nextNode = pieces[k]->treeRelation();
    }
    for (const auto &p : pieces)
        p->setInstance(model);
    return pieces;
}

// One base spans all the feet given. Its node keeps the feet as points and repeats the style and
// the numbers passed to the factory, so node and mesh describe the same plate. An empty list of
// feet is allowed and gives a node without points.
QSharedPointer<TrelSupportInstance> basePiece(const QList<QVector3D> &feet,
                                              TrelModelInstance *model)
{
    TrelGeneralSupportFactory1 f;
    auto base
        = f.createSupportBaseInstance(feet, QVector3D(), TrelSupportParam::BASE_FULL, 1.001f, 0.4f);
    auto node = QSharedPointer<Node>::create();
    node->type = Node::SUPPORT_BASE;
    node->points = feet;
    node->baseStyle = TrelSupportParam::BASE_FULL;
    node->length = 1.001f;
    node->startRadius = 0.4f;
    node->supportInstance = base;
    base->setTreeRelation(node);
    base->setInstance(model);
    return base;
}

// The supports of one model as the generation worker hands them over.
struct Generated
{
    // The group holds the same pieces as the list: the scene shows the one, the manager's
    // operations walk the other.
    QSharedPointer<TrelGroup> group = QSharedPointer<TrelGroup>::create();
    PieceList pieces = PieceList::create();
};

// Appends five pieces for each point and then one base for them all. With two points the list has
// 2 * 5 + 1 = 11 entries: the second foot is at 5 + 4 = 9 and the base comes last at 10.
Generated supportsFor(TrelModelInstance *model, QList<QPointF> at, bool withBase = true)
{
    Generated g;
    QList<QVector3D> feet;
    for (const QPointF &p : at) {
        for (const auto &piece : verticalSupport(float(p.x()), float(p.y()), model))
            g.pieces->append(piece);
        feet.append(QVector3D(float(p.x()), float(p.y()), 0));
    }
    if (withBase)
        g.pieces->append(basePiece(feet, model));
    for (const auto &piece : std::as_const(*g.pieces))
        g.group->addChild(piece);
    return g;
}

// Runs in its own thread and reports like the generation worker: queued signals.
class FakeWorker : public QObject
{
    Q_OBJECT
public:
    // Filled before the run starts, since the worker's thread reads it. The models are plain
    // pointers and must outlive the run.
    QList<QPair<TrelModelInstance *, Generated>> results;
    bool cancelAfterFirst = false;

public slots:
    void createSupport()
    {
        // A cancelled run stops after its first result and emits neither the command nor the
        // finish signal, so that result is still pending when the cancel arrives.
        for (const auto &r : std::as_const(results)) {
            emit sig_addInstanceSupport(r.first, r.second.group, r.second.pieces);
            if (cancelAfterFirst) {
                emit sig_cancelSupportTask();
                return;
            }
        }
        // The command comes before the finish: startRun stops waiting once the delegate hears of
        // the finish, and by then the undo step must have been pushed.
        emit sig_generateCommand();
        emit sig_generateFinish();
    }

signals:
    // Crosses threads, so the arguments are copied into the receiver's event queue. The shared
    // pointers keep the group and the list alive until the slot has run.
    void sig_addInstanceSupport(TrelModelInstance *instance, spTrelGroup group,
                                spSupportInstanceList pieces);
    void sig_generateCommand();
    void sig_generateFinish();
    void sig_cancelSupportTask();
};

// Counts how runs end. startRun waits until one of the two counters leaves zero.
class CountingDelegate : public TrelUIDelegate
{
public:
    int finished = 0;
    int cancelled = 0;
    void onFinishGenerateSupport() override { ++finished; }
    void onCancelGenerateSupport() override { ++cancelled; }
};

// Stands in for the view, so the manager has something to ask for a redraw.
class CountingDraw : public RequestDrawCallBack
{
public:
    int draws = 0;
    void requestDraw() override { ++draws; }
};

// basePiece knows one style, so its node is kept and moved over to a second piece built in the
// wanted style. The node's style and its link back to the piece have to change with it; otherwise
// a rebuild from the node would give the full style again or reach the wrong piece.
QSharedPointer<TrelSupportInstance> styledBase(const QList<QVector3D> &feet,
                                               TrelSupportParam::BaseStyle style,
                                               TrelModelInstance *model)
{
    auto base = basePiece(feet, model);
    TrelGeneralSupportFactory1 f;
    auto styled = f.createSupportBaseInstance(feet, QVector3D(), style, 1.001f, 0.4f);
    styled->setTreeRelation(base->treeRelation());
    styled->treeRelation()->baseStyle = style;
    styled->treeRelation()->supportInstance = styled;
    styled->setInstance(model);
    return styled;
}

// What the tray sees of a base: its triangles, volume and box.
struct Plate
{
    // Stays at zero throughout when the piece is no base or has no mesh, which the tests use to
    // tell a missing plate.
    int triangles = 0;
    double volume = 0.0;
    QVector3D low, high;
};

// Measures the mesh rather than comparing vertices, because two builds of the same plate may be
// triangulated differently.
Plate plateOf(const TrelSupportInstance &piece)
{
    Plate plate;
    const auto *base = dynamic_cast<const TrelSupportBase *>(&piece);
    if (!base || !base->getData() || base->getData()->isEmpty())
        return plate;
    const QList<QVector3D> &v = *base->getData()->getVertexArray();
    const QList<unsigned int> &i = *base->getData()->getIndexArray();
    plate.triangles = int(i.size() / 3);
    // Starts the box inside out, so the first vertex sets both corners.
    plate.low = QVector3D(1e9f, 1e9f, 1e9f);
    plate.high = -plate.low;
    for (const QVector3D &local : v) {
        // The vertices are relative to the piece, so its position is added to get the place on the
        // tray.
        const QVector3D p = local + base->getPosition();
        plate.low = QVector3D(qMin(plate.low.x(), p.x()), qMin(plate.low.y(), p.y()),
                              qMin(plate.low.z(), p.z()));
        plate.high = QVector3D(qMax(plate.high.x(), p.x()), qMax(plate.high.y(), p.y()),
                               qMax(plate.high.z(), p.z()));
    }
    // Sums the signed volumes of the tetrahedra between the origin and each triangle, a * (b x c)
    // / 6. On a closed mesh the parts outside the body cancel out, so the sum does not depend on
    // where the origin lies and the local vertices will do. The condition k + 2 < size skips an
    // incomplete last triangle.
    for (qsizetype k = 0; k + 2 < i.size(); k += 3)
        plate.volume += double(QVector3D::dotProduct(
                            v[i[k]], QVector3D::crossProduct(v[i[k + 1]], v[i[k + 2]])))
                        / 6.0;
    return plate;
}

// Without a state set the result is (-1, -1, -1), which no real colour equals, so a comparison
// fails instead of dereferencing null.
QVector3D colourOf(const QSharedPointer<TrelStateSet> &set)
{
    return set ? set->getUniform(QStringLiteral("material.diffuse"))->getValue().value<QVector3D>()
               : QVector3D(-1, -1, -1);
}

} // namespace

class tst_SupportManager : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void oneRunIsOneUndoStep();
    void existingSupportsGiveTwoSteps();
    void cancelAfterTheFirstResult();
    void failureEndsLikeACancel();
    void emptyRunPushesNothing();
    void delegateOperations();
    void callsBeforeRegistration();
    void colours();
    void movingFollowsTheTray();
    void baseFollowsLikeARebuild_data();
    void baseFollowsLikeARebuild();
    void turningByMirrorFlag_data();
    void turningByMirrorFlag();
    void zeroQuaternionIsANoOp();
    void mirroring();
    void copiesShareNothing();
    void removeAllWithoutDetachedPushesNothing();
    void exportMeshes();
    void projectRoundTrip();

private:
    // Not among the slots, so Qt Test does not run it as a test of its own.
    void startRun(FakeWorker &worker);

    QSharedPointer<TrelSupportManager> m;
    QSharedPointer<TrelSceneNode> container;
    QSharedPointer<QUndoStack> stack;
    CountingDelegate delegate;
    CountingDraw draw;
    QSharedPointer<TrelModelInstance> a, b;
};

// Runs before each test and each data row, so nothing carries over in the manager, the scene or
// the undo stack.
void tst_SupportManager::init()
{
    m = QSharedPointer<TrelSupportManager>::create();
    container = QSharedPointer<TrelSceneNode>::create();
    stack = QSharedPointer<QUndoStack>::create();
    // Qt accepts an undo limit only while the stack is empty, so it is set before anything is
    // pushed.
    stack->setUndoLimit(8);
    m->setSupportContainerNode(container);
    m->setUndoRedoStack(stack.data());
    // The delegate is a member that lives through all the tests. Assigning a new value clears its
    // counters and keeps the address that is registered next.
    delegate = CountingDelegate();
    m->addUIDelegate(&delegate);
    m->setRequestDrawCallBack(&draw);
    a = QSharedPointer<TrelModelInstance>::create();
    b = QSharedPointer<TrelModelInstance>::create();
}

// The stack goes first, so the commands on it are destroyed while the manager still exists.
void tst_SupportManager::cleanup()
{
    stack.reset();
    m.reset();
}

// Plays one generation run through real queued connections, wired as the slots expect them. It
// returns when the delegate has been told of a finish or a cancel. The counters must be zero on
// entry, or the wait would end before the run has; so a test calls it once.
void tst_SupportManager::startRun(FakeWorker &worker)
{
    QThread thread;
    // From here on the worker's slot runs in the other thread, and its signals are queued back to
    // the thread of the manager.
    worker.moveToThread(&thread);
    connect(&worker, &FakeWorker::sig_addInstanceSupport, m.data(),
            &TrelSupportManager::onAddSupportsToInstance);
    connect(&worker, &FakeWorker::sig_generateCommand, m.data(),
            &TrelSupportManager::onGenerateSupportCommand);
    connect(&worker, &FakeWorker::sig_generateFinish, m.data(),
            &TrelSupportManager::onGenerateSupportFinish);
    connect(&worker, &FakeWorker::sig_cancelSupportTask, m.data(),
            &TrelSupportManager::onCancelSupportTask);
    connect(m.data(), &TrelSupportManager::sig_startGenerateSupport, &worker,
            &FakeWorker::createSupport);
    thread.start();
    emit m->sig_startGenerateSupport();
    // The wait also runs the event loop, without which the queued results would never be delivered
    // to the manager.
    QTRY_VERIFY(delegate.finished + delegate.cancelled > 0);
    // Thread and worker are local objects; the thread must have ended before either is destroyed.
    thread.quit();
    thread.wait();
}

// The results of two models arrive as two signals and still become one command, so a single undo
// takes both models' supports away and a single redo brings them back.
void tst_SupportManager::oneRunIsOneUndoStep()
{
    FakeWorker worker;
    worker.results = {{a.data(), supportsFor(a.data(), {{0, 0}, {4, 0}})},
                      {b.data(), supportsFor(b.data(), {{20, 0}})}};
    startRun(worker);
    QCOMPARE(delegate.finished, 1);
    QCOMPARE(stack->count(), 1);
    QCOMPARE(container->getNumChildren(), 2u);
    QVERIFY(m->checkInstanceSupports(a.data()) && m->checkInstanceSupports(b.data()));
    // The command has taken over the results, so nothing is left pending for the next run.
    QVERIFY(m->generatedGroups().isEmpty());

    // Set up after the run, so it counts the undo's signal alone.
    QSignalSpy changed(m.data(), &TrelSupportManager::sig_supportChanged);
    stack->undo();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(container->getNumChildren(), 0u);
    QVERIFY(!m->checkInstanceSupports(a.data()) && !m->checkInstanceSupports(b.data()));
    stack->redo();
    QCOMPARE(container->getNumChildren(), 2u);
}

void tst_SupportManager::existingSupportsGiveTwoSteps()
{
    Generated old = supportsFor(a.data(), {{0, 0}});
    TrelSupportGroupMap groups{{a.data(), old.group}};
    TrelSupportListMap lists{{a.data(), old.pieces}};
    // Adding this way registers the supports without an undo step, which makes them a starting
    // state the test can count from.
    m->internalAddSupportByInstance(groups, lists);
    QCOMPARE(stack->count(), 0);

    // As the central widget does before a run: the old supports go first.
    m->onRemoveSupportsFromInstance({a.data()});
    FakeWorker worker;
    worker.results = {{a.data(), supportsFor(a.data(), {{1, 1}, {5, 1}})}};
    startRun(worker);
    // One step for the removal before the run and one for the new supports.
    QCOMPARE(stack->count(), 2);
    QCOMPARE(m->getSupportsByInstance(a.data())->size(), 11);
    stack->undo();
    stack->undo();
    // Compares the pointers: the two undos bring back the very list that was removed, not an equal
    // copy.
    QCOMPARE(m->getSupportsByInstance(a.data()), old.pieces);
}

// Removing the old supports was a step of its own before the run. A cancel drops what the run
// delivered and leaves that step on the stack, so the user can still get the old supports back.
void tst_SupportManager::cancelAfterTheFirstResult()
{
    Generated old = supportsFor(a.data(), {{0, 0}});
    m->internalAddSupportByInstance({{a.data(), old.group}}, {{a.data(), old.pieces}});
    m->onRemoveSupportsFromInstance({a.data()});
    QCOMPARE(stack->count(), 1);

    FakeWorker worker;
    worker.cancelAfterFirst = true;
    worker.results = {{a.data(), supportsFor(a.data(), {{1, 1}})},
                      {b.data(), supportsFor(b.data(), {{9, 9}})}};
    startRun(worker);
    QCOMPARE(delegate.cancelled, 1);
    QCOMPARE(delegate.finished, 0);
    QCOMPARE(stack->count(), 1);
    // Neither the removed group nor the pending one is in the scene after the cancel.
    QCOMPARE(container->getNumChildren(), 0u);
    QVERIFY(m->generatedGroups().isEmpty());
    stack->undo();
    QCOMPARE(m->getSupportsByInstance(a.data()), old.pieces);
}

// A failure after a first result must clear the pending groups like a cancel and tell the delegate
// so; it has no separate callback for failures here. No thread is needed, the slots are called
// directly.
void tst_SupportManager::failureEndsLikeACancel()
{
    m->onAddSupportsToInstance(a.data(), supportsFor(a.data(), {{0, 0}}).group,
                               PieceList::create());
    QCOMPARE(m->generatedGroups().size(), 1);
    m->onGenerateSupportFailed();
    QVERIFY(m->generatedGroups().isEmpty());
    QCOMPARE(delegate.cancelled, 1);
    QCOMPARE(stack->count(), 0);
}

void tst_SupportManager::emptyRunPushesNothing()
{
    // A second result for one model replaces the first; a run of empty lists is no step.
    m->onAddSupportsToInstance(a.data(), QSharedPointer<TrelGroup>::create(), PieceList::create());
    m->onAddSupportsToInstance(a.data(), QSharedPointer<TrelGroup>::create(), PieceList::create());
    // Pending results are kept by model, so two results for one model leave one entry.
    QCOMPARE(m->generatedGroups().size(), 1);
    // Goes through the normal end of a run: the command finds no pieces in any list and pushes
    // nothing.
    m->onGenerateSupportCommand();
    m->onGenerateSupportFinish();
    QCOMPARE(stack->count(), 0);
    QCOMPARE(container->getNumChildren(), 0u);
    // An empty group never counts as supports: the slice action lowers such a model.
    m->internalAddSupportByInstance({{a.data(), QSharedPointer<TrelGroup>::create()}},
                                    {{a.data(), PieceList::create()}});
    QVERIFY(!m->checkInstanceSupports(a.data()));
}

void tst_SupportManager::delegateOperations()
{
    Generated first = supportsFor(a.data(), {{0, 0}});
    m->internalAddSupportByInstance({{a.data(), first.group}}, {{a.data(), first.pieces}});
    // The selection has not been announced yet; supports just added count as selected by
    // themselves.
    QVERIFY(m->selectedSupportGroups().contains(a.data()));

    // An existing group stays.
    Generated second = supportsFor(a.data(), {{3, 3}});
    m->onAddSupportToTheInstance(a.data(), second.group, second.pieces);
    // The second group is neither merged in nor shown: the map, the list and the scene still hold
    // the first.
    QCOMPARE(m->getAllSupportGroups().value(a.data()), first.group);
    QCOMPARE(m->getSupportsByInstance(a.data()), first.pieces);
    QCOMPARE(container->getNumChildren(), 1u);

    // No supports: the out-arguments stay as they are.
    QSharedPointer<TrelGroup> group = second.group;
    PieceList pieces = second.pieces;
    // Starting from the second pair shows the difference: a call that cleared or replaced its
    // arguments for an unknown model would be noticed.
    m->onGetInstanceSupportInfo(b.data(), group, pieces);
    QCOMPARE(group, second.group);
    QCOMPARE(pieces, second.pieces);
    m->onGetInstanceSupportInfo(a.data(), group, pieces);
    QCOMPARE(group, first.group);

    // A new, unshared empty list for a model without supports.
    const PieceList none = m->getSupportsByInstance(b.data());
    QVERIFY(none && none->isEmpty());
    // Writes into the returned list and asks again. If the manager handed out a stored or common
    // empty list, the piece would now appear to belong to that model.
    none->append(first.pieces->first());
    QVERIFY(m->getSupportsByInstance(b.data())->isEmpty());
    QVERIFY(m->getSupportsByInstance(nullptr)->isEmpty());

    // Empty boxes are skipped.
    m->internalAddSupportByInstance({{b.data(), QSharedPointer<TrelGroup>::create()}},
                                    {{b.data(), PieceList::create()}});
    const TrelBoundingBoxf all = m->onGetAllBoundingBox();
    QVERIFY(all.valid());
    QCOMPARE(all.zMin(), 0.0f);
    // The support stands at x = 0 and has some width, so the box must reach to both sides.
    QVERIFY(all.xMin() < 0.0f && all.xMax() > 0.0f);

    m->onSelectedChanged({b.data()});
    // The model registered with an empty group can be selected, but has no valid box.
    QCOMPARE(m->selectedSupportGroups().keys(), QList<TrelModelInstance *>{b.data()});
    QVERIFY(!m->onGetSelectedBoundingBox().valid());
    m->onSelectedChanged({});
    QVERIFY(m->selectedSupportGroups().isEmpty());

    // Removing: out of the scene and the maps; unknown and null models change nothing.
    m->onRemoveSupportFromInstance(nullptr);
    m->onRemoveSupportFromInstance(a.data());
    QVERIFY(!m->getAllSupports().contains(a.data()));
    // The child that remains is the empty group registered for the other model.
    QCOMPARE(container->getNumChildren(), 1u);
    m->onSelectedMoving(nullptr, QVector3D(1, 0, 0));
    m->onSelectedBeginRotate(nullptr, QQuaternion());
}

// Calls that come before the container and the undo stack are set must warn and leave the maps
// empty. Qt Test fails the test if an announced message does not come, so the warnings themselves
// are checked too.
void tst_SupportManager::callsBeforeRegistration()
{
    TrelSupportManager fresh;
    Generated g = supportsFor(a.data(), {{0, 0}});
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no container node"));
    fresh.internalAddSupportByInstance({{a.data(), g.group}}, {{a.data(), g.pieces}});
    QVERIFY(fresh.getAllSupports().isEmpty());
    // Collecting a result needs no container; it is the command after it that needs the stack.
    fresh.onAddSupportsToInstance(a.data(), g.group, g.pieces);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no undo stack"));
    fresh.onGenerateSupportCommand();
    QVERIFY(fresh.getAllSupports().isEmpty());
}

void tst_SupportManager::colours()
{
    Generated ga = supportsFor(a.data(), {{0, 0}});
    Generated gb = supportsFor(b.data(), {{9, 0}});
    m->internalAddSupportByInstance({{a.data(), ga.group}, {b.data(), gb.group}},
                                    {{a.data(), ga.pieces}, {b.data(), gb.pieces}});
    m->onSelectedChanged({a.data()});
    m->setCurrentOperationMode(TrelOperationMode::SupportEdit);
    // Leaving support editing has to bring the general colours back, told apart by selection: the
    // first model is selected, the second is not.
    m->setCurrentOperationMode(TrelOperationMode::Move);
    QCOMPARE(ga.group->getStateSet(), m->generalSelectedStateSet());
    QCOMPARE(gb.group->getStateSet(), m->generalUnselectStateSet());
    QCOMPARE(colourOf(m->generalUnselectStateSet()),
             QVector3D(82 / 255.f, 196 / 255.f, 26 / 255.f));
    // Both state sets carry the same uniform but with different flags, so mixing the sets up would
    // show here.
    QCOMPARE(m->generalSelectedStateSet()->getUniformFlags(QStringLiteral("material.diffuse")), 2u);
    QCOMPARE(m->editSelectedStateSet()->getUniformFlags(QStringLiteral("material.diffuse")), 4u);

    // Automatic supports: one colour, selected or not; a pending group is coloured too.
    Generated pending = supportsFor(b.data(), {{30, 0}});
    m->setCurrentOperationMode(TrelOperationMode::AutoSupport);
    // This model already has supports, so its registered group and its pending one exist side by
    // side, and both must take the colour.
    m->onAddSupportsToInstance(b.data(), pending.group, pending.pieces);
    QCOMPARE(ga.group->getStateSet(), m->editUnselectStateSet());
    QCOMPARE(gb.group->getStateSet(), m->editUnselectStateSet());
    QCOMPARE(pending.group->getStateSet(), m->editUnselectStateSet());
    // Drops the pending group, so the steps below see registered supports alone.
    m->onCancelSupportTask();

    // Support editing: a selected piece below the threshold looks unselected, touch
    // pieces keep theirs.
    const auto touch = ga.pieces->at(0), body = ga.pieces->at(3), head = ga.pieces->at(1);
    // Marks the touch piece with a set that support editing does not hand out in these checks, so
    // a recolouring would be noticed.
    touch->setStateSet(m->generalUnselectStateSet());
    // The two alphas lie on either side of the threshold: both pieces are selected, yet the body
    // at 0.3 gets the unselected look and the head at 0.8 the selected one.
    body->setColorAlpha(0.3f);
    head->setColorAlpha(0.8f);
    m->onInternalBoxSeleteSupport({{a.data(), PieceList::create(TrelSupportList{body, head})}});
    m->setCurrentOperationMode(TrelOperationMode::SupportEdit);
    QCOMPARE(body->getStateSet(), m->editUnselectTransparentStateSet());
    QCOMPARE(head->getStateSet(), m->editSelectedTransparentStateSet());
    QCOMPARE(touch->getStateSet(), m->generalUnselectStateSet());

    // Mode 0 is stored as 2; other tools leave the colours.
    m->setCurrentOperationMode(0);
    QCOMPARE(m->currentOperationMode(), 2);
    // With the state set cleared, a mode that recoloured the group would leave one behind.
    ga.group->setStateSet(nullptr);
    m->setCurrentOperationMode(7);
    QVERIFY(!ga.group->getStateSet());
}

void tst_SupportManager::movingFollowsTheTray()
{
    Generated g = supportsFor(a.data(), {{0, 0}, {6, 0}, {3, 5}});
    m->internalAddSupportByInstance({{a.data(), g.group}}, {{a.data(), g.pieces}});
    // The base is the last piece of the list, after three supports of five pieces.
    const auto base = qSharedPointerDynamicCast<TrelSupportBase>(g.pieces->last());
    // Copied, because moving may write to the mesh the pointer leads to.
    const QList<QVector3D> before = *base->getData()->getVertexArray();
    const QVector3D baseAt = base->getPosition();

    m->onSelectedMoving(a.data(), QVector3D(10, -4, 0));
    const auto foot = qSharedPointerDynamicCast<TrelSupportFoot>(g.pieces->at(4));
    // Piece and node each keep the position, and both have to follow; the next operation works
    // from the node.
    QCOMPARE(foot->endPoint(), QVector3D(10, -4, 0));
    QCOMPARE(foot->treeRelation()->endPoint, QVector3D(10, -4, 0));
    QCOMPARE(g.pieces->at(0)->getPosition(), QVector3D(10, -4, 10));
    QCOMPARE(base->getPosition(), baseAt + QVector3D(10, -4, 0));
    // The same outline (the mesh is centred on the piece).
    const QList<QVector3D> after = *base->getData()->getVertexArray();
    QCOMPARE(after.size(), before.size());
    // Compares vertex by vertex, so the order must be kept as well as the shape.
    for (qsizetype k = 0; k < after.size(); ++k)
        QVERIFY((after[k] - before[k]).length() < 1e-4f);
    // The points come to the base's height with the first update.
    QCOMPARE(base->treeRelation()->points.first(), QVector3D(10, -4, base->getPosition().z()));
}

// A row is either a shift or a turn: with degrees at 0 the model is moved, otherwise it is turned
// and the shift is not used. The last two rows change a point beforehand, so the mesh no longer
// matches its node.
void tst_SupportManager::baseFollowsLikeARebuild_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QVector3D>("shift");
    QTest::addColumn<float>("degrees");
    QTest::addColumn<bool>("footEditedFirst");
    const int linear = TrelSupportParam::BASE_LINEAR, full = TrelSupportParam::BASE_FULL,
              lattice = TrelSupportParam::BASE_TRIANGULAR;
    QTest::newRow("linear, shifted") << linear << QVector3D(10.25f, -4.5f, 0) << 0.0f << false;
    QTest::newRow("linear, shifted and lifted") << linear << QVector3D(3, 2, 5) << 0.0f << false;
    QTest::newRow("linear, turned 37 degrees") << linear << QVector3D() << 37.0f << false;
    QTest::newRow("linear, turned back 90 degrees") << linear << QVector3D() << -90.0f << false;
    QTest::newRow("full, shifted") << full << QVector3D(-7, 1.5f, 0) << 0.0f << false;
    QTest::newRow("full, turned 30 degrees") << full << QVector3D() << 30.0f << false;
    QTest::newRow("triangular, turned 30 degrees") << lattice << QVector3D() << 30.0f << false;
    QTest::newRow("linear, a foot edited, then shifted")
        << linear << QVector3D(5, 0, 0) << 0.0f << true;
    QTest::newRow("linear, a foot edited, then turned") << linear << QVector3D() << 20.0f << true;
}

// A base that follows a move or a turn of its model is the base a rebuild from the moved
// feet gives: the same plate in the same place, up to the builder's 0.01 mm grid (a shift
// may move the built plate; a turn may not, see the turned rows).
void tst_SupportManager::baseFollowsLikeARebuild()
{
    QFETCH(int, style);
    QFETCH(QVector3D, shift);
    QFETCH(float, degrees);
    QFETCH(bool, footEditedFirst);
    // Feet of an arch, not symmetric in any axis, round a model standing at (3, 2).
    const QList<QVector3D> feet{{0, 0, 0},  {4, -1, 0}, {8, 0, 0},   {11, 3, 0},
                                {13, 7, 0}, {2, 4, 0},  {-2, 3, 0},  {-3, 7, 0},
                                {6, 2, 0},  {9, 9, 0},  {15, 11, 0}, {-4, 11, 0}};
    // The turn goes round the model's position, not the origin, and the expected feet below use
    // the same centre.
    a->setPosition(QVector3D(3, 2, 0));
    const auto s = TrelSupportParam::BaseStyle(style);
    const auto base = styledBase(feet, s, a.data());
    auto pieces = PieceList::create(TrelSupportList{base});
    auto group = QSharedPointer<TrelGroup>::create();
    group->addChild(base);
    m->internalAddSupportByInstance({{a.data(), group}}, {{a.data(), pieces}});
    QList<QVector3D> start = feet;
    // Foot 8 goes from (6, 2) to (6, 6), well within the outer feet, so the box of the points
    // stays the same and cannot give the change away.
    if (footEditedFirst) {
        // The node's points changed inside their box without a rebuild: the base is no
        // longer the one its points give.
        base->treeRelation()->points[8] = QVector3D(6, 6, 0);
        start[8] = QVector3D(6, 6, 0);
    }
    const QVector3D centre(3, 2, 0);
    const QQuaternion q = QQuaternion::fromAxisAndAngle(0, 0, 1, degrees);
    TrelGeneralSupportFactory1 f;
    // One step forth and one back: each ends where a rebuild from the moved feet would.
    for (const bool forth : {true, false}) {
        // The step back starts from the moved base and uses the opposite shift or turn, so errors
        // that build up over the two steps are seen.
        if (degrees != 0.0f)
            m->onSelectedBeginRotate(a.data(), forth ? q : q.inverted());
        else
            m->onSelectedMoving(a.data(), forth ? shift : -shift);
        // After the step back the feet are expected where they started. Forth, a foot is turned
        // round the centre: for -90 degrees (4, -1) is (1, -3) from the centre, turns to (-3, -1)
        // and ends at (0, 1).
        QList<QVector3D> expected = start;
        if (forth) {
            for (QVector3D &p : expected)
                p = degrees != 0.0f ? q.rotatedVector(p - centre) + centre : p + shift;
        }
        // Compared in x and y alone, since the points take the height of the base when it follows.
        const QList<QVector3D> &moved = base->treeRelation()->points;
        QCOMPARE(moved.size(), expected.size());
        for (qsizetype k = 0; k < moved.size(); ++k)
            QVERIFY2(QVector2D(moved[k] - expected[k]).length() < 1e-4f,
                     qPrintable(QString("point %1").arg(k)));
        const auto rebuilt = f.createSupportBaseInstance(expected, QVector3D(), s, 1.001f, 0.4f);
        const Plate got = plateOf(*base), want = plateOf(*rebuilt);
        // An empty rebuild would match an empty base and make the ratio below a division by zero.
        QVERIFY(want.triangles > 0);
        // The count is compared for shifts alone. A turned outline meets the builder's grid
        // differently and may be cut into other triangles, so turns are judged by volume and box.
        if (degrees == 0.0f)
            QCOMPARE(got.triangles, want.triangles);
        // Allows 0.2 percent of the volume, and the box below 0.02 mm, two steps of the builder's
        // grid.
        QVERIFY2(std::abs(got.volume / want.volume - 1.0) < 2e-3,
                 qPrintable(QString("volume %1 against %2").arg(got.volume).arg(want.volume)));
        for (int axis = 0; axis < 3; ++axis) {
            QVERIFY2(std::abs(got.low[axis] - want.low[axis]) < 0.02f,
                     qPrintable(QString("low %1: %2 against %3")
                                    .arg(axis)
                                    .arg(got.low[axis])
                                    .arg(want.low[axis])));
            QVERIFY2(std::abs(got.high[axis] - want.high[axis]) < 0.02f,
                     qPrintable(QString("high %1: %2 against %3")
                                    .arg(axis)
                                    .arg(got.high[axis])
                                    .arg(want.high[axis])));
        }
    }
}

// The flag holds one bit per axis. An odd number of mirrored axes reverses the sense of a turn, an
// even number cancels out: 1, 2, 4 and 7 have one or three bits set and turn backwards, while 0,
// 3, 5 and 6 turn as given.
void tst_SupportManager::turningByMirrorFlag_data()
{
    QTest::addColumn<int>("mirror");
    QTest::addColumn<bool>("inverse");
    for (int flag = 0; flag < 8; ++flag)
        QTest::addRow("mirror flag %d", flag)
            << flag << (flag == 1 || flag == 2 || flag == 4 || flag == 7);
}

// The supports must turn the way the mirrored model does, so the manager has to invert the
// quaternion for the odd flags. The flag is set before the turn, which reads it.
void tst_SupportManager::turningByMirrorFlag()
{
    QFETCH(int, mirror);
    QFETCH(bool, inverse);
    a->setMirrorFlag(mirror);
    a->setPosition(QVector3D(0, 0, 0));
    Generated g = supportsFor(a.data(), {{5, 0}, {0, 3}});
    // A connection between the two bodies.
    TrelGeneralSupportFactory1 f;
    // Runs from the first body at z = 2 to the second at z = 4, so its two ends turn to different
    // places.
    auto conn = withNode(f.createSupportConnectionInstance(TrelSupportParam::SHAPE_OCTAGON,
                                                           {5, 0, 2}, {0, 3, 4}, 0.2f, 0.2f),
                         Node::SUPPORT_CONNECTION, {5, 0, 2}, {0, 3, 4}, 0.2f);
    // Plain pointers to the body nodes at 3 and 5 + 3 = 8. They hold only while the turn changes
    // the nodes in place and does not replace them.
    conn->treeRelation()->connectedBodies
        = {g.pieces->at(3)->treeRelation().data(), g.pieces->at(8)->treeRelation().data()};
    g.pieces->append(conn);
    m->internalAddSupportByInstance({{a.data(), g.group}}, {{a.data(), g.pieces}});

    const QQuaternion q = QQuaternion::fromAxisAndAngle(0, 0, 1, 90);
    m->onSelectedBeginRotate(a.data(), q);
    // Turned by 90 degrees the foot at (5, 0, 0) comes to (0, 5, 0), and to (0, -5, 0) when
    // inverted.
    const QVector3D expected = (inverse ? q.inverted() : q).rotatedVector(QVector3D(5, 0, 0));
    const auto foot = qSharedPointerDynamicCast<TrelSupportFoot>(g.pieces->at(4));
    QVERIFY((foot->endPoint() - expected).length() < 1e-4f);
    // A turn about z leaves a vertical direction as it is.
    QCOMPARE(foot->treeRelation()->direction, QVector3D(0, 0, -1));
    // The connection still joins the two bodies: its ends turned with them.
    const QVector3D connEnd = (inverse ? q.inverted() : q).rotatedVector(QVector3D(0, 3, 4));
    QVERIFY((conn->treeRelation()->endPoint - connEnd).length() < 1e-4f);
    // Still the same node object, so the link has survived the turn.
    QCOMPARE(conn->treeRelation()->connectedBodies.first(), g.pieces->at(3)->treeRelation().data());
}

// Rotating with a zero quaternion sends a vector to zero, so without a check the pieces would
// collapse into the centre. The mirror flag is set so that the call also takes the inverting path,
// where the inverse of zero is zero again.
void tst_SupportManager::zeroQuaternionIsANoOp()
{
    a->setMirrorFlag(1);
    Generated g = supportsFor(a.data(), {{5, 0}});
    m->internalAddSupportByInstance({{a.data(), g.group}}, {{a.data(), g.pieces}});
    m->onSelectedBeginRotate(a.data(), QQuaternion(0, 0, 0, 0));
    QCOMPARE(g.pieces->at(0)->getPosition(), QVector3D(5, 0, 10));
}

// Calls the mirror on the list of pieces directly, with the axis as a number, 1 for x and 2 for y,
// and the coordinate of the plane. The supports are not registered, so the pieces and nodes passed
// in are what changes.
void tst_SupportManager::mirroring()
{
    Generated g = supportsFor(a.data(), {{3, 1}, {7, 2}});
    // A slanted body to see directions flip.
    g.pieces->at(3)->treeRelation()->direction = QVector3D(0.6f, 0.0f, -0.8f);
    QList<QVector3D> starts;
    for (const auto &p : std::as_const(*g.pieces))
        starts.append(p->treeRelation()->startPoint);

    // In the plane x = 3 the vertical support at x = 3 stays where it is.
    m->onMirrorSupports(a.data(), g.pieces, 1, 3.0f);
    QCOMPARE(g.pieces->at(4)->treeRelation()->endPoint, QVector3D(3, 1, 0));
    QCOMPARE(g.pieces->at(0)->getPosition(), QVector3D(3, 1, 10));
    // The second foot at x = 7 goes to 2 * 3 - 7 = -1.
    QCOMPARE(g.pieces->at(5 + 4)->treeRelation()->endPoint, QVector3D(-1, 2, 0));
    // The direction is mirrored as a vector: its x changes sign and the plane's coordinate plays
    // no part.
    QCOMPARE(g.pieces->at(3)->treeRelation()->direction.x(), -0.6f);
    QCOMPARE(g.pieces->at(4)->treeRelation()->direction, QVector3D(0, 0, -1));
    // Twice restores everything.
    m->onMirrorSupports(a.data(), g.pieces, 1, 3.0f);
    // Takes in the start points of the whole list, base included.
    for (qsizetype k = 0; k < g.pieces->size(); ++k)
        QVERIFY((g.pieces->at(k)->treeRelation()->startPoint - starts[k]).length() < 1e-5f);
    QCOMPARE(g.pieces->at(3)->treeRelation()->direction.x(), 0.6f);
    // y leaves x alone.
    m->onMirrorSupports(a.data(), g.pieces, 2, 0.0f);
    // Mirrored in y = 0 the foot at y = 2 goes to -2, while x is back at 7 from the double
    // mirroring.
    QCOMPARE(g.pieces->at(9)->treeRelation()->endPoint, QVector3D(7, -2, 0));
    const auto base = qSharedPointerDynamicCast<TrelSupportBase>(g.pieces->last());
    // The base's node lists the feet in the order of the supports, so point 1 must agree with the
    // second foot.
    QCOMPARE(base->treeRelation()->points.at(1), QVector3D(7, -2, 0));
    QVERIFY(!base->getData()->isEmpty());

    // A base without points keeps them.
    auto empty = basePiece({}, a.data());
    // Without feet there is nothing to build a plate from; the update must cope with the empty
    // list.
    m->updateSupportInstanceByX(empty->treeRelation(), 1.0f);
    QVERIFY(empty->treeRelation()->points.isEmpty());
}

// A copy needs its own pieces and nodes and its own links between them. A single pointer left over
// from the source would let an edit of one model reach the other.
void tst_SupportManager::copiesShareNothing()
{
    Generated g = supportsFor(a.data(), {{0, 0}, {4, 0}});
    auto copyGroup = QSharedPointer<TrelGroup>::create();
    auto copies = PieceList::create();
    // Fills the group and the list the caller passes in and does not register them; that is done
    // further down.
    m->onCopySupportsToInstance(b.data(), g.pieces, QVector3D(20, 0, 0), copyGroup, copies);
    QCOMPARE(copies->size(), g.pieces->size());
    QCOMPARE(copyGroup->getNumChildren(), unsigned(g.pieces->size()));
    for (qsizetype k = 0; k < copies->size(); ++k) {
        const auto &c = copies->at(k);
        const auto &o = g.pieces->at(k);
        QVERIFY(c != o);
        QVERIFY(c->treeRelation() != o->treeRelation());
        QCOMPARE(c->instance(), b.data());
        QCOMPARE(c->treeRelation()->startPoint,
                 o->treeRelation()->startPoint + QVector3D(20, 0, 0));
        // The copied node must lead back to the copied piece. A link taken over as it was would
        // still name the source's piece.
        QCOMPARE(c->treeRelation()->supportInstance.toStrongRef(), c);
        QCOMPARE(c->getSupportDataType(), o->getSupportDataType());
    }
    // The copies form the same chains among themselves.
    QCOMPARE(copies->at(1)->treeRelation()->preNodes.first(), copies->at(0)->treeRelation());
    QCOMPARE(copies->at(0)->treeRelation()->nextNode.toStrongRef(), copies->at(1)->treeRelation());

    // Editing the copy leaves the source alone.
    m->internalAddSupportByInstance({{b.data(), copyGroup}}, {{b.data(), copies}});
    // Works on the copies through the manager, first moving and then removing them, with the
    // source checked after each.
    m->onSelectedMoving(b.data(), QVector3D(0, 5, 0));
    QCOMPARE(g.pieces->at(0)->getPosition(), QVector3D(0, 0, 10));
    m->onRemoveSupportFromInstance(b.data());
    QCOMPARE(g.pieces->at(0)->treeRelation()->startPoint, QVector3D(0, 0, 10));
}

// Neither model has supports, so nothing gets detached and no empty step may end up in the undo
// history.
void tst_SupportManager::removeAllWithoutDetachedPushesNothing()
{
    m->onRemoveSupportsFromInstance({a.data(), b.data()});
    m->onRemoveSupportsDetached();
    QCOMPARE(stack->count(), 0);
}

void tst_SupportManager::exportMeshes()
{
    Generated g = supportsFor(a.data(), {{2, 3}});
    m->internalAddSupportByInstance({{a.data(), g.group}}, {{a.data(), g.pieces}});
    const QList<TrelExportMesh> meshes = m->supportMeshesOf(a.data());
    // One mesh per piece in the order of the list, which is why index 4 below is the foot.
    QCOMPARE(meshes.size(), g.pieces->size());
    // The foot's lowest corner lies on the tray, under the support.
    float low = 1e9f;
    // The vertices are local to the piece; the placement takes them to the tray before their
    // height is read.
    for (const QVector3D &v : meshes.at(4).vertices)
        low = std::min(low, meshes.at(4).placement.map(v).z());
    QVERIFY(std::abs(low) < 1e-4f);
    QVERIFY(m->supportMeshesOf(b.data()).isEmpty());
}

// Takes the supports of one manager through the project bridge into a second one with another
// model, as saving and opening do, and expects the same pieces at the same places.
void tst_SupportManager::projectRoundTrip()
{
    Generated g = supportsFor(a.data(), {{2, 3}, {6, 3}});
    m->internalAddSupportByInstance({{a.data(), g.group}}, {{a.data(), g.pieces}});

    // Saving takes each model's pieces from the manager; opening hands them back in.
    TrelSupportProjectBridge bridge;
    const TrelSupportListMap saved = m->getAllSupports();
    const TrelSupportChains chains = bridge.chainsOf(*a, *saved.value(a.data()));
    TrelSupportManager opened;
    opened.setSupportContainerNode(QSharedPointer<TrelSceneNode>::create());
    const auto model = QSharedPointer<TrelModelInstance>::create();
    auto back = bridge.buildSupports(model, chains.nodes, nullptr);
    QVERIFY(back.pieces && back.group);
    // The new model has no supports yet; for a model that has some this call would keep the old
    // group.
    opened.onAddSupportToTheInstance(model.data(), back.group, back.pieces);
    QVERIFY(opened.checkInstanceSupports(model.data()));
    const PieceList read = opened.getSupportsByInstance(model.data());
    QCOMPARE(read->size(), g.pieces->size());
    // The chains need not come back in the order of the original list, so the start points are
    // sorted by x, then y, then z before comparing. Touch and head share a start point, as do
    // joint and body, so the lists hold duplicates and a lost piece still shows.
    QList<QVector3D> before, after;
    for (const auto &p : std::as_const(*g.pieces))
        before.append(p->treeRelation()->startPoint);
    for (const auto &p : std::as_const(*read))
        after.append(p->treeRelation()->startPoint);
    // The vectors are taken by value and are not const, because std::tie needs references to their
    // components.
    std::sort(before.begin(), before.end(), [](auto x, auto y) {
        return std::tie(x[0], x[1], x[2]) < std::tie(y[0], y[1], y[2]);
    });
    std::sort(after.begin(), after.end(), [](auto x, auto y) {
        return std::tie(x[0], x[1], x[2]) < std::tie(y[0], y[1], y[2]);
    });
    QCOMPARE(after, before);
}

TREL_TEST_GUI_MAIN(tst_SupportManager)
#include "tst_supportmanager.moc"
