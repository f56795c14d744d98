#pragma once

// Peak resident memory of one run (Linux): reset the high-water mark to the current size,
// run, read both.

#include <QByteArray>
#include <QFile>

#include <malloc.h>
#include <sys/resource.h>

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

// User and system CPU the whole process has spent so far, on all its threads.
inline double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto s = [](const timeval &t) { return double(t.tv_sec) + 1e-6 * double(t.tv_usec); };
    return s(usage.ru_utime) + s(usage.ru_stime);
}

inline long peakKb()
{
    return procStatusKb("VmHWM:");
}

} // namespace BenchMemory
