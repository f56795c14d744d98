/*
 * Passes each event pointer on as a signal without keeping it, so a slot must use the event before
 * the dispatch call returns.
 */
#include "TrelEventHub.h"

QSharedPointer<TrelEventHub> TrelEventHub::s_pInstance;

TrelEventHub::TrelEventHub(QObject *parent)
    : QObject(parent)
{}

TrelEventHub *TrelEventHub::getInstance()
{
    if (!s_pInstance)
        s_pInstance.reset(new TrelEventHub);
    return s_pInstance.data();
}

void TrelEventHub::dispatchKeyEvent(QKeyEvent *event)
{
    emit keyPressed(event);
}

void TrelEventHub::dispatchCloseEvent(QCloseEvent *event)
{
    emit closed(event);
}

#include "moc_TrelEventHub.cpp"
