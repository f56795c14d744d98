// Reads SLC files of one layer whose boundary is a circle of 100 k, 400 k and 1 M
// points, as the slice preview does (points, volume, outline filled by the sweep),
// and prints the time and peak memory of each with the growth exponent between rows.
//
//   bench_slcfill [POINTS...]
//
// Measured on the build machine (Release, shared with other builds), reading included:
//   100000 points: 0.18-0.21 s, 35 MB; 400000: 0.49-0.62 s, 99 MB; 1000000: 1.2-1.5 s,
//   220 MB. Growth exponent 0.9-1.0 over the whole range, as n log n gives; the sweep
//   alone takes 0.09, 0.45 and 0.9 s. The general tessellator took 14 s and 520 MB for
//   the 1 M row, and minutes for a self-crossing star of 16 KB.

#include "../BenchMemory.h"
#include "slice/TrelReadSLC.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <QtEndian>

#include <cmath>

namespace {

QByteArray circleSlc(int points)
{
    QByteArray data("-SLCVER 2.0 -UNIT MM\r\n\x1a");
    data.append(QByteArray(256, '\0'));
    const auto u32 = [&data](quint32 v) {
        uchar b[4];
        qToLittleEndian(v, b);
        data.append(reinterpret_cast<const char *>(b), 4);
    };
    const auto f32 = [&data](float v) {
        uchar b[4];
        qToLittleEndian(v, b);
        data.append(reinterpret_cast<const char *>(b), 4);
    };
    data.append(char(1));
    f32(0.0f);
    f32(0.05f);
    data.append(QByteArray(8, '\0'));
    f32(0.0f);
    u32(1);
    u32(quint32(points));
    u32(0);
    for (int k = 0; k < points; ++k) {
        f32(float(100 * std::cos(k * 2 * M_PI / points)));
        f32(float(100 * std::sin(k * 2 * M_PI / points)));
    }
    f32(0.0f);
    u32(0xFFFFFFFFu);
    return data;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    for (const QString &argument : app.arguments().mid(1))
        sizes.append(argument.toInt());
    if (sizes.isEmpty())
        sizes = {100000, 400000, 1000000};
    QTextStream out(stdout);
    double lastSeconds = 0.0;
    int lastPoints = 0;
    for (const int points : sizes) {
        QByteArray data = circleSlc(points);
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        TrelReadSLC reader;
        QElapsedTimer timer;
        timer.start();
        const bool read = reader.readDevice(buffer);
        const double seconds = double(timer.nsecsElapsed()) * 1e-9;
        const qsizetype triangles = read && !reader.getLayerTriangles().isEmpty()
                                        ? reader.getLayerTriangles().first()->size() / 3
                                        : 0;
        out << points << " points: " << (read ? "read" : "refused") << ", " << triangles
            << " triangles, " << QString::number(seconds, 'f', 3) << " s, peak "
            << BenchMemory::procStatusKb("VmHWM:") / 1024 << " MB";
        if (lastPoints > 0 && lastSeconds > 0.0)
            out << ", growth exponent "
                << QString::number(std::log(seconds / lastSeconds)
                                       / std::log(double(points) / lastPoints),
                                   'f', 2);
        out << "\n";
        out.flush();
        lastSeconds = seconds;
        lastPoints = points;
    }
    return 0;
}
