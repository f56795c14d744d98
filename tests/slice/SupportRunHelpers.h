#pragma once

// One run of the real support generation worker on its own thread, with the support
// manager on the calling thread, as the window wires them.

#include "scene/TrelModelInstance.h"
#include "scene/TrelUIDelegate.h"
#include "support/TrelCreateSupports.h"
#include "support/TrelSupportManager.h"

#include <QOpenGLContext>
#include <QTest>
#include <QThread>

namespace SupportRunTest {

class Notices : public TrelUIDelegate
{
public:
    int finished = 0;
    int cancelled = 0;
    void onFinishGenerateSupport() override { ++finished; }
    void onCancelGenerateSupport() override { ++cancelled; }
};

// Generates the model's supports; false when the run did not end within a minute.
inline bool generate(TrelSupportManager &manager, const Notices &notices, QThread &thread,
                     QOpenGLContext *share, const QSharedPointer<TrelModelInstance> &model)
{
    auto *worker = new TrelCreateSupports;
    worker->moveToThread(&thread);
    worker->setContext(TrelCreateSupports::shareContext(share, &thread));
    worker->setOffscreenSurface(TrelCreateSupports::makeSurface(share->format()));
    worker->setInstances({model});
    QObject::connect(worker, &TrelCreateSupports::sig_addInstanceSupport, &manager,
                     &TrelSupportManager::onAddSupportsToInstance);
    QObject::connect(worker, &TrelCreateSupports::sig_generateCommand, &manager,
                     &TrelSupportManager::onGenerateSupportCommand);
    QObject::connect(worker, &TrelCreateSupports::sig_generateFinish, &manager,
                     &TrelSupportManager::onGenerateSupportFinish);
    QObject::connect(worker, &TrelCreateSupports::sig_cancelSupportTask, &manager,
                     &TrelSupportManager::onCancelSupportTask);
    QObject::connect(worker, &TrelCreateSupports::sig_generateFailed, &manager,
                     &TrelSupportManager::onGenerateSupportFailed);
    QMetaObject::invokeMethod(worker, &TrelCreateSupports::createSupport, Qt::QueuedConnection);
    const bool ended
        = QTest::qWaitFor([&] { return notices.finished + notices.cancelled > 0; }, 60000);
    QMetaObject::invokeMethod(worker, &QObject::deleteLater);
    return ended;
}

} // namespace SupportRunTest
