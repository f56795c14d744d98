#include "printer/TrelPrinterBuildAreaProvider.h"

#include "printer/TrelPrinterPropertyManager.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/Singleton.h"

QVector3D TrelPrinterBuildAreaProvider::buildArea() const
{
    const QString type = TrelPrinterTypeMgr::getInstance()->getPrinterType();
    return Singleton<TrelPrinterPropertyManager>::getInstance()
        ->getFirstPrinterPropertyFromDefaultMemory(type)
        .computeBuildArea();
}
