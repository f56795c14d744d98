/*
 * Runs one arrangement job from scene copy to posture map. takeScene() queues a copy and arms the
 * run; run() takes the oldest copy or fetches one, orients the models if asked to, nests them and
 * stores the poses. Two flags carry a stop: m_running is what orientation and nesting poll,
 * m_cancelRequested is what the wait for a scene copy watches. m_handOverLock covers the queue and
 * the map, and is released before a signal goes out, so that a directly connected slot can read
 * the map.
 */
#include "arrange/TrelModelLayout.h"

#include "arrange/TrelInstanceRedirection.h"
#include "arrange/TrelPlaceStrategy.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelSceneHandOff.h"
#include "scenegraph/TrelProgressHandler.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QThread>

#include <chrono>

namespace {

// How often a run waiting for the GUI thread's copy looks at its running flag.
constexpr std::chrono::milliseconds kScenePoll(20);

} // namespace

TrelModelLayout::TrelModelLayout(QObject *parent)
    : QObject(parent)
    , m_redirection(std::make_unique<TrelInstanceRedirection>())
{
    retranslate();
}

TrelModelLayout::~TrelModelLayout() = default;

void TrelModelLayout::retranslate()
{
    m_arrangeCaption = tr("Auto Arrange");
    m_orientCaption = tr("Redirection");
}

void TrelModelLayout::setModelSpance(double spacing)
{
    if (spacing > 0.0)
        m_spacing = spacing;
}

void TrelModelLayout::takeScene()
{
    TrelArrangeScene scene;
    if (m_manager)
        scene = takeArrangeScene(*m_manager);
    else
        scene.tray = currentTraySize();
    // The copy is made before the lock, so it holds up nobody. Appending and arming under one lock
    // means that a run which finds the copy also finds the flags set.
    QMutexLocker lock(&m_handOverLock);
    m_pendingScenes.append(std::move(scene));
    m_cancelRequested.store(false);
    m_running.store(true);
}

void TrelModelLayout::cancel()
{
    m_cancelRequested.store(true);
    m_running.store(false);
    m_redirection->cancel();
}

void TrelModelLayout::cancelAutoArrange()
{
    cancel();
}

TrelPostureMap TrelModelLayout::getInstancePostureMaps() const
{
    QMutexLocker lock(&m_handOverLock);
    return m_postures;
}

void TrelModelLayout::processBar(unsigned int remaining)
{
    const unsigned int n = unsigned(m_instanceList.size());
    if (n == 0)
        return;
    // With four models, 3, 2, 1 and 0 remaining give 0, 25, 50 and 75.
    emit emitRedirectedProgress(int(((n - remaining - 1) * 100u) / n));
}

void TrelModelLayout::startAutoArrange(int mode)
{
    run(mode, m_spacing);
}

bool TrelModelLayout::nextScene(TrelArrangeScene &scene)
{
    {
        QMutexLocker lock(&m_handOverLock);
        // A queued copy is used without arming again: a cancel that came after takeScene() must
        // still stop this run.
        if (!m_pendingScenes.isEmpty()) {
            scene = m_pendingScenes.takeFirst();
            return true;
        }
    }
    // Asked for without a copy: the run takes one itself and starts armed.
    m_cancelRequested.store(false);
    m_running.store(true);
    return fetchScene(scene);
}

bool TrelModelLayout::fetchScene(TrelArrangeScene &scene)
{
    TrelModelInstanceManager *manager = m_manager;
    // The scene belongs to the GUI thread: the copy is made there while this run waits,
    // watching its cancel so that a shut-down waiting for this thread is never blocked.
    TrelResult<TrelArrangeScene> taken = trelTakeFromSceneThread<TrelArrangeScene>(
        manager,
        [manager] {
            if (manager)
                return takeArrangeScene(*manager);
            TrelArrangeScene empty;
            empty.tray = currentTraySize();
            return empty;
        },
        &m_cancelRequested, kScenePoll);
    if (!taken.ok())
        return false;
    scene = std::move(taken.value);
    return true;
}

bool TrelModelLayout::orientAll(TrelProgressHandler &handler)
{
    const int n = int(m_instanceList.size());
    for (int k = 0; k < n; ++k) {
        TrelArrangeModel &model = m_instanceList[k];
        if (stopCondition() || !m_redirection->calculateBottomPlane(model, &handler, k, n))
            return false;
        TrelInstanceRedirection::redirectedInstance(model);
        // Measured after the tilt, which moves the lowest point. A box bottom at 2.5 lowers the
        // model by 2.5, one at -4 raises it by 4.
        const TrelBoundingBoxf box = model.boundingBox();
        if (box.valid())
            model.position.setZ(model.position.z() - box.zMin());
        // The turned pose is part of the result even where the nesting leaves the model.
        QMutexLocker lock(&m_handOverLock);
        m_postures.insert(model.instance, {model.position, model.attitude});
        // Released before the progress call, so that code reached through the handler can take the
        // lock itself.
        lock.unlock();
        handler.updateProgress(float(k + 1) / float(n));
    }
    return true;
}

void TrelModelLayout::finishStopped()
{
    {
        QMutexLocker lock(&m_handOverLock);
        // Cleared before the signal, so that a slot of cancelTask finds no poses of the half-done
        // run.
        m_postures.clear();
    }
    emit cancelTask();
}

void TrelModelLayout::run(int mode, double spacing)
{
    m_instanceList.clear();
    {
        QMutexLocker lock(&m_handOverLock);
        m_postures.clear();
    }
    TrelDefaltProgressHandler handler;
    handler.info = m_orientCaption;
    handler.stage = 1;
    handler.stageCount = 1;
    handler.updateProgress(0.01f);

    TrelArrangeScene scene;
    if (!nextScene(scene)) {
        finishStopped();
        return;
    }
    m_instanceList = scene.models;
    if (mode == 1) {
        if (!orientAll(handler)) {
            finishStopped();
            return;
        }
    } else {
        // Nothing is turned in this mode; the orientation progress still runs through to full.
        const int n = int(m_instanceList.size());
        for (int k = 0; k < n; ++k)
            handler.updateProgress(float(k + 1) / float(n));
    }

    handler.info = m_arrangeCaption;
    handler.updateProgress(0.01f);
    // The nesting writes into a copy, which replaces m_postures only after the stop check. In mode
    // 1 it starts with the turned poses, so models the nesting leaves out keep them; in other
    // modes it starts empty.
    TrelPostureMap postures = getInstancePostureMaps();
    // The return value is not used: several piles, or models too large, are still a result to
    // apply.
    TrelPlaceStrategy::arrange(
        m_instanceList, postures, spacing, false, scene.tray,
        [this](unsigned int remaining) { processBar(remaining); },
        [this] { return stopCondition(); });
    // A stopped nesting has placed only some models: nothing is applied, and a quick
    // print does not go on to supports.
    if (stopCondition()) {
        finishStopped();
        return;
    }
    {
        QMutexLocker lock(&m_handOverLock);
        m_postures = std::move(postures);
    }
    emit emitStartLayoutInstances();
}

#include "moc_TrelModelLayout.cpp"
