// The drawing calls of the view's support editing, until drawn supports arrive: each writes
// its name to the debug output and changes nothing.

#include "support/TrelSupportManager.h"

#include <QDebug>

namespace {

void declaredOnly(const char *operation)
{
    qDebug("%s", operation);
}

} // namespace

void TrelSupportManager::onDragingStart_GenSup_fromModel(TrelModelInstance *, QVector3D, QVector3D)
{
    declaredOnly("onDragingStart_GenSup_fromModel");
}

void TrelSupportManager::onDragingStart_GenSup_fromTray(QVector3D, TrelSupportInstance *)
{
    declaredOnly("onDragingStart_GenSup_fromTray");
}

void TrelSupportManager::onDragingStart_GenSup_fromSupport(TrelSupportInstance *, QVector3D)
{
    declaredOnly("onDragingStart_GenSup_fromSupport");
}

void TrelSupportManager::onDragingStart_Select_fromTray()
{
    declaredOnly("onDragingStart_Select_fromTray");
}

bool TrelSupportManager::isGeneratingSupportByMouse() const
{
    return m_generatingSupportByMouse;
}

void TrelSupportManager::onDraging_GenSup_OnModel(TrelModelInstance *, QVector3D, QVector3D,
                                                  TrelSupportInstance *, QVector3D)
{
    declaredOnly("onDraging_GenSup_OnModel");
}

void TrelSupportManager::onDraging_GenSup_OnTray(QVector3D, bool, TrelSupportInstance *, QVector3D)
{
    declaredOnly("onDraging_GenSup_OnTray");
}

void TrelSupportManager::onDragingEnd_GenSup_OnModel(TrelModelInstance *)
{
    declaredOnly("onDragingEnd_GenSup_OnModel");
}

void TrelSupportManager::onDragingEnd_GenSup_OnTray(QVector3D, bool)
{
    declaredOnly("onDragingEnd_GenSup_OnTray");
}

void TrelSupportManager::onDragingEnd_GenSup_onSupport(TrelSupportInstance *, QVector3D)
{
    declaredOnly("onDragingEnd_GenSup_onSupport");
}

void TrelSupportManager::onEndNoDragMouse()
{
    declaredOnly("onEndNoDragMouse");
}
