#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

// A zero-filled array of plain values for the large scratch arrays of a parallel pass,
// taken from the system directly rather than through malloc.
//
// malloc serves a freed block of many megabytes again from the heap (glibc raises its
// mapping threshold to the largest block freed), so one large scratch array made the
// meshes that follow share fragmented heaps: a tray held about 40 MB more while slicing.
// Pages taken here go back when the buffer ends (a write-first buffer's a moment later),
// and large ones ask for huge pages, whose faults cost a fraction of small pages' per byte.
namespace TrelBigBufferDetail {
void *map(size_t bytes);
void unmap(void *data, size_t bytes);
// For arrays written before they are read: memory of `mapped` bytes (0: an ordinary
// allocation), perhaps pages a buffer of the same kind let go of a moment before.
void *take(size_t bytes, size_t &mapped);
void giveBack(void *data, size_t mapped);
} // namespace TrelBigBufferDetail

// Tells a buffer that its every value is written before any is read: its memory may then
// be a buffer of the same kind that ended a moment before, whose pages are not cleared and
// faulted in again (a search run twice on a large mesh, one pass's output after another's),
// and its values are left as they were. Such buffers are kept for about a second after
// they end, to no more than a bound in all.
struct TrelWrittenFirst
{
};
inline constexpr TrelWrittenFirst trelWrittenFirst{};

// Asks for huge pages for the untouched memory of a large array that is about to be
// filled (after reserve, before the writes); a hint only, without effect on small ones.
void trelAdviseHugePages(const void *data, size_t bytes);

// Touches every page of a large array whose values are yet to be written (their bytes
// may change) on up to `threads` threads (0: every core), one huge page to a step. A
// fresh page is cleared by the kernel on its first write, under a lock of its own: when
// a pass's threads write near each other, they fill one huge page at a time while the
// others wait for its clearing. Without effect below two huge pages.
void trelTouchPagesSideBySide(void *data, size_t bytes, int threads = 0);

// Makes a range of a private array read as zeros. Its whole pages are handed back to the
// kernel, which maps them again zero-filled when they are next touched (reading one costs
// no clearing and no memory); the bytes of the partial pages at its ends are written.
// Only for memory the process allocated itself (the heap or its own mappings), never a
// file's mapping: elsewhere, and for ranges of less than a few pages, it writes them all.
void trelZeroLazily(void *data, size_t bytes);

template<typename T>
class TrelBigBuffer
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "plain values only: the memory is handed out zero-filled, never constructed");

public:
    TrelBigBuffer() = default;
    // Throws std::bad_alloc when the system has no room.
    explicit TrelBigBuffer(size_t count)
        : m_data(static_cast<T *>(TrelBigBufferDetail::map(bytesOf(count))))
        , m_size(count)
    {}
    // Not zero-filled: see TrelWrittenFirst.
    TrelBigBuffer(size_t count, TrelWrittenFirst)
        : m_writtenFirst(true)
    {
        m_data = static_cast<T *>(TrelBigBufferDetail::take(bytesOf(count), m_mapped));
        m_size = count;
    }
    ~TrelBigBuffer() { release(); }
    TrelBigBuffer(const TrelBigBuffer &) = delete;
    TrelBigBuffer &operator=(const TrelBigBuffer &) = delete;
    TrelBigBuffer(TrelBigBuffer &&other) noexcept
        : m_data(std::exchange(other.m_data, nullptr))
        , m_size(std::exchange(other.m_size, 0))
        , m_mapped(std::exchange(other.m_mapped, 0))
        , m_writtenFirst(std::exchange(other.m_writtenFirst, false))
    {}
    TrelBigBuffer &operator=(TrelBigBuffer &&other) noexcept
    {
        if (this != &other) {
            release();
            m_data = std::exchange(other.m_data, nullptr);
            m_size = std::exchange(other.m_size, 0);
            m_mapped = std::exchange(other.m_mapped, 0);
            m_writtenFirst = std::exchange(other.m_writtenFirst, false);
        }
        return *this;
    }

    T *data() { return m_data; }
    const T *data() const { return m_data; }
    size_t size() const { return m_size; }
    T &operator[](size_t i) { return m_data[i]; }
    const T &operator[](size_t i) const { return m_data[i]; }
    T *begin() { return m_data; }
    T *end() { return m_data + m_size; }
    const T *begin() const { return m_data; }
    const T *end() const { return m_data + m_size; }

    // Gives the memory back now.
    void release()
    {
        if (m_writtenFirst)
            TrelBigBufferDetail::giveBack(m_data, m_mapped);
        else
            TrelBigBufferDetail::unmap(m_data, m_size * sizeof(T));
        m_data = nullptr;
        m_size = 0;
        m_mapped = 0;
        m_writtenFirst = false;
    }

private:
    static size_t bytesOf(size_t count)
    {
        if (count > size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        return count * sizeof(T);
    }

    T *m_data = nullptr;
    size_t m_size = 0;
    size_t m_mapped = 0;
    bool m_writtenFirst = false;
};
