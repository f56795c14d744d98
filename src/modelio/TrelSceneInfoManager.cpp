/*
 * Tracks whether the scene has unsaved changes and carries a window close through a save. The
 * manager listens to the instance manager; a close request asks needSave, and a Yes answer enters
 * Saving before doSaveStuff emits saveScene. The outcome comes back through onWriteFileFinished or
 * a direct doSaveStuffFailed, and is passed on as a signal only while a request is raised. The
 * decision object then either emits closeAfterSave or returns to Idle.
 */
#include "modelio/TrelSceneInfoManager.h"

#include "scene/TrelModelInstanceManager.h"

TrelSceneInfoManager::TrelSceneInfoManager(QObject *parent)
    : QObject(parent)
{}

TrelSceneInfoManager::~TrelSceneInfoManager()
{
    // The QPointer reads null once the manager is destroyed, so either object may go first.
    if (m_manager)
        m_manager->unRegisterSceneDirtyListener(this);
}

void TrelSceneInfoManager::setModelInstanceManager(TrelModelInstanceManager *manager)
{
    if (m_manager == manager)
        return;
    if (m_manager)
        m_manager->unRegisterSceneDirtyListener(this);
    m_manager = manager;
    if (m_manager)
        m_manager->registerSceneDirtyListener(this);
}

bool TrelSceneInfoManager::needSave() const
{
    return m_dirty && m_manager && m_manager->hasInstance();
}

void TrelSceneInfoManager::doSaveStuff()
{
    // Raised before the emit, because a save that ends inside a connected slot must already find
    // the request.
    m_saveRequested = true;
    emit saveScene();
}

void TrelSceneInfoManager::doSaveStuffFinished()
{
    m_dirty = false;
    // A save nobody requested only clears the dirty flag. The request is lowered before the emit,
    // so a slot asking for another save raises it anew.
    if (m_saveRequested) {
        m_saveRequested = false;
        emit saveSceneFinished();
    }
}

void TrelSceneInfoManager::doSaveStuffFailed()
{
    if (m_saveRequested) {
        m_saveRequested = false;
        emit saveSceneFailed();
    }
}

void TrelSceneInfoManager::onWriteFileFinished(const TrelDB::TrelSceneWriteResult &result)
{
    if (result.isWritten())
        doSaveStuffFinished();
    else
        doSaveStuffFailed();
}

TrelWindowCloseDecision::TrelWindowCloseDecision(TrelSceneInfoManager *sceneInfo, QObject *parent)
    : QObject(parent)
    , m_sceneInfo(sceneInfo)
{
    if (sceneInfo) {
        connect(sceneInfo, &TrelSceneInfoManager::saveSceneFinished, this,
                &TrelWindowCloseDecision::onSaveFinished);
        connect(sceneInfo, &TrelSceneInfoManager::saveSceneFailed, this,
                &TrelWindowCloseDecision::onSaveFailed);
    }
}

TrelWindowCloseDecision::Step TrelWindowCloseDecision::onCloseRequested() const
{
    switch (m_state) {
    case State::Saved:
        return CloseNow;
    case State::Saving:
        return KeepOpen;
    case State::Idle:
        break;
    }
    return m_sceneInfo && m_sceneInfo->needSave() ? AskToSave : CloseNow;
}

TrelWindowCloseDecision::Step TrelWindowCloseDecision::onChoice(int choice)
{
    switch (choice) {
    case ChoiceYes:
        if (!m_sceneInfo)
            return KeepOpen;
        m_state = State::Saving;
        // The save may end before this returns (a failed start, a dialog that is
        // cancelled at once); the state then already tells what happened.
        m_sceneInfo->doSaveStuff();
        return KeepOpen;
    case ChoiceNo:
        return CloseNow;
    default:
        return KeepOpen;
    }
}

void TrelWindowCloseDecision::onSaveFinished()
{
    if (m_state != State::Saving)
        return;
    m_state = State::Saved;
    emit closeAfterSave();
}

void TrelWindowCloseDecision::onSaveFailed()
{
    if (m_state == State::Saving)
        m_state = State::Idle;
}

#include "moc_TrelSceneInfoManager.cpp"
