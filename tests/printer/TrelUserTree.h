#pragma once

#include "printer/TrelPrinterFile.h"

#include <QDomDocument>
#include <QList>

// The root of the user printer file as it is now. Every parsed document is kept
// for the rest of the run, so that elements taken from it stay valid (an
// element of a released document loses its siblings).
inline QDomElement liveRoot()
{
    static QList<QDomDocument> documents;
    QDomDocument doc;
    if (!TrelPrinterFile::readDocument(TrelPrinterFile::userPrinterFilePath(), doc))
        return {};
    documents.append(doc);
    return doc.documentElement();
}
