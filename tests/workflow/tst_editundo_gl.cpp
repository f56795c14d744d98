#include "TrelTestMain.h"

#include "dental/TrelGumLineManager.h"
#include "meshfix/ui/TrelRepairModelWnd.h"
#include "meshtools/TrelBoolOperationHelper.h"
#include "modelio/TrelSceneInfoManager.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/Singleton.h"
#include "scene/TrelGetModelDataVisitor.h"
#include "scene/TrelMeshPreparation.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelOperationMode.h"
#include "scenegraph/TrelGroup.h"
#include "support/TrelSupportFactory.h"
#include "support/TrelSupportInstance.h"
#include "support/TrelSupportManager.h"
#include "support/TrelSupportParam.h"
#include "support/TrelSupportPieceBuilder.h"
#include "support/TrelSupportTreeData.h"
#include "view/TrelWorldView.h"
#include "workflow/TrelCopyUI.h"
#include "workflow/TrelDentalTools.h"
#include "workflow/TrelMainWidget.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QSurfaceFormat>
#include <QUndoStack>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

// Every edit of a model in place, on a dental arch with supports and a raft, through the
// window's own wiring: one undo gives back exactly the scene before it, one redo the scene
// after it.

namespace {

using Node = TrelSupportTreeData;
using NodePtr = QSharedPointer<TrelSupportTreeData>;

// FNV-1a over the bytes of plain values.
struct Digest
{
    quint64 h = 1469598103934665603ull;
    template<typename T>
    void add(const T &v)
    {
        const auto *p = reinterpret_cast<const unsigned char *>(&v);
        for (size_t i = 0; i < sizeof(T); ++i)
            h = (h ^ p[i]) * 1099511628211ull;
    }
    template<typename T>
    void addList(const QList<T> *list)
    {
        add(list ? list->size() : qsizetype(-1));
        if (list)
            for (const T &v : *list)
                add(v);
    }
};

TrelModelData *meshOf(TrelModelInstance *instance)
{
    TrelGetModelDataVisitor visitor;
    instance->accept(visitor);
    return visitor.modelData();
}

// A horseshoe of an arch: half an annulus (radii 15 and 25 mm) 8 mm high, closed, its front
// over the tray's centre, in 16 segments.
QSharedPointer<TrelModelInstance> addArch(TrelModelInstanceManager *manager)
{
    // n segments round the arch, m rings across its top and bottom, so that a brush finds
    // a patch to raise.
    const int n = 32, m = 6;
    QList<QVector3D> v;
    for (int i = 0; i <= n; ++i) {
        const float a = float(M_PI) * float(i) / float(n);
        for (int j = 0; j <= m; ++j) {
            const float r = 15.0f + 10.0f * float(j) / float(m);
            for (const float z : {0.0f, 8.0f})
                v << QVector3D(r * std::cos(a), r * std::sin(a) - 20.0f, z);
        }
    }
    const auto bottom = [](int i, int j) { return unsigned((i * (m + 1) + j) * 2); };
    const auto top = [](int i, int j) { return unsigned((i * (m + 1) + j) * 2 + 1); };
    QList<unsigned int> f;
    const auto quad
        = [&f](unsigned a, unsigned b, unsigned c, unsigned d) { f << a << b << c << a << c << d; };
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < m; ++j) {
            quad(top(i, j), top(i, j + 1), top(i + 1, j + 1), top(i + 1, j));
            quad(bottom(i, j), bottom(i + 1, j), bottom(i + 1, j + 1), bottom(i, j + 1));
        }
        quad(bottom(i, m), bottom(i + 1, m), top(i + 1, m), top(i, m));
        quad(bottom(i, 0), top(i, 0), top(i + 1, 0), bottom(i + 1, 0));
    }
    for (int j = 0; j < m; ++j) {
        quad(bottom(0, j), bottom(0, j + 1), top(0, j + 1), top(0, j));
        quad(bottom(n, j), top(n, j), top(n, j + 1), bottom(n, j + 1));
    }
    auto data = QSharedPointer<TrelModelData>::create();
    data->setVertexArray(QSharedPointer<QList<QVector3D>>::create(v));
    data->setIndiceArray(QSharedPointer<QList<unsigned int>>::create(f));
    data->setPickedFaceArray(QSharedPointer<QList<QVector2D>>::create(f.size(), QVector2D()));
    TrelMeshPreparation::rebuildArrays(*data);
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(data);
    instance->setName(QStringLiteral("arch"));
    auto entry = TrelModelInstanceManager::EntryPtr::create();
    entry->instance = instance;
    manager->addInstanceEntryListWithoutLocation({entry});
    return instance;
}

// Posts under the arch with a full raft under their feet, as a generation leaves them.
void giveSupports(TrelSupportManager *supports, TrelModelInstance *arch)
{
    QList<NodePtr> nodes;
    for (const QPointF &at : {QPointF(-20, -20), QPointF(0, 0), QPointF(20, -20)}) {
        const QVector3D t(float(at.x()), float(at.y()), 6), h = t - QVector3D(0, 0, 1),
                                                            b(float(at.x()), float(at.y()), 1),
                                                            g(float(at.x()), float(at.y()), 0);
        QList<NodePtr> chain;
        const auto node
            = [](Node::SupportDataType type, QVector3D s, QVector3D e, float r1, float r2) {
                  auto n = NodePtr::create();
                  n->type = type;
                  n->startPoint = s;
                  n->endPoint = e;
                  n->startRadius = r1;
                  n->endRadius = r2;
                  return n;
              };
        chain << node(Node::SUPPORT_TOUCH, t, t, 0.3f, 0.3f)
              << node(Node::SUPPORT_HEAD, t, h, 0.3f, 0.5f)
              << node(Node::SUPPORT_JOINT, h, h, 0.5f, 0.5f)
              << node(Node::SUPPORT_BODY, h, b, 0.5f, 0.5f)
              << node(Node::SUPPORT_FOOT, b, g, 0.5f, 0.5f);
        for (qsizetype k = 1; k < chain.size(); ++k) {
            chain[k]->preNodes.append(chain[k - 1]);
            chain[k - 1]->nextNode = chain[k];
        }
        nodes += chain;
    }
    auto group = QSharedPointer<TrelGroup>::create();
    auto pieces = QSharedPointer<TrelSupportList>::create();
    TrelGeneralSupportFactory1 factory;
    TrelSupportPieceBuilder builder(factory, arch, group, pieces);
    for (const NodePtr &n : std::as_const(nodes))
        builder.build(n);
    TrelSupportPieceBuilder::BaseSettings base;
    base.style = TrelSupportParam::BASE_FULL;
    builder.buildBase(nodes, base);
    supports->internalAddSupportByInstance({{arch, group}}, {{arch, pieces}});
}

// What an undo has to give back, model by model in the scene's order.
struct SceneState
{
    QList<TrelModelInstance *> models;
    quint64 meshes = 0;
    int supports = 0;
    quint64 supportDigest = 0;
    quint64 raft = 0;
    QList<bool> repairMarks;
    int drawnPieces = 0;

    static SceneState of(TrelMainWidget &widget)
    {
        SceneState s;
        TrelSupportManager *supports = widget.getSupportManager();
        Digest mesh, support, raft;
        s.models = widget.getModelInstanceManager()->getAllInstances();
        for (TrelModelInstance *model : std::as_const(s.models)) {
            if (const TrelModelData *data = meshOf(model)) {
                mesh.addList(data->getVertexArray());
                mesh.addList(data->getIndexArray());
                mesh.addList(data->getNormalArray());
                mesh.addList(data->getPickedFaceArray());
            }
            mesh.add(model->getPosition());
            mesh.add(model->getAttitude());
            mesh.add(model->getScale());
            s.repairMarks << model->getNeedRepairTopoFlag();
            const QSharedPointer<TrelSupportList> list = supports->getSupportsByInstance(model);
            const QSharedPointer<TrelGroup> group = supports->getAllSupportGroups().value(model);
            s.drawnPieces += group ? int(group->getNumChildren()) : 0;
            for (const QSharedPointer<TrelSupportInstance> &piece : std::as_const(*list)) {
                const NodePtr node = piece ? piece->treeRelation() : NodePtr();
                if (!node)
                    continue;
                if (node->type == Node::SUPPORT_BASE) {
                    raft.add(int(node->baseStyle));
                    raft.addList(&node->points);
                    continue;
                }
                ++s.supports;
                support.add(int(node->type));
                support.add(node->startPoint);
                support.add(node->endPoint);
                support.add(piece->getPosition());
            }
        }
        s.meshes = mesh.h;
        s.supportDigest = support.h;
        s.raft = raft.h;
        return s;
    }
};

bool operator==(const SceneState &a, const SceneState &b)
{
    return a.models == b.models && a.meshes == b.meshes && a.supports == b.supports
           && a.supportDigest == b.supportDigest && a.raft == b.raft
           && a.repairMarks == b.repairMarks && a.drawnPieces == b.drawnPieces;
}

char *toString(const SceneState &s)
{
    return QTest::toString(QStringLiteral("models %1 mesh %2 supports %3/%4 raft %5 marks %6 "
                                          "drawn %7")
                               .arg(s.models.size())
                               .arg(s.meshes, 0, 16)
                               .arg(s.supports)
                               .arg(s.supportDigest, 0, 16)
                               .arg(s.raft, 0, 16)
                               .arg(s.repairMarks.count(true))
                               .arg(s.drawnPieces));
}

void markTriangles(TrelModelInstance *model, const QList<int> &triangles)
{
    QList<int> corners;
    for (int t : triangles)
        corners << 3 * t << 3 * t + 1 << 3 * t + 2;
    meshOf(model)->setSelectFaceIndexs(corners, false);
}

bool sceneSettled(TrelMainWidget &widget)
{
    return !widget.getModelInstanceManager()->isModelEditOpen();
}

} // namespace

class tst_EditUndo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void oneUndoGivesTheSceneBack_data();
    void oneUndoGivesTheSceneBack();
    void undoWaitsForTheJob();

private:
    void makeWidget();
    std::unique_ptr<TrelMainWidget> m_widget;
};

void tst_EditUndo::initTestCase()
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setDepthBufferSize(24);
    QSurfaceFormat::setDefaultFormat(format);
    TrelPrinterTypeMgr::getInstance()->updatePrinterType(QStringLiteral("KOVA"));
}

void tst_EditUndo::makeWidget()
{
    m_widget = std::make_unique<TrelMainWidget>();
    m_widget->init();
    m_widget->changeState(TrelMainWidget::WorkFlowFile);
    m_widget->resize(1024, 700);
    m_widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_widget.get()));
}

void tst_EditUndo::cleanup()
{
    TrelBoolOperationHelper::GetInstance()->removeAllChildren();
    TrelModelInstanceManager::getInstance()->removeAllInstanceEntryList();
    TrelSupportManager::getInstance()->releaseSupports();
    TrelSupportParam::Instance()->setBaseStyle(TrelSupportParam::BASE_LINEAR);
    m_widget.reset();
}

using Edit = std::function<void(TrelMainWidget &, TrelModelInstance *)>;
Q_DECLARE_METATYPE(Edit)

void tst_EditUndo::oneUndoGivesTheSceneBack_data()
{
    QTest::addColumn<Edit>("prepare");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<bool>("changesModels");

    const Edit nothing = [](TrelMainWidget &, TrelModelInstance *) {};
    // The marks are part of what the undo gives back: made before, they come back marked.
    QTest::newRow("trimming delete") << Edit([](TrelMainWidget &, TrelModelInstance *arch) {
        markTriangles(arch, {0, 1, 2, 3});
    }) << Edit([](TrelMainWidget &w, TrelModelInstance *) {
        w.view()->deleteSelectModelTrangleFace();
    }) << true;
    // A hole, outside the history, for the repair to close.
    const Edit hole = [](TrelMainWidget &, TrelModelInstance *arch) {
        markTriangles(arch, {0, 1});
        meshOf(arch)->deleteAdgesRetopo();
        arch->setNeedRepairTopoFlag(true);
    };
    QTest::newRow("repair model") << hole << Edit([](TrelMainWidget &w, TrelModelInstance *) {
        const int index = w.undoRedoStack()->index();
        emit w.findChild<TrelRepairModelWnd *>()->sigCGALRepairModel(0.0, 0);
        QTRY_VERIFY_WITH_TIMEOUT(w.undoRedoStack()->index() > index, 30000);
    }) << true;
    // A stroke of the editor's brush over the arch's top, press to release.
    QTest::newRow("bump stroke") << nothing << Edit([](TrelMainWidget &w, TrelModelInstance *) {
        w.onChangeOperationMode(TrelOperationMode::DentalEditor);
        TrelWorldView *view = w.view();
        view->onOperationModeChanged(TrelOperationMode::DentalEditor);
        view->OnSetIfSelectFace(false);
        view->OnSetSelectAreaDiam(4.0f);
        view->OnLevelModelInTriangle(1.0f);
        const QVector3D at = view->obtainWorldViewTrayMVPWMatrix().map(QVector3D(0, 0, 8));
        const QPoint start(int(at.x()), view->height() - 1 - int(at.y()));
        QTest::mousePress(view, Qt::LeftButton, {}, start);
        for (int dx = 1; dx <= 4; ++dx) {
            const QPointF p = start + QPoint(dx, 0);
            QMouseEvent move(QEvent::MouseMove, p, view->mapToGlobal(p), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(view, &move);
        }
        QTest::mouseRelease(view, Qt::LeftButton, {}, start + QPoint(4, 0));
    }) << true;
    QTest::newRow("editor gap fill") << Edit([](TrelMainWidget &w, TrelModelInstance *arch) {
        w.view()->OnSetIfSelectFace(true);
        markTriangles(arch, {0, 1});
    }) << Edit([](TrelMainWidget &w, TrelModelInstance *) {
        w.view()->OnRepairModelWithHole();
        QTRY_VERIFY_WITH_TIMEOUT(!w.view()->holeFillRunning(), 30000);
    }) << true;
    QTest::newRow("scan levelling") << nothing << Edit([](TrelMainWidget &w, TrelModelInstance *) {
        TrelGumLineManager *lines = w.view()->getGumLineManager();
        // A plane tilted against the tray through three points of the top.
        lines->m_pickedPoints = {QVector3D(-20, -20, 8), QVector3D(20, -20, 8), QVector3D(0, 4, 6)};
        w.view()->onAffirmAdjustReferencePlane();
    }) << true;
    QTest::newRow("appliance tilt")
        << nothing << Edit([](TrelMainWidget &w, TrelModelInstance *arch) {
               QMap<TrelModelInstance *, std::pair<QVector3D, QQuaternion>> poses;
               poses.insert(arch, {arch->getPosition() + QVector3D(0, 0, 3),
                                   QQuaternion::fromAxisAndAngle(1, 0, 0, 30)});
               w.dentalTools()->onDentalPosturesReady(poses);
           })
        << true;
    QTest::newRow("drilling") << nothing << Edit([](TrelMainWidget &w, TrelModelInstance *arch) {
        QPushButton *tool = w.toolButton(QStringLiteral("LeftToolBool"));
        tool->setEnabled(true);
        tool->click();
        QCOMPARE(w.currentOperationMode(), int(TrelOperationMode::HoleDrilling));
        TrelBoolOperationHelper *helper = TrelBoolOperationHelper::GetInstance();
        helper->setPickPoint(QVector3D(0, 0, 8));
        helper->setPickNormal(QVector3D(0, 0, 1));
        helper->replaceCutter();
        TrelModelInstanceManager *manager = w.getModelInstanceManager();
        const int index = w.undoRedoStack()->index();
        w.view()->onWigetButtonClickBoolDigHole(QVector3D());
        QTRY_VERIFY_WITH_TIMEOUT(!manager->getAllInstances().contains(arch)
                                     && w.undoRedoStack()->index() > index,
                                 30000);
        // The finish's selection follows on the same queue.
        QTRY_COMPARE(manager->getSelectedInstance().size(), 1);
    }) << true;
    QTest::newRow("copy of 8") << nothing << Edit([](TrelMainWidget &w, TrelModelInstance *) {
        auto *copy = w.findChild<TrelCopyUI *>();
        copy->form().spinBox->setValue(8);
        copy->form().btn_Copy->click();
        QCOMPARE(w.getModelInstanceManager()->getAllInstances().size(), 9);
    }) << true;
    // The support gone at x = 20, then Apply: the raft is rebuilt without it.
    const Edit deleteOne = [](TrelMainWidget &w, TrelModelInstance *arch) {
        TrelSupportManager *supports = w.getSupportManager();
        supports->startEditSupport();
        for (const auto &piece : std::as_const(*supports->getSupportsByInstance(arch)))
            if (piece->treeRelation()->type == Node::SUPPORT_TOUCH
                && piece->treeRelation()->startPoint.x() > 10) {
                supports->onSelectedSupport(piece.data());
                break;
            }
        supports->onDeletedSelectedSupportInstance();
    };
    QTest::newRow("apply after a delete")
        << deleteOne << Edit([](TrelMainWidget &w, TrelModelInstance *) {
               TrelSupportParam::Instance()->setBaseStyle(TrelSupportParam::BASE_FULL);
               w.getSupportManager()->applyEditSupport();
           })
        << false;
    QTest::newRow("raft preset") << nothing << Edit([](TrelMainWidget &w, TrelModelInstance *) {
        TrelSupportParam::Instance()->setBaseStyle(TrelSupportParam::BASE_LINEAR);
        w.getSupportManager()->applyEditSupport();
    }) << false;
}

void tst_EditUndo::oneUndoGivesTheSceneBack()
{
    QFETCH(Edit, prepare);
    QFETCH(Edit, edit);
    QFETCH(bool, changesModels);
    makeWidget();
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    QUndoStack *stack = m_widget->undoRedoStack();
    const QSharedPointer<TrelModelInstance> arch = addArch(manager);
    giveSupports(m_widget->getSupportManager(), arch.data());
    TrelSupportParam::Instance()->setBaseStyle(TrelSupportParam::BASE_FULL);
    manager->selectInstances({arch.data()});
    prepare(*m_widget, arch.data());
    if (QTest::currentTestFailed())
        return;
    TrelSceneInfoManager *info = Singleton<TrelSceneInfoManager>::getInstance();
    info->doLoadSceneFinished();

    const SceneState before = SceneState::of(*m_widget);
    const int index = stack->index();
    edit(*m_widget, arch.data());
    if (QTest::currentTestFailed())
        return;
    const SceneState after = SceneState::of(*m_widget);
    QVERIFY2(!(after == before), "the edit changed nothing");
    QCOMPARE(after.meshes != before.meshes || after.models != before.models, changesModels);
    // One step, whatever the edit did.
    QCOMPARE(stack->index(), std::min(index + 1, stack->undoLimit()));
    QVERIFY(info->isDirty());

    stack->undo();
    QCOMPARE(SceneState::of(*m_widget), before);
    stack->redo();
    QCOMPARE(SceneState::of(*m_widget), after);
    stack->undo();
    QCOMPARE(SceneState::of(*m_widget), before);
}

void tst_EditUndo::undoWaitsForTheJob()
{
    makeWidget();
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    QUndoStack *stack = m_widget->undoRedoStack();
    const QSharedPointer<TrelModelInstance> arch = addArch(manager);
    giveSupports(m_widget->getSupportManager(), arch.data());
    manager->selectInstances({arch.data()});
    markTriangles(arch.data(), {0, 1});
    meshOf(arch.data())->deleteAdgesRetopo();
    const SceneState before = SceneState::of(*m_widget);
    const int index = stack->index();
    // While the repair runs, neither the buttons' undo nor the keys' take anything back.
    emit m_widget->findChild<TrelRepairModelWnd *>()->sigCGALRepairModel(0.0, 0);
    QVERIFY(manager->isModelEditOpen());
    QVERIFY(!manager->undo());
    m_widget->on_undobtn_clicked();
    QVERIFY(manager->isModelEditOpen());
    QTRY_VERIFY_WITH_TIMEOUT(sceneSettled(*m_widget), 30000);
    QCOMPARE(stack->index(), index + 1);
    QVERIFY(manager->undo());
    QCOMPARE(SceneState::of(*m_widget), before);

    // A request that changes nothing (no model selected) leaves no step behind.
    manager->deselectAllInstances();
    const int settled = stack->count();
    const int at = stack->index();
    emit m_widget->findChild<TrelRepairModelWnd *>()->sigCGALRepairModel(0.0, 0);
    QTRY_VERIFY_WITH_TIMEOUT(sceneSettled(*m_widget), 30000);
    QCOMPARE(stack->count(), settled);
    QCOMPARE(stack->index(), at);
    QCOMPARE(SceneState::of(*m_widget).meshes, before.meshes);
}

TREL_TEST_WIDGETS_MAIN(tst_EditUndo)
#include "tst_editundo_gl.moc"
