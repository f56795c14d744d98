// The drawing call of the view's support editing still to come: moves over a model write
// their name to the debug output and change nothing.

#include "support/TrelSupportManager.h"

#include <QDebug>

void TrelSupportManager::onDraging_GenSup_OnModel(TrelModelInstance *, QVector3D, QVector3D,
                                                  TrelSupportInstance *, QVector3D)
{
    qDebug("onDraging_GenSup_OnModel");
}
