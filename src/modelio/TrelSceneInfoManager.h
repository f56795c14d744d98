#pragma once

#include "modelio/TrelDB.h"
#include "scene/SceneDirtyListener.h"

#include <QObject>
#include <QPointer>

class TrelModelInstanceManager;

// Whether the scene has changes that no project file holds, and the relay through which
// closing the main window asks for a save and learns how it ended. GUI thread only.
//
// Dirty: set by every change the instance manager reports and by onSliceInfoDirty;
// cleared only by a project that was written (doSaveStuffFinished) or loaded
// (doLoadSceneFinished). A cancelled or failed write leaves the scene dirty.
// Save request: raised by doSaveStuff, lowered by the first outcome of a save after it
// (written, cancelled, failed, or never started because no path was chosen).
//
// Reached through Singleton<TrelSceneInfoManager>::getInstance(); tests make their own.
class TrelSceneInfoManager : public QObject, public SceneDirtyListener
{
    Q_OBJECT

public:
    explicit TrelSceneInfoManager(QObject *parent = nullptr);
    ~TrelSceneInfoManager() override;

    // Listens to manager from now on (and no longer to an earlier one); not owned.
    void setModelInstanceManager(TrelModelInstanceManager *manager);

    void sceneDirtied() override { m_dirty = true; }
    bool isDirty() const { return m_dirty; }
    // Dirty, and the scene holds a model.
    bool needSave() const;
    bool isSaveRequested() const { return m_saveRequested; }

    // Asks for a save (closing the window); saveSceneFinished or saveSceneFailed follows
    // once the save has ended.
    void doSaveStuff();
    // The project was written.
    void doSaveStuffFinished();
    // The save ended without a project: cancelled, failed, or no path was chosen.
    void doSaveStuffFailed();
    // The writer's outcome, dispatched to the two above.
    void onWriteFileFinished(const TrelDB::TrelSceneWriteResult &result);
    // A project was loaded, or the models of one were repaired after loading.
    void doLoadSceneFinished() { m_dirty = false; }

public slots:
    void onSliceInfoDirty() { m_dirty = true; }

signals:
    // The controller saves the scene to its project path, asking for one first when it
    // has none.
    void saveScene();
    // The save asked for by doSaveStuff was written.
    void saveSceneFinished();
    // The save asked for by doSaveStuff ended without a project.
    void saveSceneFailed();

private:
    QPointer<TrelModelInstanceManager> m_manager;
    bool m_dirty = false;
    bool m_saveRequested = false;
};

// What the main window does when it is asked to close, as a small state: ask whether to
// save unsaved changes, keep the window open while that save runs, close it only once
// the save was written. A save that is cancelled or fails keeps the window open and
// forgets the close, so the next close asks again.
class TrelWindowCloseDecision : public QObject
{
    Q_OBJECT

public:
    // The save question's answers, as the choice box returns them.
    enum Choice { ChoiceClosed = 0, ChoiceYes = 1, ChoiceCancel = 2, ChoiceNo = 3 };
    enum Step {
        CloseNow,  // let the close event through
        AskToSave, // ask the question, then call onChoice with the answer
        KeepOpen,  // refuse the close event
    };

    explicit TrelWindowCloseDecision(TrelSceneInfoManager *sceneInfo, QObject *parent = nullptr);

    // The window's close event.
    Step onCloseRequested() const;
    // The answer to the save question. Yes starts the save and keeps the window open;
    // closeAfterSave follows once it was written.
    Step onChoice(int choice);

    bool isClosingAfterSave() const { return m_state == State::Saved; }
    bool isWaitingForSave() const { return m_state == State::Saving; }

signals:
    // The save the close waited for was written: close the window again.
    void closeAfterSave();

private:
    enum class State { Idle, Saving, Saved };

    void onSaveFinished();
    void onSaveFailed();

    QPointer<TrelSceneInfoManager> m_sceneInfo;
    State m_state = State::Idle;
};
