#pragma once

#include "scenegraph/TrelGroup.h"
#include "support/TrelCreateSupports.h"
#include "support/TrelSupportInstance.h"

#include <QCoreApplication>
#include <QObject>
#include <QStringList>
#include <QThread>

#include <functional>

// What the worker tests share: a request to the GUI thread from the worker's, and a
// record of a run's signals as the GUI thread receives them.

// Runs on the GUI thread and waits there: a real cross-thread request.
inline void onGuiThread(std::function<void()> call)
{
    QMetaObject::invokeMethod(qApp, std::move(call), Qt::BlockingQueuedConnection);
}

// The signals of a run as the GUI thread receives them.
class Recorder : public QObject
{
public:
    explicit Recorder(TrelCreateSupports &worker)
    {
        connect(
            &worker, &TrelCreateSupports::sig_addInstanceSupport, this,
            [this](TrelModelInstance *instance, spTrelGroup group, spSupportInstanceList pieces) {
                const bool onGui = QThread::currentThread() == qApp->thread();
                const bool held
                    = group && pieces && group->getNumChildren() == unsigned(pieces->size());
                events << QString("add %1%2")
                              .arg(index(instance))
                              .arg(onGui && held ? "" : " (wrong thread or parts)");
            });
        connect(&worker, &TrelCreateSupports::sig_generateCommand, this,
                [this] { events << "command"; });
        connect(&worker, &TrelCreateSupports::sig_generateFinish, this, [this] {
            events << "finish";
            ended = true;
        });
        connect(&worker, &TrelCreateSupports::sig_cancelSupportTask, this, [this] {
            events << "cancel";
            ended = true;
        });
        connect(&worker, &TrelCreateSupports::sig_generateFailed, this,
                [this](const QString &message) {
                    events << "failed";
                    failure = message;
                    ended = true;
                });
        connect(&worker, &TrelCreateSupports::sig_pointsUnsupported, this,
                [this](TrelModelInstance *instance, int count, const QList<QVector3D> &points) {
                    unsupported << QString("%1 %2%3%4")
                                       .arg(index(instance))
                                       .arg(count)
                                       .arg(points.size() == count ? "" : " (other points)")
                                       .arg(ended ? " (after the end)" : "");
                });
        connect(&worker, &TrelCreateSupports::sig_progressCount, this, [this](int done, int total) {
            progress << done;
            this->total = total;
        });
    }

    int index(TrelModelInstance *instance) const
    {
        for (int i = 0; i < models.size(); ++i) {
            if (models[i].data() == instance)
                return i + 1;
        }
        return -1;
    }

    QList<QSharedPointer<TrelModelInstance>> models;
    QStringList events;
    QStringList unsupported; // "model count" per model with points left without a support
    QList<int> progress;
    int total = -1;
    QString failure;
    bool ended = false;
};
