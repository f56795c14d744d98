/*
 * Loads the whole file and turns its triangles into a flat list of corners, three per triangle. A
 * file that cannot be opened leaves the data empty, which fails the same size check as a truncated
 * one, so both end in the arrow shape.
 */
#include "scenegraph/TrelHemispheroidIndicator.h"

#include "scenegraph/TrelScenegraphLog.h"

#include <QDebug>
#include <QFile>
#include <QtEndian>

#include <cstring>

const char *const TrelHemispheroidIndicator::defaultResource
    = ":/Resources/SUPPORT_EDIT_HEMISPHEROID.stl";

namespace {

constexpr qint64 headerSize = 80;
// Twelve 4-byte floats, the normal and three corners, plus 2 more bytes.
constexpr qint64 recordSize = 50;

float readFloat(const char *bytes)
{
    // Goes through the integer bits so that neither the byte order of the machine nor the
    // alignment of the record matters.
    const quint32 bits = qFromLittleEndian<quint32>(bytes);
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

} // namespace

TrelHemispheroidIndicator::TrelHemispheroidIndicator(const QString &path)
{
    QFile file(path);
    QByteArray data;
    if (file.open(QIODevice::ReadOnly))
        data = file.readAll();
    if (!readBinaryStl(data, m_vertices))
        m_vertices = TrelNormalIndicator::arrowVertices();
}

TrelHemispheroidIndicator::~TrelHemispheroidIndicator() = default;

bool TrelHemispheroidIndicator::readBinaryStl(const QByteArray &data, QList<QVector3D> &vertices)
{
    if (data.size() < headerSize + 4)
        return false;
    // Two triangles need 80 + 4 + 100 = 184 bytes; the check precedes any append, so a failure
    // leaves vertices as they were.
    const qint64 count = qFromLittleEndian<quint32>(data.constData() + headerSize);
    // 64-bit sums: a huge count must not wrap round to a size that looks complete.
    if (count == 0 || qint64(data.size()) < headerSize + 4 + recordSize * count)
        return false;
    qCDebug(lcTrelScenegraph) << "support attachment file is legal!";

    // Exactly the triangles announced; bytes after them are not triangles.
    vertices.reserve(vertices.size() + count * 3);
    const char *record = data.constData() + headerSize + 4;
    for (qint64 t = 0; t < count; ++t, record += recordSize) {
        const char *corner = record + 12; // past the facet normal
        for (int c = 0; c < 3; ++c, corner += 12)
            vertices.append(
                QVector3D(readFloat(corner), readFloat(corner + 4), readFloat(corner + 8)));
    }
    return true;
}
