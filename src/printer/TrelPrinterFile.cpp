#include "printer/TrelPrinterFile.h"

#include "scene/TrelConstants.h"
#include "scene/TrelDirectory.h"
#include "scene/TrelXmlDocument.h"

#include <QBuffer>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

namespace TrelPrinterFile {

QString settingsDirectory()
{
    return CROSS_OS_GetDirectoryFromLocationTag(QLatin1String(Trel::LocationTag::Setting));
}

QString userPrinterFilePath()
{
    return settingsDirectory() + QLatin1Char('/') + QLatin1String(UserFileName);
}

Result parseDocument(const QByteArray &bytes, const QString &path, QDomDocument &doc)
{
    QString error;
    int line = 0;
    int column = 0;
    if (!trelSetXmlContent(doc, bytes, &error, &line, &column)) {
        return Result::failure(QStringLiteral("%1:%2:%3: %4")
                                   .arg(QDir::toNativeSeparators(path))
                                   .arg(line)
                                   .arg(column)
                                   .arg(error));
    }
    return {};
}

Result readDocument(const QString &path, QDomDocument &doc)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return Result::failure(QStringLiteral("%1: cannot be opened: %2")
                                   .arg(QDir::toNativeSeparators(path), file.errorString()));
    }
    return parseDocument(file.readAll(), path, doc);
}

Result saveDocument(const QDomDocument &doc, const QString &path)
{
    const QString native = QDir::toNativeSeparators(path);

    // Serialised in memory first: the stream picks the encoding of the declaration.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QTextStream stream(&buffer);
        doc.save(stream, 4);
    }

    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // Unbuffered, so that a failing write reports the system's reason.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return Result::failure(
            QStringLiteral("%1: cannot be written: %2").arg(native, file.errorString()));
    }
    const qint64 written = file.write(bytes);
    if (written != bytes.size()) {
        // A short write (full disk, size limit) may come without an error code.
        const QString reason = file.error() != QFileDevice::NoError
                                   ? file.errorString()
                                   : QStringLiteral("only %1 of %2 bytes could be written")
                                         .arg(qMax<qint64>(written, 0))
                                         .arg(bytes.size());
        file.cancelWriting();
        return Result::failure(QStringLiteral("%1: writing failed: %2").arg(native, reason));
    }
    if (!file.commit()) {
        return Result::failure(
            QStringLiteral("%1: saving failed: %2").arg(native, file.errorString()));
    }
    return {};
}

QDomDocument newDocument()
{
    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                    QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    doc.appendChild(doc.createElement(QLatin1String(PrinterTag::DEVICES)));
    return doc;
}

QString freeSetAsidePath(const QString &dir)
{
    const QString base = dir + QLatin1Char('/') + QLatin1String(SetAsideFileBaseName);
    QString candidate = base + QStringLiteral(".xml");
    for (int n = 1; QFileInfo::exists(candidate); ++n)
        candidate = base + QStringLiteral("-%1.xml").arg(n);
    return candidate;
}

} // namespace TrelPrinterFile
