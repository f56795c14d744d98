#include "scenegraph/TrelUnifyVertFunctor.h"

#include "scenegraph/PrimitiveFunctor.h"
#include "scenegraph/TrelBigBuffer.h"
#include "scenegraph/TrelFinite.h"
#include "scenegraph/TrelFreshList.h"
#include "scenegraph/TrelParallel.h"
#include "scenegraph/TrelResult.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>
#include <utility>

namespace {

// Cells of 2^-10 mm: about a hundred times the tolerance, so that a query
// rarely needs a second cell, and still far below the spacing of real vertices.
constexpr double cellsPerUnit = 1024.0;
// Searched around a query; twice the tolerance covers the single-precision bounds.
constexpr double searchMargin = 2.0 * double(TrelVertexWeldMap::tolerance);

constexpr float shortestEdge = 3.5762787e-7f;

bool withinTolerance(float query, float kept)
{
    const float eps = TrelVertexWeldMap::tolerance;
    return kept - eps <= query && query <= kept + eps;
}

bool sameVertex(const QVector3D &query, const QVector3D &kept)
{
    return withinTolerance(query.z(), kept.z()) && withinTolerance(query.y(), kept.y())
           && withinTolerance(query.x(), kept.x());
}

// An edge shorter than shortestEdge, its length taken in double precision from the float
// differences and rounded to float. Most edges are far longer, and their square alone
// tells it: at four times the bound's square the root cannot round below the bound.
bool isShortEdge(const QVector3D &p, const QVector3D &q)
{
    constexpr double clearlyLong = 4.0 * double(shortestEdge) * double(shortestEdge);
    const float dx = p.x() - q.x();
    const float dy = p.y() - q.y();
    const float dz = p.z() - q.z();
    const double square = double(dx) * dx + double(dy) * dy + double(dz) * dz;
    return !(square >= clearlyLong) && float(std::sqrt(square)) < shortestEdge;
}

} // namespace

bool operator==(const FaceIndexVec3 &a, const FaceIndexVec3 &b)
{
    const FaceIndexVec3 sa = a.sorted();
    const FaceIndexVec3 sb = b.sorted();
    return sa.x == sb.x && sa.y == sb.y && sa.z == sb.z;
}

size_t qHash(const FaceIndexVec3 &face, size_t seed) noexcept
{
    const FaceIndexVec3 s = face.sorted();
    return qHashMulti(seed, s.x, s.y, s.z);
}

namespace {

qint32 cellOf(double coordinate)
{
    // Far-away points share the outermost cells, which keeps look-ups exact, only slower.
    const double scaled = coordinate * cellsPerUnit;
    if (!(scaled > -2147483647.0))
        return std::numeric_limits<qint32>::min();
    if (scaled >= 2147483647.0)
        return std::numeric_limits<qint32>::max();
    const qint32 truncated = qint32(scaled);
    return scaled < double(truncated) ? truncated - 1 : truncated; // floor without a libm call
}

quint64 mix(quint64 h)
{
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    return h;
}

size_t cellHash(qint32 x, qint32 y, qint32 z)
{
    return size_t(mix(quint64(quint32(x)) * 0x9E3779B97F4A7C15ull
                      ^ quint64(quint32(y)) * 0xC2B2AE3D27D4EB4Full
                      ^ quint64(quint32(z)) * 0x165667B19E3779F9ull));
}

size_t cellHash(const QVector3D &p)
{
    return cellHash(cellOf(p.x()), cellOf(p.y()), cellOf(p.z()));
}

// The cells that may hold a point within tolerance of p, each once. The margin is far
// below a cell, so each axis spans one or two cells.
template<typename Visit>
void forEachSearchCell(const QVector3D &p, const Visit &visit)
{
    const double x = p.x(), y = p.y(), z = p.z();
    const qint32 x0 = cellOf(x - searchMargin), x1 = cellOf(x + searchMargin);
    const qint32 y0 = cellOf(y - searchMargin), y1 = cellOf(y + searchMargin);
    const qint32 z0 = cellOf(z - searchMargin), z1 = cellOf(z + searchMargin);
    for (qint32 cz = z0;; ++cz) {
        for (qint32 cy = y0;; ++cy) {
            for (qint32 cx = x0;; ++cx) {
                visit(cx, cy, cz);
                if (cx == x1)
                    break;
            }
            if (cy == y1)
                break;
        }
        if (cz == z1)
            break;
    }
}

constexpr size_t recentSize = 8192;

void bitsOf(const QVector3D &p, quint32 bits[3])
{
    const float v[3] = {p.x(), p.y(), p.z()};
    std::memcpy(bits, v, sizeof(v));
}

size_t recentSlot(const quint32 bits[3])
{
    return size_t(mix(bits[0] * 0x9E3779B97F4A7C15ull ^ bits[1] * 0xC2B2AE3D27D4EB4Full
                      ^ bits[2] * 0x165667B19E3779F9ull))
           & (recentSize - 1);
}

void prefetchLine(const void *address)
{
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    Q_UNUSED(address);
#endif
}

} // namespace

void TrelVertexWeldMap::place(const Slot &slot)
{
    const size_t mask = m_slots.size() - 1;
    size_t i = cellHash(QVector3D(slot.x, slot.y, slot.z)) & mask;
    while (m_slots[i].index != none)
        i = (i + 1) & mask;
    m_slots[i] = slot;
}

void TrelVertexWeldMap::rehash(size_t capacity)
{
    std::vector<Slot> old;
    old.swap(m_slots);
    m_slots.assign(capacity, Slot{0, 0, 0, none});
    for (const Slot &s : old) {
        if (s.index != none)
            place(s);
    }
}

void TrelVertexWeldMap::reserve(qsizetype points)
{
    size_t capacity = 64;
    while (capacity < size_t(std::max<qsizetype>(points, 0)) * 2)
        capacity *= 2;
    if (capacity > m_slots.size())
        rehash(capacity);
}

void TrelVertexWeldMap::clear()
{
    std::vector<Slot>().swap(m_slots);
    std::vector<Recent>().swap(m_recent);
    m_size = 0;
}

void TrelVertexWeldMap::prefetch(const QVector3D &p) const
{
    if (!m_slots.empty())
        prefetchLine(&m_slots[cellHash(p) & (m_slots.size() - 1)]);
}

qint64 TrelVertexWeldMap::searchCell(qint32 cx, qint32 cy, qint32 cz, const QVector3D &p,
                                     qint64 best) const
{
    // A cell's points all lie in the run of slots from its hash to the next empty one.
    const size_t mask = m_slots.size() - 1;
    for (size_t i = cellHash(cx, cy, cz) & mask; m_slots[i].index != none; i = (i + 1) & mask) {
        const Slot &s = m_slots[i];
        if ((best < 0 || s.index < best) && sameVertex(p, QVector3D(s.x, s.y, s.z)))
            best = s.index;
    }
    return best;
}

qint64 TrelVertexWeldMap::search(const QVector3D &p) const
{
    qint64 best = -1;
    forEachSearchCell(
        p, [&](qint32 cx, qint32 cy, qint32 cz) { best = searchCell(cx, cy, cz, p, best); });
    return best;
}

qint64 TrelVertexWeldMap::find(const QVector3D &p) const
{
    if (m_size == 0)
        return -1;
    quint32 bits[3];
    bitsOf(p, bits);
    if (m_recent.empty())
        m_recent.assign(recentSize, Recent{{0, 0, 0}, none});
    Recent &recent = m_recent[recentSlot(bits)];
    if (recent.index != none && std::memcmp(recent.bits, bits, sizeof(bits)) == 0)
        return recent.index;
    const qint64 found = search(p);
    if (found >= 0)
        recent = Recent{{bits[0], bits[1], bits[2]}, quint32(found)};
    return found;
}

void TrelVertexWeldMap::insertKept(const QVector3D &p, unsigned index)
{
    if (size_t(m_size + 1) * 2 > m_slots.size())
        rehash(std::max<size_t>(64, m_slots.size() * 2));
    place(Slot{p.x(), p.y(), p.z(), index});
    ++m_size;
}

unsigned TrelVertexWeldMap::findOrInsert(const QVector3D &p, unsigned newIndex, bool *inserted)
{
    const qint64 found = find(p);
    if (inserted)
        *inserted = found < 0;
    if (found >= 0)
        return unsigned(found);

    if (size_t(m_size + 1) * 2 > m_slots.size())
        rehash(std::max<size_t>(64, m_slots.size() * 2));
    place(Slot{p.x(), p.y(), p.z(), newIndex});
    ++m_size;
    quint32 bits[3];
    bitsOf(p, bits);
    if (m_recent.empty())
        m_recent.assign(recentSize, Recent{{0, 0, 0}, none});
    m_recent[recentSlot(bits)] = Recent{{bits[0], bits[1], bits[2]}, newIndex};
    return newIndex;
}

namespace {

// Buckets beyond this many vertices would cost more memory than they save.
constexpr quint32 maxBuckets = 1u << 26;

size_t faceHash(const FaceIndexVec3 &sorted)
{
    return size_t(mix(quint64(quint32(sorted.x)) * 0x9E3779B97F4A7C15ull
                      ^ quint64(quint32(sorted.y)) * 0xC2B2AE3D27D4EB4Full
                      ^ quint64(quint32(sorted.z)) * 0x165667B19E3779F9ull));
}

bool isEmptyFace(const FaceIndexVec3 &f)
{
    return f.x == -1 && f.y == -1 && f.z == -1;
}

bool sameFace(const FaceIndexVec3 &a, const FaceIndexVec3 &b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

} // namespace

size_t TrelFaceIndexSet::Spill::slotOf(const FaceIndexVec3 &sorted) const
{
    const size_t mask = m_slots.size() - 1;
    for (size_t i = faceHash(sorted) & mask;; i = (i + 1) & mask) {
        const FaceIndexVec3 &s = m_slots[i];
        if (isEmptyFace(s) || sameFace(s, sorted))
            return i;
    }
}

void TrelFaceIndexSet::Spill::rehash(size_t capacity)
{
    std::vector<FaceIndexVec3> old;
    old.swap(m_slots);
    m_slots.assign(capacity, FaceIndexVec3(-1, -1, -1));
    for (const FaceIndexVec3 &s : old) {
        if (!isEmptyFace(s))
            m_slots[slotOf(s)] = s;
    }
}

bool TrelFaceIndexSet::Spill::insert(const FaceIndexVec3 &sorted)
{
    if ((m_size + 1) * 2 > m_slots.size())
        rehash(std::max<size_t>(64, m_slots.size() * 2));
    FaceIndexVec3 &slot = m_slots[slotOf(sorted)];
    if (sameFace(slot, sorted))
        return false;
    slot = sorted;
    ++m_size;
    return true;
}

bool TrelFaceIndexSet::Spill::contains(const FaceIndexVec3 &sorted) const
{
    return !m_slots.empty() && sameFace(m_slots[slotOf(sorted)], sorted);
}

void TrelFaceIndexSet::Spill::clear()
{
    std::vector<FaceIndexVec3>().swap(m_slots);
    m_size = 0;
}

const TrelFaceIndexSet::Bucket *TrelFaceIndexSet::bucketOf(quint32 highest) const
{
    return highest < m_buckets.size() ? &m_buckets[highest] : nullptr;
}

bool TrelFaceIndexSet::contains(const FaceIndexVec3 &face) const
{
    const FaceIndexVec3 s = face.sorted();
    const quint32 highest = quint32(s.z);
    if (highest >= maxBuckets)
        return m_spill.contains(s);
    const Bucket *bucket = bucketOf(highest);
    if (!bucket)
        return false;
    const quint32 kept = std::min<quint32>(bucket->count, inlineFaces);
    for (quint32 k = 0; k < kept; ++k) {
        if (bucket->lowMid[k][0] == quint32(s.x) && bucket->lowMid[k][1] == quint32(s.y))
            return true;
    }
    return bucket->count > quint32(inlineFaces) && m_spill.contains(s);
}

bool TrelFaceIndexSet::insert(const FaceIndexVec3 &face)
{
    const FaceIndexVec3 s = face.sorted();
    const quint32 highest = quint32(s.z);
    if (highest >= maxBuckets) {
        if (!m_spill.insert(s))
            return false;
        ++m_size;
        return true;
    }
    if (contains(s))
        return false;
    if (highest >= m_buckets.size())
        m_buckets.resize(size_t(highest) + 1, Bucket{{{0, 0}, {0, 0}, {0, 0}}, 0});
    Bucket &bucket = m_buckets[highest];
    if (bucket.count < quint32(inlineFaces)) {
        bucket.lowMid[bucket.count][0] = quint32(s.x);
        bucket.lowMid[bucket.count][1] = quint32(s.y);
    } else {
        m_spill.insert(s);
    }
    ++bucket.count;
    ++m_size;
    return true;
}

void TrelFaceIndexSet::reserve(qsizetype faces)
{
    // A closed mesh has about half as many vertices as faces.
    if (faces > 0)
        m_buckets.reserve(std::min<size_t>(size_t(faces) / 2 + 1, maxBuckets));
}

void TrelFaceIndexSet::clear()
{
    std::vector<Bucket>().swap(m_buckets);
    m_spill.clear();
    m_size = 0;
}

void TrelUnifyVertFunctor::catchUpMap()
{
    if (m_mapFrom < 0)
        return;
    if (vertices) {
        vertexMap.reserve(vertices->size());
        // Kept points lie apart, so each goes in without a search.
        for (qsizetype k = m_mapFrom; k < vertices->size(); ++k)
            vertexMap.insertKept(vertices->at(k), unsigned(k));
    }
    m_mapFrom = -1;
}

unsigned TrelUnifyVertFunctor::weld(const QVector3D &p)
{
    catchUpMap();
    bool inserted = false;
    const unsigned index = vertexMap.findOrInsert(p, unsigned(vertices->size()), &inserted);
    if (inserted)
        vertices->append(p);
    return index;
}

void TrelUnifyVertFunctor::operator()(const QVector3D &a, const QVector3D &b, const QVector3D &c)
{
    if (!vertices || !indices)
        return;
    // A non-finite corner would spoil every box and normal of the mesh.
    if (!trelIsFinite(a) || !trelIsFinite(b) || !trelIsFinite(c))
        return;
    if (isShortEdge(a, b) || isShortEdge(a, c) || isShortEdge(b, c))
        return;

    const unsigned ia = weld(a);
    const unsigned ib = weld(b);
    const unsigned ic = weld(c);
    keepTriangle(ia, ib, ic);
}

void TrelUnifyVertFunctor::keepTriangle(unsigned a, unsigned b, unsigned c)
{
    if (m_facesFrom >= 0) {
        // Kept faces are all different, so each goes in as it is.
        for (qsizetype k = m_facesFrom; k + 2 < indices->size(); k += 3)
            faceSet.insert(FaceIndexVec3(qint32(indices->at(k)), qint32(indices->at(k + 1)),
                                         qint32(indices->at(k + 2))));
        m_facesFrom = -1;
    }
    if (!faceSet.insert(FaceIndexVec3(qint32(a), qint32(b), qint32(c))))
        return; // repeats a kept triangle, in some order
    faceCount = int(faceSet.size());
    indices->append(a);
    indices->append(b);
    indices->append(c);
}

namespace {

// The corners of a soup: its index list, or none, when corner c is point c (a soup read
// from a file), which saves the list of 0, 1, 2, ... and its reads.
struct SoupCorners
{
    const unsigned *list = nullptr;

    unsigned operator[](size_t c) const { return list ? list[c] : unsigned(c); }
};

bool keptByWalk(const QVector3D &a, const QVector3D &b, const QVector3D &c)
{
    return trelIsFinite(a) && trelIsFinite(b) && trelIsFinite(c) && !isShortEdge(a, b)
           && !isShortEdge(a, c) && !isShortEdge(b, c);
}

// The triangles of a weld in chunks of the same size for every pass.
struct SoupChunks
{
    static constexpr qsizetype size = qsizetype(1) << 15;
    qsizetype triangles;

    int count() const { return int((triangles + size - 1) / size); }
    std::pair<qsizetype, qsizetype> operator()(int chunk) const
    {
        const qsizetype begin = qsizetype(chunk) * size;
        return {begin, std::min(triangles, begin + size)};
    }
};
constexpr int partitionBits = 12;

struct KeyedCorner
{
    quint32 bits[3];
    quint32 corner;
};

bool operator<(const KeyedCorner &a, const KeyedCorner &b)
{
    if (a.bits[0] != b.bits[0])
        return a.bits[0] < b.bits[0];
    if (a.bits[1] != b.bits[1])
        return a.bits[1] < b.bits[1];
    if (a.bits[2] != b.bits[2])
        return a.bits[2] < b.bits[2];
    return a.corner < b.corner;
}

bool sameBits(const KeyedCorner &a, const KeyedCorner &b)
{
    return a.bits[0] == b.bits[0] && a.bits[1] == b.bits[1] && a.bits[2] == b.bits[2];
}

quint32 partitionOf(const quint32 bits[3])
{
    return quint32(mix(bits[0] * 0x9E3779B97F4A7C15ull ^ bits[1] * 0xC2B2AE3D27D4EB4Full
                       ^ bits[2] * 0x165667B19E3779F9ull)
                   >> (64 - partitionBits));
}

// Items of `steps` runs filed by bucket on every core: visit(step, file) calls
// file(bucket, item) for the items of a run, in the same order each time it is called
// (twice). Within a bucket, items keep the order of runs and of their visits; start[b]
// is where bucket b begins.
template<typename Item, typename Visit>
TrelBigBuffer<Item> fileByBucket(int steps, size_t buckets, const Visit &visit,
                                 std::vector<size_t> &start, const TrelParallel::Pass &run,
                                 float from, float to)
{
    std::vector<quint32> placed(size_t(steps) * buckets, 0);
    const float middle = (from + to) / 2;
    run(
        steps,
        [&](int step) {
            quint32 *own = placed.data() + size_t(step) * buckets;
            visit(step, [own](size_t bucket, const Item &) { ++own[bucket]; });
        },
        from, middle);
    start.assign(buckets + 1, 0);
    for (size_t b = 0, at = 0; b < buckets; ++b) {
        start[b] = at;
        for (int step = 0; step < steps; ++step) {
            quint32 &slot = placed[size_t(step) * buckets + b];
            const quint32 count = slot;
            slot = quint32(at - start[b]);
            at += count;
        }
        start[b + 1] = at;
    }
    TrelBigBuffer<Item> items(start[buckets]);
    run(
        steps,
        [&](int step) {
            quint32 *cursor = placed.data() + size_t(step) * buckets;
            visit(step, [&](size_t bucket, const Item &item) {
                items[start[bucket] + cursor[bucket]++] = item;
            });
        },
        middle, to);
    return items;
}

[[noreturn]] void cancelled()
{
    throw PrimitiveFunctor::Canceled;
}

// Where each chunk's part of a compacted output starts, the last entry the total:
// count(k) is what triangle k yields.
template<typename Range, typename Count>
std::vector<size_t> chunkStarts(const TrelParallel::Pass &run, int chunks, const Range &range,
                                const Count &count, float from, float to)
{
    return run.starts(
        chunks,
        [&](int chunk) {
            const auto [begin, end] = range(chunk);
            size_t n = 0;
            for (qsizetype k = begin; k < end; ++k)
                n += count(k);
            return n;
        },
        from, to);
}

// Sorts each bucket of fileByBucket's items on every core and hands it to `then`.
template<typename Item, typename Less, typename Then>
void sortEachBucket(TrelBigBuffer<Item> &items, const std::vector<size_t> &start, const Less &less,
                    const Then &then, const TrelParallel::Pass &run, float from, float to)
{
    constexpr size_t perStep = 16;
    const size_t buckets = start.size() - 1;
    run(
        int((buckets + perStep - 1) / perStep),
        [&](int step) {
            for (size_t b = size_t(step) * perStep;
                 b < std::min(buckets, size_t(step + 1) * perStep); ++b) {
                Item *begin = items.data() + start[b];
                Item *end = items.data() + start[b + 1];
                std::sort(begin, end, less);
                then(begin, end);
            }
        },
        from, to);
}

// Bit-equal corners grouped through one table filled on every core: first[c] becomes the
// earliest corner whose point has c's bits, for the corners of kept triangles. The table
// is sized for the points of a soup whose corners are shared; a soup that shares too few
// to fit gives false, with first partly written, and the sorting road writes it anew.
bool groupBitEqualByHash(const QVector3D *points, SoupCorners corners,
                         const std::vector<unsigned char> &kept, const SoupChunks &range,
                         TrelBigBuffer<quint32> &first, const TrelParallel::Pass &run, float from,
                         float to)
{
#if defined(__GNUC__)
    // A slot's word: 0 while empty (the buffer comes zero-filled), `busy` while its bits
    // are being written, then 1 + the earliest corner seen with them.
    constexpr quint32 busy = 0xFFFFFFFFu;
    struct Slot
    {
        quint32 bits[3];
        quint32 word;
    };
    const size_t cornerCount = size_t(3 * range.triangles);
    size_t capacity = 1024;
    while (capacity < cornerCount / 4)
        capacity *= 2;
    // More points than this and the soup shares too few corners for the table.
    const size_t most = capacity / 4 * 3;
    constexpr size_t longestProbe = 4096;
    TrelBigBuffer<Slot> table(capacity);
    const size_t mask = capacity - 1;
    std::atomic<size_t> filed{0};
    std::atomic<bool> overfull{false};
    const int chunks = range.count();
    const float middle = (from + to) / 2;

    // Each corner files its bits and keeps its slot in first[c] for the second pass. The
    // corners go in small batches whose slots are hashed and fetched first: a slot is a
    // cache miss in a table of megabytes, and a batch's misses then overlap instead of
    // coming one after the other. Which corner is earliest does not depend on the order.
    constexpr qsizetype batchTriangles = 8;
    struct Pending
    {
        quint32 corner;
        quint32 bits[3];
        size_t slot;
    };
    run(
        chunks,
        [&](int chunk) {
            if (overfull.load(std::memory_order_relaxed))
                return;
            const auto [begin, end] = range(chunk);
            size_t added = 0;
            Pending batch[3 * batchTriangles];
            for (qsizetype from = begin; from < end; from += batchTriangles) {
                int pending = 0;
                for (qsizetype k = from; k < std::min(end, from + batchTriangles); ++k) {
                    if (!kept[size_t(k)])
                        continue;
                    for (int d = 0; d < 3; ++d) {
                        Pending &p = batch[pending++];
                        p.corner = quint32(3 * k + d);
                        bitsOf(points[corners[p.corner]], p.bits);
                        p.slot = size_t(mix(p.bits[0] * 0x9E3779B97F4A7C15ull
                                            ^ p.bits[1] * 0xC2B2AE3D27D4EB4Full
                                            ^ p.bits[2] * 0x165667B19E3779F9ull))
                                 & mask;
                        __builtin_prefetch(&table[p.slot], 1);
                    }
                }
                for (int b = 0; b < pending; ++b) {
                    const Pending &p = batch[b];
                    const quint32 mine = p.corner + 1;
                    size_t i = p.slot;
                    for (size_t probe = 0;; ++probe, i = (i + 1) & mask) {
                        if (probe == longestProbe) {
                            overfull = true;
                            return;
                        }
                        Slot &slot = table[i];
                        quint32 seen = __atomic_load_n(&slot.word, __ATOMIC_ACQUIRE);
                        if (seen == 0
                            && __atomic_compare_exchange_n(&slot.word, &seen, busy, false,
                                                           __ATOMIC_ACQUIRE, __ATOMIC_ACQUIRE)) {
                            std::memcpy(slot.bits, p.bits, sizeof(p.bits));
                            __atomic_store_n(&slot.word, mine, __ATOMIC_RELEASE);
                            ++added;
                            break;
                        }
                        while (seen == busy)
                            seen = __atomic_load_n(&slot.word, __ATOMIC_ACQUIRE);
                        if (std::memcmp(slot.bits, p.bits, sizeof(p.bits)) != 0)
                            continue;
                        while (mine < seen
                               && !__atomic_compare_exchange_n(&slot.word, &seen, mine, true,
                                                               __ATOMIC_RELAXED,
                                                               __ATOMIC_RELAXED)) {
                        }
                        break;
                    }
                    first[p.corner] = quint32(i);
                }
            }
            if (filed.fetch_add(added) + added > most)
                overfull = true;
        },
        from, middle);
    if (overfull.load())
        return false;

    run(
        chunks,
        [&](int chunk) {
            const auto [begin, end] = range(chunk);
            for (qsizetype from = begin; from < end; from += batchTriangles) {
                const qsizetype to = std::min(end, from + batchTriangles);
                for (qsizetype c = 3 * from; c < 3 * to; ++c) {
                    if (kept[size_t(c / 3)])
                        __builtin_prefetch(&table[first[size_t(c)]]);
                }
                for (qsizetype k = from; k < to; ++k) {
                    if (!kept[size_t(k)])
                        continue;
                    for (qsizetype c = 3 * k; c < 3 * k + 3; ++c)
                        first[size_t(c)]
                            = __atomic_load_n(&table[first[size_t(c)]].word, __ATOMIC_RELAXED) - 1;
                }
            }
        },
        middle, to);
    return true;
#else
    Q_UNUSED(points);
    Q_UNUSED(corners);
    Q_UNUSED(kept);
    Q_UNUSED(range);
    Q_UNUSED(first);
    Q_UNUSED(run);
    Q_UNUSED(from);
    Q_UNUSED(to);
    return false;
#endif
}

} // namespace

void TrelUnifyVertFunctor::weldSoup(const QVector3D *points, qsizetype pointCount,
                                    const unsigned *corners, qsizetype cornerCount,
                                    const SoupOptions &options)
{
    if (!vertices || !indices || !points || pointCount <= 0 || cornerCount <= 0)
        return;
    if (!corners)
        cornerCount = std::min(cornerCount, pointCount);
    // A walk counts corners in an int and ignores a trailing group of one or two.
    const qsizetype triangles
        = std::min<qsizetype>(cornerCount, std::numeric_limits<int>::max()) / 3;
    const quint64 count
        = quint64(std::min<qsizetype>(pointCount, std::numeric_limits<unsigned>::max()));
    if ((options.threads > 0 ? options.threads : TrelParallel::threadCount()) == 1) {
        // On one core the map's own search costs less than grouping first.
        walkSoup(points, count, corners, triangles, options);
        return;
    }
    const SoupChunks range{triangles};
    const int chunks = range.count();
    const TrelParallel::Pass run(options, cancelled);
    const SoupCorners corner{corners};

    // Which triangles a walk would weld.
    std::vector<unsigned char> kept(size_t(triangles), 0);
    run(
        chunks,
        [&](int chunk) {
            const auto [begin, end] = range(chunk);
            for (qsizetype k = begin; k < end; ++k) {
                const unsigned t[3]
                    = {corner[size_t(3 * k)], corner[size_t(3 * k + 1)], corner[size_t(3 * k + 2)]};
                kept[size_t(k)] = t[0] < count && t[1] < count && t[2] < count
                                  && keptByWalk(points[t[0]], points[t[1]], points[t[2]]);
            }
        },
        0.0f, 0.05f);

    // first[c]: the earliest corner bit-equal to c, for the corners of kept triangles.
    TrelBigBuffer<quint32> first(size_t(3 * triangles));
    if (!groupBitEqualByHash(points, corner, kept, range, first, run, 0.05f, 0.45f)) {
        // The corners of kept triangles by a hash of their bits; within a bucket in corner
        // order.
        std::vector<size_t> bucketStart;
        TrelBigBuffer<KeyedCorner> keyed = fileByBucket<KeyedCorner>(
            chunks, size_t(1) << partitionBits,
            [&](int chunk, const auto &file) {
                const auto [begin, end] = range(chunk);
                KeyedCorner entry;
                for (qsizetype k = begin; k < end; ++k) {
                    if (!kept[size_t(k)])
                        continue;
                    for (int d = 0; d < 3; ++d) {
                        entry.corner = quint32(3 * k + d);
                        bitsOf(points[corner[entry.corner]], entry.bits);
                        file(partitionOf(entry.bits), entry);
                    }
                }
            },
            bucketStart, run, 0.05f, 0.3f);
        sortEachBucket(
            keyed, bucketStart, std::less<KeyedCorner>(),
            [&](const KeyedCorner *begin, const KeyedCorner *end) {
                for (const KeyedCorner *group = begin; group != end;) {
                    const KeyedCorner *next = group + 1;
                    while (next != end && sameBits(*next, *group))
                        ++next;
                    for (const KeyedCorner *member = group; member != next; ++member)
                        first[member->corner] = group->corner;
                    group = next;
                }
            },
            run, 0.3f, 0.45f);
        keyed.release();
    }

    // The first corners in corner order: the points the walk searches for, in its order.
    const std::vector<size_t> firstsFrom = chunkStarts(
        run, chunks, range,
        [&](qsizetype k) {
            size_t n = 0;
            for (int d = 0; kept[size_t(k)] && d < 3; ++d)
                n += first[size_t(3 * k + d)] == quint32(3 * k + d) ? 1 : 0;
            return n;
        },
        0.45f, 0.5f);
    TrelBigBuffer<QVector3D> searched(firstsFrom.back());
    // A first corner's entry becomes its rank among the first corners, marked; the
    // others keep the corner they follow.
    constexpr quint32 rankMark = 0x80000000u;
    run(
        chunks,
        [&](int chunk) {
            const auto [begin, end] = range(chunk);
            size_t rank = firstsFrom[size_t(chunk)];
            for (qsizetype k = begin; k < end; ++k) {
                if (!kept[size_t(k)])
                    continue;
                for (int d = 0; d < 3; ++d) {
                    const size_t c = size_t(3 * k + d);
                    if (first[c] != quint32(c))
                        continue;
                    searched[rank] = points[corner[c]];
                    first[c] = rankMark | quint32(rank++);
                }
            }
        },
        0.5f, 0.55f);

    const std::vector<quint32> answers = resolveSearches(searched, options, run);

    const auto rankOf = [&](size_t c) {
        const quint32 entry = first[c];
        return (entry & rankMark ? entry : first[entry]) & ~rankMark;
    };
    if (!faceSet.isEmpty() || m_facesFrom >= 0) {
        // Faces kept before: the face set's own test, one triangle after the other.
        for (qsizetype k = 0; k < triangles; ++k) {
            if (k % 4096 == 0)
                trelThrowIfCancelled(options.cancel, PrimitiveFunctor::Canceled);
            if (kept[size_t(k)])
                keepTriangle(answers[rankOf(size_t(3 * k))], answers[rankOf(size_t(3 * k + 1))],
                             answers[rankOf(size_t(3 * k + 2))]);
        }
    } else {
        keepFirstOfEachFace(
            kept, [&](size_t c) { return answers[rankOf(c)]; }, triangles, run);
    }
    if (options.progress)
        options.progress(1.0f);
}

void TrelUnifyVertFunctor::walkSoup(const QVector3D *points, quint64 count, const unsigned *corners,
                                    qsizetype triangles, const SoupOptions &options)
{
    constexpr qsizetype ahead = 8;
    const SoupCorners corner{corners};
    const auto cornersOf = [&](qsizetype k, unsigned t[3]) {
        for (int d = 0; d < 3; ++d)
            t[d] = corner[size_t(3 * k + d)];
        return t[0] < count && t[1] < count && t[2] < count;
    };
    for (qsizetype k = 0; k < triangles; ++k) {
        if (k % 4096 == 0) {
            trelThrowIfCancelled(options.cancel, PrimitiveFunctor::Canceled);
            if (options.progress && k > 0)
                options.progress(float(k) / float(triangles));
        }
        unsigned t[3];
        if (k + ahead < triangles && cornersOf(k + ahead, t))
            prefetchTriangle(points[t[0]], points[t[1]], points[t[2]]);
        if (cornersOf(k, t))
            (*this)(points[t[0]], points[t[1]], points[t[2]]);
    }
    if (options.progress)
        options.progress(1.0f);
}

template<typename Answer>
void TrelUnifyVertFunctor::keepFirstOfEachFace(const std::vector<unsigned char> &kept,
                                               const Answer &answer, qsizetype triangles,
                                               const TrelParallel::Pass &run)
{
    // A walk drops a triangle when an earlier kept one has its vertices; the earliest of
    // those is always kept, so a triangle stays exactly when it is the first of its face.
    const SoupChunks range{triangles};
    const int chunks = range.count();
    struct Face
    {
        FaceIndexVec3 sorted;
        quint32 triangle;
    };
    constexpr int groupBits = 10;
    constexpr size_t groups = size_t(1) << groupBits;
    const auto groupOf = [](const FaceIndexVec3 &f) {
        return size_t(faceHash(f) >> (sizeof(size_t) * 8 - groupBits));
    };
    // The welded corners go straight to the index list, each triangle at its own place,
    // once: the filing below visits every triangle twice, and an answer is two lookups far
    // apart. Triangles that go are squeezed out at the end, which a soup seldom needs.
    const qsizetype before = indices->size();
    const qsizetype room = 3 * triangles;
    if (before == 0) {
        // Written below on every core (the triangles that go are never read).
        *indices = trelFreshListTouched<unsigned>(room, run.threads());
    } else
        indices->resize(before + room);
    unsigned *out = indices->data() + before;
    std::vector<unsigned char> stays(kept);
    try {
        run(
            chunks,
            [&](int chunk) {
                const auto [begin, end] = range(chunk);
                for (qsizetype k = begin; k < end; ++k) {
                    if (!kept[size_t(k)])
                        continue;
                    for (int d = 0; d < 3; ++d)
                        out[3 * k + d] = answer(size_t(3 * k + d));
                }
            },
            0.8f, 0.82f);
        std::vector<size_t> bucketStart;
        TrelBigBuffer<Face> faces = fileByBucket<Face>(
            chunks, groups,
            [&](int chunk, const auto &file) {
                const auto [begin, end] = range(chunk);
                for (qsizetype k = begin; k < end; ++k) {
                    if (!kept[size_t(k)])
                        continue;
                    const unsigned *t = out + 3 * k;
                    const FaceIndexVec3 sorted
                        = FaceIndexVec3(qint32(t[0]), qint32(t[1]), qint32(t[2])).sorted();
                    file(groupOf(sorted), Face{sorted, quint32(k)});
                }
            },
            bucketStart, run, 0.82f, 0.88f);
        // A bucket holds its faces in triangle order: sorted by face, then by triangle,
        // the first of each run of one face stays. The bucket is sorted where it lies: a
        // table of its own on each core would give every worker thread a heap arena,
        // resident for the rest of the process.
        sortEachBucket(
            faces, bucketStart,
            [](const Face &l, const Face &r) {
                return std::tie(l.sorted.x, l.sorted.y, l.sorted.z, l.triangle)
                       < std::tie(r.sorted.x, r.sorted.y, r.sorted.z, r.triangle);
            },
            [&](const Face *begin, const Face *end) {
                for (const Face *f = begin; f != end; ++f)
                    if (f != begin && sameFace(f[-1].sorted, f->sorted))
                        stays[f->triangle] = 0;
            },
            run, 0.88f, 0.92f);
        faces.release();
    } catch (...) {
        indices->resize(before); // as it was
        throw;
    }
    qsizetype added = 0;
    for (qsizetype k = 0; k < triangles; ++k) {
        if (!stays[size_t(k)])
            continue;
        // Toward the front only, so nothing is overwritten before it is moved.
        if (added != 3 * k)
            std::copy_n(out + 3 * k, 3, out + added);
        added += 3;
    }
    if (added < room)
        indices->resize(before + added);
    faceCount = int(added / 3);
    // The face set has not seen these faces; a later triangle adds them first.
    m_facesFrom = before;
}

std::vector<quint32> TrelUnifyVertFunctor::resolveSearches(const TrelBigBuffer<QVector3D> &searched,
                                                           const SoupOptions &options,
                                                           const TrelParallel::Pass &run)
{
    const size_t n = searched.size();
    const quint32 offset = quint32(vertices->size());
    std::vector<quint32> answers(n, 0);
    if (!vertexMap.isEmpty() || m_mapFrom >= 0) {
        // Points welded before: the map's own search, one point after the other.
        for (size_t i = 0; i < n; ++i) {
            if (i % 4096 == 0)
                trelThrowIfCancelled(options.cancel, PrimitiveFunctor::Canceled);
            answers[i] = weld(searched[i]);
        }
        return answers;
    }

    // Each point's cell, grouped by cell; within a cell in search order.
    struct CellEntry
    {
        qint32 cell[3];
        quint32 rank;
    };
    const auto cellLess = [](const CellEntry &a, const CellEntry &b) {
        for (int axis = 0; axis < 3; ++axis) {
            if (a.cell[axis] != b.cell[axis])
                return a.cell[axis] < b.cell[axis];
        }
        return a.rank < b.rank;
    };
    // Groups of a few dozen entries: each search's binary search then stays within a
    // cache line or two instead of wandering through a few kilobytes.
    constexpr int groupBits = 13;
    constexpr size_t groups = size_t(1) << groupBits;
    const auto groupOf = [](qint32 x, qint32 y, qint32 z) {
        return size_t(cellHash(x, y, z) >> (sizeof(size_t) * 8 - groupBits));
    };
    constexpr size_t step = 1 << 15;
    const int steps = int((n + step - 1) / step);
    const auto cellOfPoint = [](const QVector3D &p, qint32 cell[3]) {
        cell[0] = cellOf(p.x());
        cell[1] = cellOf(p.y());
        cell[2] = cellOf(p.z());
    };
    std::vector<size_t> groupStart;
    TrelBigBuffer<CellEntry> byCell = fileByBucket<CellEntry>(
        steps, groups,
        [&](int s, const auto &file) {
            CellEntry entry;
            for (size_t i = size_t(s) * step; i < std::min(n, size_t(s + 1) * step); ++i) {
                cellOfPoint(searched[i], entry.cell);
                entry.rank = quint32(i);
                file(groupOf(entry.cell[0], entry.cell[1], entry.cell[2]), entry);
            }
        },
        groupStart, run, 0.55f, 0.62f);
    sortEachBucket(
        byCell, groupStart, cellLess, [](const CellEntry *, const CellEntry *) {}, run, 0.62f,
        0.66f);

    // For each point, the earlier points within tolerance, searched in the cells the
    // map would search. Almost always none. The points are taken in the order of their
    // cells: the earlier points of a point's own cell are the entries just before it, and
    // only a point near its cell's border looks a further cell up.
    const CellEntry *cells = byCell.data();
    std::vector<std::vector<std::pair<quint32, quint32>>> nearIn(static_cast<size_t>(steps));
    run(
        steps,
        [&](int s) {
            auto &near = nearIn[size_t(s)];
            for (size_t at = size_t(s) * step; at < std::min(n, size_t(s + 1) * step); ++at) {
                const CellEntry &entry = cells[at];
                const quint32 i = entry.rank;
                const QVector3D &p = searched[i];
                const auto inCell = [](const CellEntry &e, qint32 cx, qint32 cy, qint32 cz) {
                    return e.cell[0] == cx && e.cell[1] == cy && e.cell[2] == cz;
                };
                // A cell's entries are side by side, in rising rank.
                for (size_t before = at;
                     before > 0
                     && inCell(cells[before - 1], entry.cell[0], entry.cell[1], entry.cell[2]);
                     --before) {
                    if (sameVertex(p, searched[cells[before - 1].rank]))
                        near.emplace_back(i, cells[before - 1].rank);
                }
                forEachSearchCell(p, [&](qint32 cx, qint32 cy, qint32 cz) {
                    if (inCell(entry, cx, cy, cz))
                        return;
                    const size_t g = groupOf(cx, cy, cz);
                    const CellEntry *end = cells + groupStart[g + 1];
                    for (const CellEntry *e = std::lower_bound(
                             cells + groupStart[g], end, CellEntry{{cx, cy, cz}, 0}, cellLess);
                         e != end && inCell(*e, cx, cy, cz) && e->rank < i; ++e) {
                        if (sameVertex(p, searched[e->rank]))
                            near.emplace_back(i, e->rank);
                    }
                });
            }
        },
        0.66f, 0.78f);
    byCell.release();
    // In search order, and within a point in any order: only the lowest answer counts.
    std::vector<std::pair<quint32, quint32>> near;
    for (auto &list : nearIn) {
        near.insert(near.end(), list.begin(), list.end());
        std::vector<std::pair<quint32, quint32>>().swap(list);
    }
    std::sort(near.begin(), near.end());

    // In search order: a point with no kept point near is kept; otherwise it takes the
    // earliest kept one, whose index is the lowest. A point with none near at all (nearly
    // every one) is kept whatever came before it, so only the points of `near` are decided
    // one after the other, and the kept points are numbered and copied on every core.
    std::vector<char> isKept(n, 1);
    for (size_t at = 0; at < near.size();) {
        const quint32 i = near[at].first;
        bool keep = true;
        for (; at < near.size() && near[at].first == i; ++at)
            keep = keep && !isKept[near[at].second];
        isKept[i] = keep ? 1 : 0;
    }
    constexpr size_t numberStep = 1 << 14;
    const int numberSteps = int((n + numberStep - 1) / numberStep);
    const auto stepRange = [n](int s) {
        return std::make_pair(size_t(s) * numberStep, std::min(n, size_t(s + 1) * numberStep));
    };
    const std::vector<size_t> keptFrom = run.starts(
        numberSteps,
        [&](int s) {
            const auto [begin, end] = stepRange(s);
            return size_t(std::count(isKept.begin() + qsizetype(begin),
                                     isKept.begin() + qsizetype(end), char(1)));
        },
        0.78f, 0.79f);
    const qsizetype added = qsizetype(keptFrom.back());
    if (offset == 0)
        *vertices = trelFreshListTouched<QVector3D>(added, run.threads());
    else
        vertices->resize(qsizetype(offset) + added);
    QVector3D *out = vertices->data();
    run(
        numberSteps,
        [&](int s) {
            const auto [begin, end] = stepRange(s);
            quint32 next = offset + quint32(keptFrom[size_t(s)]);
            for (size_t i = begin; i < end; ++i) {
                if (!isKept[i])
                    continue;
                answers[i] = next;
                out[next++] = searched[i];
            }
        },
        0.79f, 0.8f);
    constexpr quint32 none = 0xFFFFFFFFu;
    for (size_t at = 0; at < near.size();) {
        const quint32 i = near[at].first;
        quint32 best = none;
        for (; at < near.size() && near[at].first == i; ++at) {
            const quint32 j = near[at].second;
            if (isKept[j])
                best = std::min(best, answers[j]);
        }
        if (!isKept[i])
            answers[i] = best;
    }
    // The map has not seen these points; a later walk or weld adds them first.
    m_mapFrom = qsizetype(offset);
    return answers;
}

void TrelUnifyVertFunctor::prefetchTriangle(const QVector3D &a, const QVector3D &b,
                                            const QVector3D &c) const
{
    vertexMap.prefetch(a);
    vertexMap.prefetch(b);
    vertexMap.prefetch(c);
}

void TrelUnifyVertFunctor::reset()
{
    m_mapFrom = -1;
    m_facesFrom = -1;
    vertexMap.clear();
    faceSet.clear();
    faceCount = 0;
    vertices = nullptr;
    indices = nullptr;
}
