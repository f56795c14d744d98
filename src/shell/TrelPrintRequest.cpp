/*
 * Turns a print request file into lists of model paths and materials plus the messages to show.
 * read() screens the path and opens the file, then hands the bytes to readBytes(), which can also
 * be called on bytes from elsewhere. There the text is screened for entities, loaded into a DOM
 * and walked once, while counters gather what the closing checks need. Failures are reported as
 * messages in the returned value, and paths already collected stay in it beside such a message.
 */
#include "shell/TrelPrintRequest.h"

#include "modelio/TrelLoadingError.h"
#include "printer/TrelXmlDocument.h"

#include <QDomDocument>
#include <QFile>
#include <QXmlStreamReader>

namespace {

// Entity declarations would let a few bytes expand to gigabytes.
bool declaresEntities(const QByteArray &bytes)
{
    QXmlStreamReader xml(bytes);
    // A DTD can stand only before the root element, so the scan ends at whichever comes first and
    // never walks the body. Malformed text makes atEnd() true and falls through to false, which
    // leaves the rejection to the DOM parser.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.tokenType() == QXmlStreamReader::DTD)
            return !xml.entityDeclarations().isEmpty();
        if (xml.tokenType() == QXmlStreamReader::StartElement)
            return false;
    }
    return false;
}

} // namespace

TrelPrintRequest TrelPrintRequest::read(const QString &path)
{
    TrelPrintRequest request;
    QFile file(path);
    if (!file.exists()) {
        request.messages.append({Error, FileMissing});
        return request;
    }
    // A pipe named like a request would hold the window in open() for ever.
    if (trelIsUnreadableKind(path)) {
        request.messages.append({Error, NotParsed});
        return request;
    }
    if (!trelOpenRegularFile(file))
        return request;
    return readBytes(file.readAll());
}

TrelPrintRequest TrelPrintRequest::readBytes(const QByteArray &bytes)
{
    TrelPrintRequest request;
    QDomDocument document;
    // The entity check has to run first: the short circuit keeps the DOM parser from expanding the
    // declarations it finds.
    if (declaresEntities(bytes) || !trelSetXmlContent(document, bytes)) {
        request.messages.append({Error, NotParsed});
        return request;
    }
    // "Files" must be a direct child of the root; the root's own name is not checked.
    const QDomElement files = document.documentElement().firstChildElement(QStringLiteral("Files"));
    if (files.isNull()) {
        request.messages.append({Warning, NoFilesElement});
        return request;
    }
    const QDomNodeList children = files.childNodes();
    if (!children.isEmpty()
        && !(children.at(0).isElement()
             && children.at(0).toElement().tagName() == QLatin1String("File"))) {
        request.messages.append({Warning, NoFileElement});
        return request;
    }

    int pathCount = 0;
    int emptyPaths = 0;
    int materialCount = 0;
    int emptyMaterials = 0;
    for (int i = 0; i < children.size(); ++i) {
        QString material;
        QString colour;
        const QDomNodeList parts = children.at(i).childNodes();
        for (int j = 0; j < parts.size(); ++j) {
            const QDomElement part = parts.at(j).toElement();
            if (part.isNull())
                continue;
            const QString name = part.tagName();
            if (name == QLatin1String("Path")) {
                // An empty path is appended as well, so the list can hold empty strings.
                request.paths.append(part.text());
                ++pathCount;
                emptyPaths += part.text().isEmpty() ? 1 : 0;
            } else if (name == QLatin1String("Material")) {
                material = part.text();
                ++materialCount;
                emptyMaterials += material.isEmpty() ? 1 : 0;
            } else if (name == QLatin1String("MaterialColor")) {
                colour = part.text();
            }
            // "TransformationMatrix" is known and not applied: models open where they are.
        }
        // Joined after the inner loop, so the order of the two elements within a File does not
        // matter. "Resin" and "A2" give "Resin A2"; without a colour the entry ends in the space.
        if (!material.isEmpty())
            request.materials.append(material + QLatin1Char(' ') + colour);
    }

    const int count = children.size();
    // At most one of these is reported, path problems before material ones. The counters are
    // totals over the whole request: two File elements with one Path between them give 1 < 2 and
    // PathMissing. Two with good paths and no Material have emptyMaterials 0, which is not 2, and
    // so reach MaterialMissing.
    if (pathCount < count)
        request.messages.append({Error, PathMissing});
    else if (emptyPaths > 0)
        request.messages.append({Error, PathValueEmpty});
    else if (emptyMaterials == count)
        request.messages.append({Warning, MaterialValueEmpty});
    else if (materialCount == 0)
        request.messages.append({Warning, MaterialMissing});
    return request;
}
