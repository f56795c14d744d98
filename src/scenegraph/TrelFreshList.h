#pragma once

#include "scenegraph/TrelBigBuffer.h"

#include <QList>

#include <new>
#include <type_traits>

// A list of n values whose storage is taken and left as it comes: for a large array that
// a pass is about to write in full, often on several threads. resize() would first write
// every value on the calling thread, and that first write is what makes the kernel clear
// each fresh page, so the clearing ran on one core before the pass ran on all of them.
// Every value must be written before it is read.
template<typename T>
QList<T> trelFreshList(qsizetype n)
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "plain values only: nothing is constructed");
    if (n <= 0)
        return QList<T>();
    auto storage = QTypedArrayData<T>::allocate(n);
    if (!storage.first)
        throw std::bad_alloc();
    return QList<T>(QArrayDataPointer<T>(storage, n));
}

// The same, for a pass that writes it in full on several threads: its pages asked for in
// huge pages and touched side by side on up to `threads` threads (0: every core), so that
// the kernel clears them on every core rather than on the first writer's.
template<typename T>
QList<T> trelFreshListTouched(qsizetype n, int threads = 0)
{
    QList<T> list = trelFreshList<T>(n);
    trelAdviseHugePages(std::as_const(list).constData(), size_t(n) * sizeof(T));
    trelTouchPagesSideBySide(list.data(), size_t(n) * sizeof(T), threads);
    return list;
}
