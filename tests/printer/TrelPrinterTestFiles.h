#pragma once

// The settings folder, fixtures and element walks shared by the tests of the
// printer files.

#include "printer/TrelPrinterFile.h"

#include "TrelTestFiles.h"
#include "TrelTestMain.h"

#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QStringList>

namespace PrinterTest {

using TrelTest::readAll;
using TrelTest::writeFile;

inline QString settingsDir()
{
    return TrelPrinterFile::settingsDirectory();
}

// Where a printer file fetched from the server lands before it is merged.
inline QString downloadedFile()
{
    return settingsDir() + QStringLiteral("/PrinterConfigREVID_new_v2.xml");
}

// A file of tests/data/printer.
inline QByteArray fixture(const QString &name)
{
    return readAll(TrelTest::dataPath(QStringLiteral("printer/") + name));
}

inline QString userFile()
{
    return TrelPrinterFile::userPrinterFilePath();
}

// An empty settings folder, as on a first start.
inline void resetSettingsDir()
{
    QDir(settingsDir()).removeRecursively();
    QDir().mkpath(settingsDir());
}

// Writes the fixture tests/data/printer/<fixture> to target.
inline void installFixture(const QString &fixture, const QString &target)
{
    writeFile(target, readAll(TrelTest::dataPath(QStringLiteral("printer/") + fixture)));
}

// The root element of the file; null when it does not parse.
inline QDomElement rootOf(const QString &path)
{
    QDomDocument doc;
    if (!TrelPrinterFile::readDocument(path, doc))
        return {};
    return doc.documentElement();
}

// The n-th child element of parent with the tag (any tag when empty).
inline QDomElement nth(const QDomElement &parent, int n, const QString &tag = QString())
{
    QDomElement e = parent.firstChildElement(tag);
    for (; n > 0 && !e.isNull(); --n)
        e = e.nextSiblingElement(tag);
    return e;
}

inline int childCount(const QDomElement &parent, const QString &tag = QString())
{
    int count = 0;
    for (QDomElement e = parent.firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag))
        ++count;
    return count;
}

// The "name" attributes of the child elements, in order.
inline QStringList names(const QDomElement &list)
{
    QStringList result;
    for (QDomElement e = list.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        result << e.attribute(QStringLiteral("name"));
    return result;
}

// The indication list of a manufacturer the built-in set adds.
inline const QString defaultIndications = QStringLiteral(
    "Scan to Model,Orthodontic Model,Restorative Model,Diagnostic Model,Surgical Guide,"
    "Custom Tray,Dental Casting,Gingiva Mask,Indirect Bonding Tray,Direct Aligner,Splint,"
    "Temporary C&B,Permanent C&B,Denture Base,Other");

} // namespace PrinterTest
