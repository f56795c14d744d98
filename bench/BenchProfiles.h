// The built-in profiles of a printer type, shared by the slicing benches.
#pragma once

#include "printer/TrelPrinterPropertyManager.h"

#include <QDomDocument>
#include <QFile>
#include <QList>
#include <QString>

// Read from the built-in printer file, where they sit directly under each printer.
inline QList<Profile> benchProfilesOf(const TrelPrinterPropertyManager &store, const QString &type)
{
    QList<Profile> profiles;
    QFile file(QStringLiteral(":/configure/PrinterConfig.xml"));
    QDomDocument doc;
    if (!file.open(QIODevice::ReadOnly) || !doc.setContent(&file))
        return profiles;
    for (QDomElement device = doc.documentElement().firstChildElement(QStringLiteral("Device"));
         !device.isNull(); device = device.nextSiblingElement(QStringLiteral("Device"))) {
        if (device.attribute(QStringLiteral("type")) != type)
            continue;
        for (QDomElement printer = device.firstChildElement(QStringLiteral("Printer"));
             !printer.isNull(); printer = printer.nextSiblingElement(QStringLiteral("Printer")))
            profiles += store.parseProfiles(printer.firstChildElement(QStringLiteral("Profiles")));
    }
    return profiles;
}
