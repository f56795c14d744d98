#pragma once

#include "scene/TrelXmlLimits.h"

#include <QDomDocument>

// QDomDocument::setContent behind the XML reading policy (TrelXmlLimits): a
// refused document fails like a malformed one, with its message and place.
// For the DOM readers, which link Qt's XML module.
inline bool trelSetXmlContent(QDomDocument &doc, const QByteArray &bytes,
                              QString *message = nullptr, int *line = nullptr,
                              int *column = nullptr)
{
    if (const std::optional<TrelXmlLimits::Refusal> refusal = TrelXmlLimits::checkDepth(bytes)) {
        doc.clear();
        if (message)
            *message = refusal->message;
        if (line)
            *line = int(refusal->line);
        if (column)
            *column = int(refusal->column);
        return false;
    }
    return doc.setContent(bytes, message, line, column);
}
