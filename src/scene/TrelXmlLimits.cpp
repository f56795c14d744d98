/*
 * Streams through the document with a depth counter and builds no tree, so the check itself does
 * not recurse however deep the nesting goes.
 */
#include "scene/TrelXmlLimits.h"

#include <QXmlStreamReader>

namespace TrelXmlLimits {

std::optional<Refusal> checkDepth(const QByteArray &bytes)
{
    QXmlStreamReader xml(bytes);
    int depth = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            // Level 256 still passes; the start tag that opens level 257 is refused.
            if (++depth > maximumDepth)
                return Refusal{xml.lineNumber(), xml.columnNumber(),
                               QStringLiteral("elements are nested more than %1 levels deep")
                                   .arg(maximumDepth)};
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return std::nullopt;
}

} // namespace TrelXmlLimits
