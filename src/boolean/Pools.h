#pragma once

// Pooled containers of the boolean kernel: the kernel makes and drops very many
// small records and short lists, and these spare the general heap.
//  - MemPool: fixed-size blocks from chunks of 10, 20, 40 ... blocks that only grow.
//  - ShortVec: a small vector whose first storage is one pooled block of N elements.
//  - IterPool: a pool of records that also keeps its live records on a list.
// The ShortVec pools are per thread, so that two threads never share one; a
// ShortVec must be destroyed on the thread that made it (the kernel's lists
// all live inside one operation). releaseIdlePools() gives the chunks of the
// thread's idle ShortVec pools back, so that a worker thread does not keep an
// operation's peak after it.

#include "boolean/KernelMemory.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace trelbool {

template<class T>
class MemPool
{
    union Block {
        Block *next;
        alignas(T) unsigned char storage[sizeof(T)];
    };
    struct Chunk
    {
        Block *blocks;
        unsigned count;
    };

public:
    MemPool() { addChunk(10); }
    ~MemPool()
    {
        for (const Chunk &c : m_chunks)
            bigFree(c.blocks, sizeof(Block) * c.count);
    }
    MemPool(const MemPool &) = delete;
    MemPool &operator=(const MemPool &) = delete;

    // Raw storage for one T; the caller constructs and destroys the object.
    // Blocks come in the order of a free list that holds every block of a new
    // chunk in address order; the untouched part of a chunk is handed out by
    // position rather than linked, so that a large chunk is not written all
    // over before it is used.
    T *alloc()
    {
        ++m_live;
        if (m_free) {
            Block *b = m_free;
            m_free = b->next;
            return reinterpret_cast<T *>(b->storage);
        }
        while (m_fresh == m_chunks[m_current].count) {
            if (m_current + 1 == m_chunks.size())
                addChunk(m_chunks.back().count * 2);
            ++m_current;
            m_fresh = 0;
        }
        return reinterpret_cast<T *>(m_chunks[m_current].blocks[m_fresh++].storage);
    }

    void free(T *item)
    {
        Block *b = reinterpret_cast<Block *>(item);
        b->next = m_free;
        m_free = b;
        --m_live;
    }

    // Every block of every chunk is free again, the oldest chunk's first;
    // the chunks stay.
    void releaseAll()
    {
        m_free = nullptr;
        m_current = 0;
        m_fresh = 0;
        m_live = 0;
    }

    // With no block in use, the pool goes back to its first state (one chunk of
    // 10 blocks) and gives the other chunks back; false when a block is in use.
    bool releaseIfIdle()
    {
        if (m_live != 0)
            return false;
        for (std::size_t k = 1; k < m_chunks.size(); ++k)
            bigFree(m_chunks[k].blocks, sizeof(Block) * m_chunks[k].count);
        m_chunks.resize(1);
        m_chunks.shrink_to_fit();
        releaseAll();
        return true;
    }

    unsigned chunkCount() const { return unsigned(m_chunks.size()); }
    unsigned newestChunkSize() const { return m_chunks.back().count; }

private:
    void addChunk(unsigned count)
    {
        Block *blocks = static_cast<Block *>(bigAlloc(sizeof(Block) * count));
        m_chunks.push_back(Chunk{blocks, count});
    }

    std::vector<Chunk> m_chunks; // oldest first
    std::size_t m_live = 0;      // blocks handed out and not freed
    Block *m_free = nullptr;
    std::size_t m_current = 0; // the chunk handing out untouched blocks
    unsigned m_fresh = 0;      // its first untouched block
};

// The thread's ShortVec pools, each entered on its first use.
inline std::vector<void (*)()> &idlePoolReleasers()
{
    thread_local std::vector<void (*)()> releasers;
    return releasers;
}

inline void releaseIdlePools()
{
    for (void (*release)() : idlePoolReleasers())
        release();
}

template<class T, unsigned N>
class ShortVec
{
    static_assert(N > 0, "a ShortVec needs inline room");
    struct Storage
    {
        alignas(T) unsigned char bytes[sizeof(T) * N];
    };

public:
    ShortVec()
        : m_data(allocBlock())
    {}
    ShortVec(const ShortVec &other)
        : m_size(other.m_size)
        , m_capacity(other.m_size <= N ? N : other.m_size)
    {
        m_data = m_capacity == N ? allocBlock() : allocHeap(m_capacity);
        copyConstructRange(other.m_data, 0, m_size, m_data);
    }
    ShortVec(ShortVec &&other) noexcept
        : m_size(other.m_size)
        , m_capacity(other.m_capacity)
        , m_data(other.m_data)
    {
        other.m_size = 0;
        other.m_capacity = 0; // marks storage taken
        other.m_data = nullptr;
    }
    ShortVec &operator=(const ShortVec &other)
    {
        if (this != &other) {
            ShortVec copy(other);
            swap(copy);
        }
        return *this;
    }
    ShortVec &operator=(ShortVec &&other) noexcept
    {
        if (this != &other) {
            ShortVec taken(std::move(other));
            swap(taken);
        }
        return *this;
    }
    ~ShortVec()
    {
        destroyRange(0, m_size);
        releaseStorage();
    }

    void swap(ShortVec &o) noexcept
    {
        std::swap(m_size, o.m_size);
        std::swap(m_capacity, o.m_capacity);
        std::swap(m_data, o.m_data);
    }

    unsigned size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    unsigned capacity() const { return m_capacity; }
    const T *data() const { return m_data; }

    T &operator[](unsigned i) { return m_data[i]; }
    const T &operator[](unsigned i) const { return m_data[i]; }
    T &back() { return m_data[m_size - 1]; }
    const T &back() const { return m_data[m_size - 1]; }

    T *begin() { return m_data; }
    T *end() { return m_data + m_size; }
    const T *begin() const { return m_data; }
    const T *end() const { return m_data + m_size; }

    void resize(unsigned n)
    {
        if (n < m_size) {
            destroyRange(n, m_size);
            m_size = n;
            return;
        }
        unsigned old = m_size;
        resizeHelper(n);
        for (unsigned i = old; i < n; ++i)
            new (m_data + i) T();
    }

    void push_back(const T &x)
    {
        if (m_size + 1 > m_capacity) {
            T copy(x); // x may live in this vector
            resizeHelper(m_size + 1);
            new (m_data + m_size - 1) T(std::move(copy));
        } else {
            resizeHelper(m_size + 1);
            new (m_data + m_size - 1) T(x);
        }
    }

    void clear() { resize(0); }

    // Removes the first occurrence of x by moving the last element into its
    // slot; order is not kept. Returns whether x was found.
    bool erase(const T &x)
    {
        for (unsigned i = 0; i < m_size; ++i) {
            if (m_data[i] == x) {
                eraseAt(i);
                return true;
            }
        }
        return false;
    }

    void eraseAt(unsigned i)
    {
        if (i + 1 != m_size)
            m_data[i] = std::move(m_data[m_size - 1]);
        m_data[m_size - 1].~T();
        --m_size;
    }

    // Copy-constructs elements [from, to) of source into target.
    static void copyConstructRange(const T *source, unsigned from, unsigned to, T *target)
    {
        for (unsigned i = from; i < to; ++i)
            new (target + i) T(source[i]);
    }

    static MemPool<Storage> &pool()
    {
        thread_local MemPool<Storage> p;
        thread_local const bool entered
            = (idlePoolReleasers().push_back([] { pool().releaseIfIdle(); }), true);
        (void)entered;
        return p;
    }

private:
    // Grows the storage to at least n (max(n, 2 x capacity)) and sets the size to n;
    // new slots are left unconstructed for the caller.
    void resizeHelper(unsigned n)
    {
        if (n > m_capacity) {
            unsigned cap = n > 2 * m_capacity ? n : 2 * m_capacity;
            // Only a moved-from vector (capacity 0) can come back to the block size.
            if (cap <= N)
                cap = N;
            T *fresh = cap == N ? allocBlock() : allocHeap(cap);
            for (unsigned i = 0; i < m_size; ++i) {
                new (fresh + i) T(std::move_if_noexcept(m_data[i]));
                m_data[i].~T();
            }
            releaseStorage();
            m_data = fresh;
            m_capacity = cap;
        }
        m_size = n;
    }

    void destroyRange(unsigned from, unsigned to)
    {
        if (!std::is_trivially_destructible<T>::value)
            for (unsigned i = from; i < to; ++i)
                m_data[i].~T();
    }

    void releaseStorage()
    {
        if (!m_data)
            return;
        if (m_capacity == N)
            pool().free(reinterpret_cast<Storage *>(m_data));
        else
            ::operator delete(static_cast<void *>(m_data));
        m_data = nullptr;
    }

    static T *allocBlock() { return reinterpret_cast<T *>(pool().alloc()); }
    static T *allocHeap(unsigned n)
    {
        return static_cast<T *>(::operator new(sizeof(T) * std::size_t(n)));
    }

    unsigned m_size = 0;
    unsigned m_capacity = N;
    T *m_data = nullptr;
};

// A pool of records that keeps the live ones on a list, newest first.
template<class T>
class IterPool
{
    struct Block
    {
        T item;      // first, so that a record's address is its block's
        Block *next; // towards older
        Block *prev; // towards newer
    };

public:
    IterPool() = default;
    ~IterPool() { destroyAll(); }
    IterPool(const IterPool &) = delete;
    IterPool &operator=(const IterPool &) = delete;

    T *alloc()
    {
        Block *b = m_pool.alloc();
        new (&b->item) T();
        b->next = m_live;
        b->prev = nullptr;
        if (m_live)
            m_live->prev = b;
        m_live = b;
        ++m_count;
        return &b->item;
    }

    void free(T *item)
    {
        Block *b = reinterpret_cast<Block *>(item);
        b->item.~T();
        if (b->prev)
            b->prev->next = b->next;
        else
            m_live = b->next;
        if (b->next)
            b->next->prev = b->prev;
        m_pool.free(b);
        --m_count;
    }

    // Newest to oldest. The action may free the record it is given.
    template<class Action>
    void for_each(Action action)
    {
        for (Block *b = m_live; b;) {
            Block *next = b->next;
            action(&b->item);
            b = next;
        }
    }
    template<class Action>
    void for_each(Action action) const
    {
        for (const Block *b = m_live; b; b = b->next)
            action(&b->item);
    }

    void clear()
    {
        destroyAll();
        m_pool.releaseAll();
    }

    unsigned size() const { return m_count; }
    unsigned chunkCount() const { return m_pool.chunkCount(); }

private:
    void destroyAll()
    {
        for (Block *b = m_live; b; b = b->next)
            b->item.~T();
        m_live = nullptr;
        m_count = 0;
    }

    MemPool<Block> m_pool;
    Block *m_live = nullptr;
    unsigned m_count = 0;
};

} // namespace trelbool
