#include "workflow/TrelMainWidget.h"

#include <QKeyEvent>

// Job callbacks, progress, hot keys and STL export.

void TrelMainWidget::onContextConstructed() {}

void TrelMainWidget::onCancelGenerateSupport() {}

void TrelMainWidget::onFinishGenerateSupport() {}

void TrelMainWidget::createSupportFail() {}

void TrelMainWidget::startAutoArrange() {}

void TrelMainWidget::procRedirectedProgress(int) {}

void TrelMainWidget::procLayoutInstances() {}

void TrelMainWidget::cancelProcLayout() {}

void TrelMainWidget::oneClickPrintStart() {}

void TrelMainWidget::updateUIBeforeSlicing() {}

void TrelMainWidget::updateUIAfterSlicing(bool) {}

void TrelMainWidget::loadSliceFinished(SliceInfo) {}

QQuaternion TrelMainWidget::getDentalModelRotate() const
{
    return QQuaternion();
}

void TrelMainWidget::rotMatrixToQuternion(QQuaternion &, QMatrix4x4 &) {}

void TrelMainWidget::onHotKeyPressed(QKeyEvent *) {}

void TrelMainWidget::onDeleteKeyPressed() {}

void TrelMainWidget::exportSTL() {}

void TrelMainWidget::writeSTLFileFinished() {}
