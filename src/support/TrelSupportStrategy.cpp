/*
 * Gives the optional steps of a generation run empty bodies, so a derived strategy overrides only
 * those it needs; GenerateSupportsFromTreeData has no body here and must be supplied.
 */
#include "support/TrelSupportStrategy.h"

TrelSupportStrategy::TrelSupportStrategy(QObject *parent)
    : QObject(parent)
{}

TrelSupportStrategy::~TrelSupportStrategy() = default;

void TrelSupportStrategy::setCurrentModel(TrelModelInstance *) {}
void TrelSupportStrategy::setOpenGLContext(QOpenGLContext *) {}
void TrelSupportStrategy::setOpenGLSurface(QOffscreenSurface *) {}
void TrelSupportStrategy::generateLowestPoints() {}
void TrelSupportStrategy::filterLowestPoints() {}
void TrelSupportStrategy::generateHangLinePoints() {}
void TrelSupportStrategy::generateFacePoints() {}

#include "moc_TrelSupportStrategy.cpp"
