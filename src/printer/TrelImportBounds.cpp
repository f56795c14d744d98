/*
 * Checks imports against fixed bounds in two stages. readExchangeFile() tests the size of the
 * file, counts its profiles in a streaming pass and only then has the DOM tree built, so that the
 * costly step comes last. userFileRoom() then tells whether the user file could take the growth
 * the caller has reckoned. Neither writes to a file.
 */
#include "printer/TrelImportBounds.h"

#include "printer/TrelPrinterFile.h"
#include "scene/TrelConstants.h"
#include "scene/TrelRegularFile.h"

#include <QDir>
#include <QDomDocument>
#include <QDomNodeList>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace TrelImportBounds {

namespace {

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1);
}

// Stops at the first element past the bound, so that a huge file costs no more
// than its first maximum + 1 profiles. A file that is not well-formed is left to
// the parser, which says where.
bool moreProfilesThan(const QByteArray &bytes, int maximum)
{
    // With a maximum of 200, the 201st matching start tag returns true and exactly 200 pass. A
    // syntax error makes atEnd() true, so the loop ends there and the answer is false.
    QXmlStreamReader reader(bytes);
    const QLatin1String profile(ProfileTag::PROFILE);
    int count = 0;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == profile
            && ++count > maximum)
            return true;
    }
    return false;
}

} // namespace

TrelOutcome readExchangeFile(const QString &path, QDomDocument &doc, int maximumProfiles)
{
    const QString where = QDir::toNativeSeparators(path);
    QFile file(path);
    if (const TrelOutcome opened = trelOpenRegularFile(file); !opened)
        return TrelOutcome::failure(QStringLiteral("%1: %2").arg(where, opened.message));
    if (file.size() > MaximumFileBytes)
        return TrelOutcome::failure(
            QStringLiteral("%1 is %2 MB; an exchange file may be at most %3 MB.")
                .arg(where, megabytes(file.size()), megabytes(MaximumFileBytes)));
    // One byte more than the bound is asked for, so that a file that has grown since the size test
    // is still caught.
    const QByteArray bytes = file.read(MaximumFileBytes + 1);
    if (bytes.size() > MaximumFileBytes)
        return TrelOutcome::failure(
            QStringLiteral("%1 is larger than %2 MB, the most an exchange file may be.")
                .arg(where, megabytes(MaximumFileBytes)));
    if (moreProfilesThan(bytes, maximumProfiles))
        return TrelOutcome::failure(
            QStringLiteral("%1 holds more than %2 profiles, the most such a file may hold.")
                .arg(where)
                .arg(maximumProfiles));
    // Only this last step touches doc; a refusal above leaves it as it came.
    return TrelPrinterFile::parseDocument(bytes, path, doc);
}

int profileCount(const QDomDocument &doc)
{
    return doc.elementsByTagName(QLatin1String(ProfileTag::PROFILE)).size();
}

TrelOutcome userFileRoom(const QString &userPath, int held, const Growth &growth,
                         const QString &source)
{
    const QString from = QDir::toNativeSeparators(source);
    // Widened to 64 bits so that the sum cannot overflow. The bound itself may be reached: with
    // 7990 held, 10 more pass and 11 are refused.
    if (qint64(held) + growth.profiles > MaximumUserProfiles)
        return TrelOutcome::failure(
            QStringLiteral("The printer file holds %1 profiles; with the %2 of %3 it would hold "
                           "more than the %4 it may hold. Delete profiles or manufacturers first.")
                .arg(held)
                .arg(growth.profiles)
                .arg(from)
                .arg(MaximumUserProfiles));
    // QFileInfo gives 0 for a file that does not exist, so a first import is judged by its growth
    // alone.
    const qint64 size = QFileInfo(userPath).size();
    if (size + growth.bytes > MaximumUserFileBytes)
        return TrelOutcome::failure(
            QStringLiteral("The printer file is %1 MB; with %3 it could pass the %2 MB it may "
                           "be. Delete profiles or manufacturers first.")
                .arg(megabytes(size), megabytes(MaximumUserFileBytes), from));
    return TrelOutcome::success();
}

} // namespace TrelImportBounds
