#pragma once

// Peak resident memory of one run (Linux): reset the high-water mark to the current size,
// run, read both.

#include <QByteArray>
#include <QFile>

#include <malloc.h>

namespace BenchMemory {

inline long procStatusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key(field);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLong();
    }
    return 0;
}

// Returns the resident size after the reset, in kB.
inline long resetPeak()
{
    malloc_trim(0);
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
    return procStatusKb("VmRSS:");
}

inline long peakKb()
{
    return procStatusKb("VmHWM:");
}

} // namespace BenchMemory
