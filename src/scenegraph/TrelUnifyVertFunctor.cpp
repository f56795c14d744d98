#include "scenegraph/TrelUnifyVertFunctor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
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

float edgeLength(const QVector3D &p, const QVector3D &q)
{
    const float dx = p.x() - q.x();
    const float dy = p.y() - q.y();
    const float dz = p.z() - q.z();
    return float(std::sqrt(double(dx) * dx + double(dy) * dy + double(dz) * dz));
}

bool isFinite(const QVector3D &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z());
}

} // namespace

FaceIndexVec3 FaceIndexVec3::sorted() const
{
    qint32 a = x, b = y, c = z;
    if (a > b)
        std::swap(a, b);
    if (b > c)
        std::swap(b, c);
    if (a > b)
        std::swap(a, b);
    return FaceIndexVec3(a, b, c);
}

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
    const double x = p.x(), y = p.y(), z = p.z();
    const qint32 x0 = cellOf(x - searchMargin), x1 = cellOf(x + searchMargin);
    const qint32 y0 = cellOf(y - searchMargin), y1 = cellOf(y + searchMargin);
    const qint32 z0 = cellOf(z - searchMargin), z1 = cellOf(z + searchMargin);
    qint64 best = -1;
    // The margin is far below a cell, so each range spans one or two cells.
    for (qint32 cz = z0;; ++cz) {
        for (qint32 cy = y0;; ++cy) {
            for (qint32 cx = x0;; ++cx) {
                best = searchCell(cx, cy, cz, p, best);
                if (cx == x1)
                    break;
            }
            if (cy == y1)
                break;
        }
        if (cz == z1)
            break;
    }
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

unsigned TrelUnifyVertFunctor::weld(const QVector3D &p)
{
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
    if (!isFinite(a) || !isFinite(b) || !isFinite(c))
        return;
    if (edgeLength(a, b) < shortestEdge || edgeLength(a, c) < shortestEdge
        || edgeLength(b, c) < shortestEdge)
        return;

    const unsigned ia = weld(a);
    const unsigned ib = weld(b);
    const unsigned ic = weld(c);
    if (!faceSet.insert(FaceIndexVec3(qint32(ia), qint32(ib), qint32(ic))))
        return; // repeats a kept triangle, in some order
    faceCount = int(faceSet.size());
    indices->append(ia);
    indices->append(ib);
    indices->append(ic);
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
    vertexMap.clear();
    faceSet.clear();
    faceCount = 0;
    vertices = nullptr;
    indices = nullptr;
}
