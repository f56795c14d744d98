/*
 * Checks when a scene counts as changed, when it needs saving, and what closing the window then
 * does. Models are edited through a real manager and undo stack, whose changes reach
 * TrelSceneInfoManager, and TrelWindowCloseDecision uses that state to close at once, ask, or
 * wait. A Yes goes from onChoice to the saveScene signal, and the outcome comes back through
 * onWriteFileFinished, doSaveStuffFinished or doSaveStuffFailed. The tests play the user's answers
 * and the controller's part themselves. They build their own Scene, so the temporary directory is
 * what they share.
 */
#include "ModelioTestSupport.h"
#include "ProjectTestSupport.h"
#include "TrelTestMain.h"

#include "modelio/TrelSceneExporter.h"
#include "modelio/TrelSceneInfoManager.h"
#include "scene/TrelModelInstanceManager.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>

#include <functional>
#include <memory>

using namespace ProjectTest;
using Decision = TrelWindowCloseDecision;

namespace {

// A scene with its undo stack, the change state listening to it, and the window's close.
struct Scene
{
    // Members are initialised in the order they are declared below: manager takes container, and
    // decision takes the address of sceneInfo. Both links are made before a model is added, so
    // sceneInfo already notices the first add.
    Scene()
        : container(QSharedPointer<TrelGroup>::create())
        , manager(container)
        , stack(TrelModelInstanceManager::createUndoStack(nullptr))
        , decision(&sceneInfo)
    {
        manager.setUndoRedoStack(stack.get());
        sceneInfo.setModelInstanceManager(&manager);
    }

    // Puts a box of side 2, standing on z = 0, into the manager. Callers place further boxes 4 or
    // 5 units away, so they do not overlap.
    QSharedPointer<TrelModelInstance> add(const QVector3D &position = {})
    {
        auto instance = instanceOf(boxMesh({-1, -1, 0}, {1, 1, 2}), position);
        manager.addInstanceEntry(instance);
        return instance;
    }

    // What the controller hands the writer.
    TrelDB::TrelSceneWriteInfo writeInfo(const QString &path) const
    {
        // Built from the manager's entries at the time of the call, so a later save also holds
        // models added in the meantime.
        TrelDB::TrelSceneWriteInfo info;
        info._sceneName = path;
        for (const auto &entry : manager.getAllInstanceEntryList())
            info._instanceList.append(record(entry->instance, entry->filePath));
        return info;
    }

    // Keep this order. Destruction runs backwards, so decision goes before the sceneInfo it points
    // to, and sceneInfo before the manager it listens to.
    QSharedPointer<TrelGroup> container;
    TrelModelInstanceManager manager;
    std::unique_ptr<QUndoStack> stack;
    TrelSceneInfoManager sceneInfo;
    Decision decision;
};

} // namespace

class tst_SceneInfoManager : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so files of one data row are still there for the next.
    QTemporaryDir m_dir;

private slots:
    // A failure here makes Qt Test skip the test functions, so none of them runs without a usable
    // directory.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void dirtyFollowsEveryChange_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("dirty");
        // The row name is also the value of "change", and the if chain in the test compares it
        // literally. A name without a branch there would change nothing, and the row would fail as
        // still clean.
        for (const char *change : {"add", "remove", "move", "rotate", "scale", "mirror",
                                   "undo of a move", "redo of a move", "supports"})
            QTest::newRow(change) << QString(change) << true;
        QTest::newRow("selection only") << "select" << false;
    }

    void dirtyFollowsEveryChange()
    {
        QFETCH(QString, change);
        QFETCH(bool, dirty);
        Scene scene;
        const auto instance = scene.add();
        scene.add({5, 0, 0});
        // The transform calls below name no instance, so a model is selected first.
        scene.manager.selectInstanceWithClear(instance.data());
        QVERIFY(scene.sceneInfo.isDirty());
        // Matches the undo and redo rows but not plain "move". Their move has to be on the stack
        // before the state is cleared, so that the undo or redo alone is what makes the scene
        // dirty again.
        if (change.contains("of a move")) {
            MoveCommand move;
            move.position = {3, 4, 0};
            scene.manager.updateMove(move);
        }
        // The two adds left the scene dirty. Reporting a finished load is the way back to clean
        // without writing a file.
        scene.sceneInfo.doLoadSceneFinished();
        QVERIFY(!scene.sceneInfo.isDirty());

        if (change == "add") {
            scene.add({-5, 0, 0});
        } else if (change == "remove") {
            scene.manager.removeInstanceEntry(instance);
        } else if (change == "move") {
            MoveCommand move;
            move.position = {3, 4, 0};
            scene.manager.updateMove(move);
        } else if (change == "rotate") {
            RotateCommand rotate;
            rotate.axis = 2;
            rotate.angle = 45;
            scene.manager.updateRotate(rotate);
        } else if (change == "scale") {
            ScaleCommand scale;
            scale.value = 2;
            scene.manager.updateScale(scale);
        } else if (change == "mirror") {
            scene.manager.mirror(TrelModelInstanceManager::MIRROR_X);
        } else if (change == "undo of a move") {
            scene.stack->undo();
        } else if (change == "redo of a move") {
            scene.stack->undo();
            // The undo has just made the scene dirty, so it is cleared again. Otherwise the check
            // below would pass without the redo doing anything.
            scene.sceneInfo.doLoadSceneFinished();
            scene.stack->redo();
        } else if (change == "supports") {
            scene.manager.onSupportChanged();
        } else if (change == "select") {
            scene.manager.selectInstanceWithClear(nullptr);
        }
        QCOMPARE(scene.sceneInfo.isDirty(), dirty);
        // Both answers agree here because a model is left in each row: the scene starts with two,
        // and "remove" takes one.
        QCOMPARE(scene.sceneInfo.needSave(), dirty);
    }

    void cleanOnlyAfterAWrittenOrLoadedProject()
    {
        Scene scene;
        scene.add();
        TrelDB::TrelSceneWriteResult result;
        // One result object is reused with a new status each time. Canceled and Failed come before
        // Written, while the scene is still dirty from the add, so a wrong clearing would show.
        result.status = TrelDB::TrelSceneWriteResult::Canceled;
        scene.sceneInfo.onWriteFileFinished(result);
        QVERIFY(scene.sceneInfo.isDirty());
        result.status = TrelDB::TrelSceneWriteResult::Failed;
        scene.sceneInfo.onWriteFileFinished(result);
        QVERIFY(scene.sceneInfo.isDirty());
        result.status = TrelDB::TrelSceneWriteResult::Written;
        scene.sceneInfo.onWriteFileFinished(result);
        QVERIFY(!scene.sceneInfo.isDirty());
        // Loading adds models, then the load clears the state.
        scene.add({4, 0, 0});
        scene.sceneInfo.doLoadSceneFinished();
        QVERIFY(!scene.sceneInfo.isDirty());
        QVERIFY(!scene.sceneInfo.needSave());
    }

    void emptySceneNeedsNoSave()
    {
        Scene scene;
        // Makes the scene dirty without a model, which separates the two questions: isDirty
        // reports the change, needSave also wants something to save.
        scene.sceneInfo.onSliceInfoDirty();
        QVERIFY(scene.sceneInfo.isDirty());
        QVERIFY(!scene.sceneInfo.needSave());
        const auto instance = scene.add();
        // Adding and removing the model leaves two changes but no content, so the close goes
        // through without a question.
        scene.manager.removeInstanceEntry(instance);
        QVERIFY(scene.sceneInfo.isDirty());
        QVERIFY(!scene.sceneInfo.needSave());
        QCOMPARE(scene.decision.onCloseRequested(), Decision::CloseNow);
    }

    void listensToOneManagerAtATime()
    {
        Scene scene;
        TrelModelInstanceManager other(QSharedPointer<TrelGroup>::create());
        // Replaces the manager set in the Scene constructor. The add to the old one must then go
        // unnoticed, which shows that its connections were dropped and not just joined by new
        // ones.
        scene.sceneInfo.setModelInstanceManager(&other);
        scene.add();
        QVERIFY(!scene.sceneInfo.isDirty());
        other.addInstanceEntry(instanceOf(boxMesh({0, 0, 0}, {1, 1, 1}), {}));
        QVERIFY(scene.sceneInfo.isDirty());
    }

    void answersToTheSaveQuestion_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<int>("step");
        // The enums travel as int because that is the declared column type. Closing the box
        // without an answer counts as Cancel, not as No.
        QTest::newRow("no") << int(Decision::ChoiceNo) << int(Decision::CloseNow);
        QTest::newRow("cancel") << int(Decision::ChoiceCancel) << int(Decision::KeepOpen);
        QTest::newRow("box closed") << int(Decision::ChoiceClosed) << int(Decision::KeepOpen);
    }

    void answersToTheSaveQuestion()
    {
        QFETCH(int, choice);
        QFETCH(int, step);
        Scene scene;
        scene.add();
        QSignalSpy saves(&scene.sceneInfo, &TrelSceneInfoManager::saveScene);
        QCOMPARE(scene.decision.onCloseRequested(), Decision::AskToSave);
        QCOMPARE(int(scene.decision.onChoice(choice)), step);
        // None of these answers may start a save or leave one pending, so the next close request
        // asks again from the beginning.
        QCOMPARE(saves.size(), 0);
        QVERIFY(!scene.decision.isClosingAfterSave());
        QCOMPARE(scene.decision.onCloseRequested(), Decision::AskToSave);
    }

    // "Yes": the window closes only once the project has been written, and only the save
    // that the close asked for closes it.
    void saveOnClose_data()
    {
        QTest::addColumn<QString>("outcome");
        QTest::newRow("written") << "written";
        QTest::newRow("cancelled") << "cancelled";
        QTest::newRow("failed") << "failed";
        QTest::newRow("no file chosen") << "no file";
    }

    void saveOnClose()
    {
        QFETCH(QString, outcome);
        Scene scene;
        scene.add();
        scene.add({5, 0, 0});
        const QString file = m_dir.filePath("close.tprj");
        // An earlier row has left its project under this name in the shared directory.
        QFile::remove(file);
        TrelSceneExporter exporter;
        QVERIFY(exporter.write(scene.writeInfo(file), "Saving").isWritten());
        // The file now holds two models and the scene soon three, so old and new content can be
        // told apart: a good save gives 3 objects, a cancelled or failed one leaves these bytes.
        const QByteArray before = bytesOf(file);
        scene.add({-5, 0, 0});

        ModelioTest::RecordingProgress progress;
        exporter.setProgressHandler(&progress);
        if (outcome == "cancelled")
            progress.onUpdate = [&](float fraction) {
                // Cancels from inside the write, past its half, so the writer has already begun
                // its output.
                if (fraction > 0.5f)
                    exporter.cancel();
            };
        // The controller's save: the writer's outcome goes back to the change state.
        connect(&scene.sceneInfo, &TrelSceneInfoManager::saveScene, this, [&] {
            if (outcome == "no file") {
                scene.sceneInfo.doSaveStuffFailed();
                return;
            }
            // The test does not create the folder "gone", so opening the target fails.
            const QString target = outcome == "failed" ? m_dir.filePath("gone/close.tprj") : file;
            scene.sceneInfo.onWriteFileFinished(exporter.write(scene.writeInfo(target), "Saving"));
        });
        QSignalSpy closes(&scene.decision, &Decision::closeAfterSave);

        QCOMPARE(scene.decision.onCloseRequested(), Decision::AskToSave);
        QCOMPARE(scene.decision.onChoice(Decision::ChoiceYes), Decision::KeepOpen);
        QCOMPARE(scene.sceneInfo.isSaveRequested(), false);
        // Hidden files are listed too, so a temporary file left behind by the writer would show
        // up.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"close.tprj"}));
        if (outcome == "written") {
            QCOMPARE(closes.size(), 1);
            QVERIFY(!scene.sceneInfo.isDirty());
            QCOMPARE(scene.decision.onCloseRequested(), Decision::CloseNow);
            QCOMPARE(countOf(firstEntry(file).data, "object"), 3);
            return;
        }
        QCOMPARE(closes.size(), 0);
        QVERIFY(scene.sceneInfo.isDirty());
        QCOMPARE(bytesOf(file), before);
        // The close is forgotten: the next one asks again, and a later ordinary save does
        // not close the window.
        QCOMPARE(scene.decision.onCloseRequested(), Decision::AskToSave);
        // Stands for an ordinary save that no close asked for. It clears the state, so the close
        // after it needs no question.
        scene.sceneInfo.doSaveStuffFinished();
        QCOMPARE(closes.size(), 0);
        QCOMPARE(scene.decision.onCloseRequested(), Decision::CloseNow);
    }

    void closeWhileTheSaveRuns()
    {
        Scene scene;
        scene.add();
        // Nothing is connected to saveScene here, so the request stays open and the time between
        // asking and finishing can be examined.
        QCOMPARE(scene.decision.onChoice(Decision::ChoiceYes), Decision::KeepOpen);
        QVERIFY(scene.sceneInfo.isSaveRequested());
        QVERIFY(scene.decision.isWaitingForSave());
        // A second close during the save neither asks again nor closes. The window waits for the
        // save already running.
        QCOMPARE(scene.decision.onCloseRequested(), Decision::KeepOpen);
        QSignalSpy closes(&scene.decision, &Decision::closeAfterSave);
        scene.sceneInfo.doSaveStuffFinished();
        QCOMPARE(closes.size(), 1);
        QCOMPARE(scene.decision.onCloseRequested(), Decision::CloseNow);
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it, or its meta-object code would be missing at link time.
TREL_TEST_GUILESS_MAIN(tst_SceneInfoManager)
#include "tst_sceneinfomanager.moc"
