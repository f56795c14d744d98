#pragma once

#include <QList>
#include <QMatrix4x4>
#include <QString>
#include <QStringView>
#include <QVector3D>
#include <QXmlStreamReader>

#include <optional>

// Helpers shared by the XML mesh readers (AMF, 3MF).
namespace TrelXmlMesh {

// Components and constellations nest no deeper than this; what they may produce is
// limited by TrelReadBudget.
inline constexpr int maximumNestingDepth = 64;

// Where the reader stands, for messages: "line 12, column 7".
inline QString place(const QXmlStreamReader &xml)
{
    return QStringLiteral("line %1, column %2").arg(xml.lineNumber()).arg(xml.columnNumber());
}

// A text of the file as a message may quote it: short, whatever the file holds.
inline QString quotedText(QStringView text)
{
    constexpr qsizetype shown = 60;
    QString cut = text.left(shown).toString();
    if (text.size() > shown)
        cut += QStringLiteral("...");
    return QLatin1Char('"') + cut + QLatin1Char('"');
}

// The XML reader's error text, to be set in a sentence of our own.
inline QString errorText(const QXmlStreamReader &xml)
{
    QString text = xml.errorString();
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// Entity declarations let a few bytes of text expand to gigabytes; no mesh format
// needs them, so a document type that declares any is refused.
inline bool declaresEntities(const QXmlStreamReader &xml)
{
    return xml.tokenType() == QXmlStreamReader::DTD && !xml.entityDeclarations().isEmpty();
}

// The one reading step of the XML readers: the next start element (true), or the end of
// the element named `name`, the end of the document or a broken document (false). A
// document type that declares entities goes to `refuseEntities`, which must not return.
template<typename RefuseEntities>
bool readToEndElement(QXmlStreamReader &xml, QLatin1String name, RefuseEntities refuseEntities)
{
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement)
            return true;
        if (token == QXmlStreamReader::EndElement && xml.name() == name)
            return false;
        if (declaresEntities(xml))
            refuseEntities();
    }
    return false;
}

// An unsigned decimal that fits 32 bits, surrounding blanks allowed; nothing otherwise.
inline std::optional<quint32> parseIndex(QStringView text)
{
    bool ok = false;
    const qulonglong value = text.trimmed().toULongLong(&ok, 10);
    if (!ok || value > 0xFFFFFFFFull)
        return std::nullopt;
    return quint32(value);
}

// The same for ids, where anything else counts as 0.
inline quint32 parseId(QStringView text)
{
    return parseIndex(text).value_or(0u);
}

// Where in a triangle list the first vertex at or beyond vertexCount is named; -1
// where every corner names a vertex of the mesh.
inline qsizetype firstIndexBeyond(const QList<unsigned int> &triangles, qsizetype vertexCount)
{
    for (qsizetype k = 0; k < triangles.size(); ++k) {
        if (qsizetype(triangles[k]) >= vertexCount)
            return k;
    }
    return -1;
}

// A mesh's vertices as placed by `matrix`, appended to the one mesh a file is read into.
inline void appendPlaced(QList<QVector3D> &out, const QList<QVector3D> &vertices,
                         const QMatrix4x4 &matrix)
{
    if (matrix.isIdentity()) {
        out.append(vertices);
        return;
    }
    for (const QVector3D &v : vertices)
        out.append(matrix.map(v));
}

// A mesh's triangles, their corners moved past the `base` vertices written before it.
inline void appendShifted(QList<unsigned int> &out, const QList<unsigned int> &triangles,
                          quint32 base)
{
    for (const unsigned int index : triangles)
        out.append(index + base);
}

} // namespace TrelXmlMesh
