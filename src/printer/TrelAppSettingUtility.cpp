#include "printer/TrelAppSettingUtility.h"

#include "scene/TrelConstants.h"

#include <QSettings>

QSize TrelAppSettingUtility::getPrinterResolution(const QString &printerType)
{
    QSettings settings;
    settings.beginGroup(QLatin1String(Trel::SettingsKey::DeviceGroup));
    settings.beginGroup(printerType);
    const int width = settings.value(QStringLiteral("ResolutionX"), 2560).toInt();
    const int height = settings.value(QStringLiteral("ResolutionY"), 1600).toInt();
    settings.endGroup();
    settings.endGroup();
    return QSize(width, height);
}
