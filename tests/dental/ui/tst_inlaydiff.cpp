/*
 * Runs a Boolean difference of two overlapping cubes from the panel's button to the worker's
 * answer and checks the volume that is left. The cubes go into the shared instance manager, the
 * panel lists them in two combo boxes, and a queued connection carries the request to a worker on
 * another thread, whose signals bring the model back. The manager is shared by the whole process,
 * so the test empties it and takes its undo stack away at the end.
 */
#include "../../meshtools/MeshToolsTestMeshes.h"
#include "../../meshtools/MeshWorkerTestSupport.h"
#include "TrelTestMain.h"

#include "dental/ui/InlayGeneration.h"
#include "meshtools/TrelModelDataToOffFormat.h"
#include "modelio/TrelModelLoader.h"
#include "scene/TrelGetModelDataVisitor.h"
#include "scene/TrelMeshPreparation.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QUndoStack>

#include <cmath>

namespace {

// A 20 mm cube with its lowest corner at lo, in the scene under the given path.
TrelModelInstance *inlayDiffCube(const QVector3D &lo, const QString &path)
{
    // The mesh is centred on the origin, so placing its lowest corner at lo means moving it to lo
    // + (10, 10, 10).
    auto mesh = MeshToolsTest::box(QVector3D(-10, -10, -10), QVector3D(10, 10, 10));
    TrelMeshPreparation::rebuildArrays(*mesh);
    auto entry = TrelModelInstanceManager::EntryPtr::create();
    entry->instance = QSharedPointer<TrelModelInstance>::create();
    entry->instance->addChild(mesh);
    entry->filePath = path;
    TrelModelInstanceManager::getInstance()->addInstanceEntry(entry);
    // The scene lays new models out; the test wants them where it puts them.
    entry->instance->setPosition(lo + QVector3D(10, 10, 10));
    return entry->instance.data();
}

} // namespace

class tst_InlayDiff : public QObject
{
    Q_OBJECT
private slots:
    void aMinusBOnTheWorker();

private:
    QUndoStack m_stack;
};

void tst_InlayDiff::aMinusBOnTheWorker()
{
    TrelModelDataToOffFormat::registerMetaTypes();
    TrelModelInstanceManager *manager = TrelModelInstanceManager::getInstance();
    manager->setUndoRedoStack(&m_stack);
    // The cubes span 0 to 20 and 10 to 30 on each axis and so share 10 to 20.
    inlayDiffCube(QVector3D(0, 0, 0), QStringLiteral("/scans/a.stl"));
    inlayDiffCube(QVector3D(10, 10, 10), QStringLiteral("/scans/b.stl"));
    {
        InlayGeneration panel;
        // The lists are filled after both cubes are in the scene, so a is entry 0 and b is entry
        // 1.
        panel.flushModelList();
        panel.form().comboBox->setCurrentIndex(0);
        panel.form().comboBox_2->setCurrentIndex(1);

        MeshWorkerTest::WorkerOnThread w;
        // The central widget's row: the request runs on the worker's thread.
        connect(&panel, &InlayGeneration::sigDiffModel, w.worker,
                &TrelModelDataToOffFormat::diffTwoModel, Qt::QueuedConnection);
        // Both spies exist before the click, so no signal can be missed.
        QSignalSpy finished(w.worker, &TrelModelDataToOffFormat::boolComputeFinish);
        QSignalSpy result(w.worker, &TrelModelDataToOffFormat::BoolOperateModelFinished);
        panel.form().pushButton_2->click();
        // QTRY_COMPARE keeps the event loop running while it waits, up to its time limit.
        QTRY_COMPARE(finished.count(), 1);
        QTRY_COMPARE(result.count(), 1);
        const auto info = result.first().at(0).value<TrelModelLoader::ModelInfo>();
        QCOMPARE(info._instanceItems.size(), 1);
        TrelGetModelDataVisitor visitor;
        info._instanceItems.first()._instance->accept(visitor);
        // 8000 mm³ less the 10 mm cube the two share.
        QVERIFY(visitor.modelData());
        const double volume = MeshToolsTest::signedVolume(*visitor.modelData());
        // The tolerance is relative: a millionth of 7000, or 0.007 mm³.
        QVERIFY2(std::abs(volume - 7000.0) < 1e-6 * 7000.0, qPrintable(QString::number(volume)));
        QVERIFY(info._instanceItems.first()._closed);
    }
    // The models go first, then the manager lets go of the stack, which is a member of this class
    // and would otherwise be destroyed while still in use.
    manager->removeAllInstanceEntryList();
    manager->setUndoRedoStack(nullptr);
    m_stack.clear();
}

TREL_TEST_WIDGETS_MAIN(tst_InlayDiff)
#include "tst_inlaydiff.moc"
