/*
 * Makes STL data in memory and offers small helpers to compare points and indices. box() yields a
 * flat list of corners, which binaryStl() or asciiStl() turns into the bytes of a file, and
 * RecordingProgress notes what a running operation reports. The functions are inline so that
 * several test sources can include the header.
 */
#pragma once

#include "scenegraph/TrelProgressHandler.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector3D>
#include <QtEndian>

#include <atomic>
#include <cstring>
#include <functional>

// Small STL files built in the tests, and a progress handler that records.
namespace ModelioTest {

using Triangles = QList<QVector3D>; // three corners per triangle

// The 12 outward-wound triangles of an axis-aligned box.
inline Triangles box(const QVector3D &lo, const QVector3D &hi)
{
    // Corners 0 to 3 run around the bottom and 4 to 7 stand above them in the same order.
    const QVector3D p[8]
        = {{lo.x(), lo.y(), lo.z()}, {hi.x(), lo.y(), lo.z()}, {hi.x(), hi.y(), lo.z()},
           {lo.x(), hi.y(), lo.z()}, {lo.x(), lo.y(), hi.z()}, {hi.x(), lo.y(), hi.z()},
           {hi.x(), hi.y(), hi.z()}, {lo.x(), hi.y(), hi.z()}};
    // Seen from outside, the corners run counter-clockwise: {0, 2, 1} has its normal along -Z, out
    // of the bottom. This holds only while lo is below hi on every axis.
    static const int faces[12][3]
        = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
           {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    Triangles t;
    for (const auto &f : faces)
        t << p[f[0]] << p[f[1]] << p[f[2]];
    return t;
}

inline void appendFloat(QByteArray &bytes, float value)
{
    char le[4];
    qToLittleEndian(value, le);
    bytes.append(le, 4);
}

// A binary STL; count overrides the facet count written at byte 80.
inline QByteArray binaryStl(const Triangles &corners, qint64 count = -1,
                            const QByteArray &header = QByteArray())
{
    QByteArray bytes = header.left(80);
    // Longer headers were cut to 80 bytes and shorter ones are filled with zeros, so the count
    // lands at byte 80.
    bytes.append(80 - bytes.size(), '\0');
    char le[4];
    // Only a negative count means "work it out"; 0 is written as given, which allows a count that
    // contradicts the data.
    qToLittleEndian(quint32(count < 0 ? corners.size() / 3 : count), le);
    bytes.append(le, 4);
    // Corners that do not complete a triangle are left out: 7 corners give two facets. Each facet
    // takes 12 + 36 + 2 = 50 bytes, so a box makes 84 + 600 = 684.
    for (qsizetype k = 0; k + 2 < corners.size(); k += 3) {
        for (int n = 0; n < 3; ++n)
            appendFloat(bytes, 0.0f);
        for (int c = 0; c < 3; ++c) {
            appendFloat(bytes, corners[k + c].x());
            appendFloat(bytes, corners[k + c].y());
            appendFloat(bytes, corners[k + c].z());
        }
        bytes.append(2, '\0');
    }
    return bytes;
}

inline QByteArray asciiFacet(const QVector3D &a, const QVector3D &b, const QVector3D &c)
{
    // Nine significant digits are enough for a float to be read back unchanged.
    QByteArray text = "  facet normal 0 0 0\n    outer loop\n";
    for (const QVector3D &v : {a, b, c})
        text += "      vertex " + QByteArray::number(v.x(), 'g', 9) + ' '
                + QByteArray::number(v.y(), 'g', 9) + ' ' + QByteArray::number(v.z(), 'g', 9)
                + '\n';
    text += "    endloop\n  endfacet\n";
    return text;
}

inline QByteArray asciiStl(const Triangles &corners, const QByteArray &name = "part")
{
    QByteArray text = "solid " + name + '\n';
    for (qsizetype k = 0; k + 2 < corners.size(); k += 3)
        text += asciiFacet(corners[k], corners[k + 1], corners[k + 2]);
    text += "endsolid " + name + '\n';
    return text;
}

// The corners of the one triangle the XML readers' tests place: (0, 0, 0), (1, 0, 0), (0, 1, 0).
inline const QList<QVector3D> triangleCorners = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

// The points moved by a vector.
inline QList<QVector3D> moved(const QList<QVector3D> &points, const QVector3D &by)
{
    QList<QVector3D> out;
    for (const QVector3D &p : points)
        out << p + by;
    return out;
}

// Equal to within 1e-5 per point.
inline bool isNear(const QList<QVector3D> &a, const QList<QVector3D> &b)
{
    // Points are compared pairwise, so the same points in another order do not count as near.
    if (a.size() != b.size())
        return false;
    for (qsizetype k = 0; k < a.size(); ++k) {
        if ((a[k] - b[k]).length() > 1e-5f)
            return false;
    }
    return true;
}

// 0, 1, ..., count - 1.
inline QList<unsigned int> sequence(unsigned int count)
{
    QList<unsigned int> out;
    for (unsigned int k = 0; k < count; ++k)
        out << k;
    return out;
}

// Records every overall fraction; onUpdate runs after each record.
class RecordingProgress : public TrelProgressHandler
{
public:
    RecordingProgress(int stages = 1)
    {
        // These members belong to the base class and so cannot be set in the initializer list.
        stage = 1;
        stageCount = stages;
    }
    void update(float fraction) override
    {
        // Both lists grow together, so captions[k] belongs to fractions[k]. The callback comes
        // last and already finds the new record; it may be left unset.
        fractions.append(fraction);
        captions.append(info);
        if (onUpdate)
            onUpdate(fraction);
    }
    void setCloseBtnshow(bool) override {}

    // Equal neighbours pass: 0.2, 0.2, 0.5 is rising, while 0.5, 0.4 is not. With fewer than two
    // records the result is true.
    bool isRising() const
    {
        for (qsizetype k = 1; k < fractions.size(); ++k) {
            if (fractions[k] < fractions[k - 1])
                return false;
        }
        return true;
    }

    QList<float> fractions;
    QStringList captions;
    std::function<void(float)> onUpdate;
};

} // namespace ModelioTest
