#pragma once

#include "arrange/TrelArrangeModel.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class TrelInstanceRedirection;
class TrelModelInstanceManager;
class TrelProgressHandler;

// The automatic arrangement job on the main worker thread. Each run nests every model of
// the scene on the current tray (mode 1 first turns each onto its most frequent face and
// lays it on the tray) and hands back one posture map, which the GUI thread applies as one
// undo step. A run works on copies of the models taken on the GUI thread when the run is
// asked for (takeScene), so the scene is never changed from this thread.
//
// Every run ends with exactly one of emitStartLayoutInstances (the map is ready) or
// cancelTask (stopped: there is no result). cancel() and cancelAutoArrange() may be called
// from any thread and reach a running orientation or nesting at its next poll.
class TrelModelLayout : public QObject
{
    Q_OBJECT
public:
    explicit TrelModelLayout(QObject *parent = nullptr);
    ~TrelModelLayout() override;

    // Not owned; set before the move to the worker thread.
    void setModelInstanceManager(TrelModelInstanceManager *manager) { m_manager = manager; }
    // On the manager's thread, when a run is asked for: copies the scene for the next run
    // and arms the running flag, so that a cancel from now on stops that run.
    void takeScene();
    // Any thread: stops the running (or next asked for) run.
    void cancel();
    // True once a cancel came after the last run was asked for. A run that had already
    // finished when the cancel came has its result on the way to the GUI thread, which
    // drops it instead of going on with what the user stopped.
    bool cancelRequested() const { return m_cancelRequested.load(); }
    // The result of the last run; the GUI thread reads it after emitStartLayoutInstances.
    TrelPostureMap getInstancePostureMaps() const;

    // The nesting's progress sink: the percentage of the models placed, from the number
    // still to place.
    void processBar(unsigned int remaining);
    // The nesting's stop condition: true once the running flag is cleared.
    bool stopCondition() const { return !m_running.load(); }

    double spacing() const { return m_spacing; }
    QString arrangeCaption() const { return m_arrangeCaption; }
    QString orientCaption() const { return m_orientCaption; }

public slots:
    // mode 1 orients every model, then nests; any other mode only nests.
    void startAutoArrange(int mode);
    void run(int mode, double spacing);
    void cancelAutoArrange();
    // Spacings of 0 or less are ignored.
    void setModelSpance(double spacing);
    void retranslate();

signals:
    void emitRedirectedProgress(int percent);
    void emitStartLayoutInstances();
    void cancelTask();

private:
    // The scene handed over for the next run, or taken now when none was.
    bool nextScene(TrelArrangeScene &scene);
    bool fetchScene(TrelArrangeScene &scene);
    // Orients the copies; false when stopped.
    bool orientAll(TrelProgressHandler &handler);
    void finishStopped();

    QList<TrelArrangeModel> m_instanceList;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_cancelRequested{false};
    double m_spacing = 2.0;
    TrelModelInstanceManager *m_manager = nullptr;
    std::unique_ptr<TrelInstanceRedirection> m_redirection;
    QString m_arrangeCaption;
    QString m_orientCaption;

    // Guards the scene copies handed from the GUI thread to the next run and the result
    // handed back.
    mutable QMutex m_handOverLock;
    QList<TrelArrangeScene> m_pendingScenes;
    TrelPostureMap m_postures;
};
