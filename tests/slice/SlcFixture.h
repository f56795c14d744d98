/*
 * Builds an SLC stream in memory for the slicing tests and saves it to disk. The constructor lays
 * down the header and 256 zero bytes; the other writers only append, so a test has to call them in
 * file order: table, then each layer followed by its boundaries, then end. Nothing checks that the
 * announced counts match what follows.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QPointF>
#include <QString>
#include <QtEndian>

#include <algorithm>

namespace SlcFixture {

// Writes SLC files as the format lays them out; every number little-endian.
class SlcWriter
{
public:
    explicit SlcWriter(const QByteArray &header = QByteArray("-SLCVER 2.0 -UNIT MM\r\n\x1a"))
    {
        m_data = header;
        m_data.append(QByteArray(256, '\0'));
    }

    // The entry count takes one byte, so 255 entries is the limit; each entry fills 16 bytes.
    void table(const QList<QPair<float, float>> &entries)
    {
        m_data.append(char(entries.size()));
        for (const auto &e : entries) {
            f32(e.first);
            f32(e.second);
            m_data.append(QByteArray(8, '\0'));
        }
    }
    void layer(float z, quint32 boundaries)
    {
        f32(z);
        u32(boundaries);
    }
    void boundary(const QList<QPointF> &points)
    {
        u32(quint32(points.size()));
        u32(0);
        for (const QPointF &p : points) {
            f32(float(p.x()));
            f32(float(p.y()));
        }
    }
    void square(double x0, double y0, double side, bool clockwise)
    {
        // Four corners, counter-clockwise, with the first one not repeated at the end.
        QList<QPointF> s{{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
        if (clockwise)
            std::reverse(s.begin(), s.end());
        boundary(s);
    }
    // A boundary count of 0xFFFFFFFF marks the end of the layers.
    void end() { layer(0.0f, 0xFFFFFFFFu); }
    void u32(quint32 v)
    {
        uchar b[4];
        qToLittleEndian(v, b);
        m_data.append(reinterpret_cast<const char *>(b), 4);
    }
    void f32(float v)
    {
        uchar b[4];
        qToLittleEndian(v, b);
        m_data.append(reinterpret_cast<const char *>(b), 4);
    }
    QByteArray &data() { return m_data; }

    // Returns an empty string when the file cannot be opened.
    QString save(const QString &path) const
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(m_data);
        return path;
    }

private:
    QByteArray m_data;
};

} // namespace SlcFixture
