/*
 * Passes native events on as a signal from one shared object, created on demand.
 */
#include "TrelNativeEventManager.h"

TrelNativeEventManager *TrelNativeEventManager::s_pInst = nullptr;

TrelNativeEventManager::TrelNativeEventManager(QObject *parent)
    : QObject(parent)
{}

TrelNativeEventManager *TrelNativeEventManager::getInstance()
{
    if (!s_pInst)
        s_pInst = new TrelNativeEventManager;
    return s_pInst;
}

void TrelNativeEventManager::updateNativeEvent(const QByteArray &eventType, void *message,
                                               qintptr *result)
{
    // Both pointers belong to the caller, so a receiver needs a direct connection to use them in
    // time.
    emit execNativeEvent(eventType, message, result);
}

#include "moc_TrelNativeEventManager.cpp"
