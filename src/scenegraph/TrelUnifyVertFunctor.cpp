#include "scenegraph/TrelUnifyVertFunctor.h"

#include <algorithm>
#include <cmath>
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

qint32 TrelVertexWeldMap::cellOf(double coordinate)
{
    // Far-away points share the outermost cells, which keeps look-ups exact, only slower.
    const double cell = std::floor(coordinate * cellsPerUnit);
    if (!(cell > -2147483648.0))
        return std::numeric_limits<qint32>::min();
    if (cell >= 2147483647.0)
        return std::numeric_limits<qint32>::max();
    return qint32(cell);
}

size_t TrelVertexWeldMap::hashOf(const CellKey &cell)
{
    quint64 h = quint64(quint32(cell.x)) * 0x9E3779B97F4A7C15ull;
    h ^= quint64(quint32(cell.y)) * 0xC2B2AE3D27D4EB4Full;
    h ^= quint64(quint32(cell.z)) * 0x165667B19E3779F9ull;
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    return size_t(h);
}

size_t TrelVertexWeldMap::slotOf(const CellKey &cell) const
{
    const size_t mask = m_slots.size() - 1;
    size_t i = hashOf(cell) & mask;
    while (m_slots[i].head != none) {
        const CellKey &k = m_slots[i].cell;
        if (k.x == cell.x && k.y == cell.y && k.z == cell.z)
            break;
        i = (i + 1) & mask;
    }
    return i;
}

void TrelVertexWeldMap::rehash(size_t capacity)
{
    std::vector<Slot> old;
    old.swap(m_slots);
    m_slots.assign(capacity, Slot{{0, 0, 0}, none});
    for (const Slot &s : old) {
        if (s.head != none)
            m_slots[slotOf(s.cell)] = s;
    }
}

void TrelVertexWeldMap::reserve(qsizetype points)
{
    if (points <= 0)
        return;
    m_points.reserve(size_t(points));
    m_indices.reserve(size_t(points));
    m_next.reserve(size_t(points));
    size_t capacity = 64;
    while (capacity < size_t(points) * 2)
        capacity *= 2;
    if (capacity > m_slots.size())
        rehash(capacity);
}

void TrelVertexWeldMap::clear()
{
    std::vector<Slot>().swap(m_slots);
    std::vector<QVector3D>().swap(m_points);
    std::vector<quint32>().swap(m_indices);
    std::vector<quint32>().swap(m_next);
    m_usedSlots = 0;
}

qint64 TrelVertexWeldMap::searchCell(const CellKey &cell, const QVector3D &p, qint64 best) const
{
    const Slot &slot = m_slots[slotOf(cell)];
    for (quint32 e = slot.head; e != none; e = m_next[e]) {
        if ((best < 0 || m_indices[e] < best) && sameVertex(p, m_points[e]))
            best = m_indices[e];
    }
    return best;
}

qint64 TrelVertexWeldMap::find(const QVector3D &p) const
{
    if (m_slots.empty())
        return -1;
    const double x = p.x(), y = p.y(), z = p.z();
    const qint32 x0 = cellOf(x - searchMargin), x1 = cellOf(x + searchMargin);
    const qint32 y0 = cellOf(y - searchMargin), y1 = cellOf(y + searchMargin);
    const qint32 z0 = cellOf(z - searchMargin), z1 = cellOf(z + searchMargin);
    qint64 best = -1;
    // The margin is far below a cell, so each range spans one or two cells.
    for (qint32 cz = z0;; ++cz) {
        for (qint32 cy = y0;; ++cy) {
            for (qint32 cx = x0;; ++cx) {
                best = searchCell(CellKey{cx, cy, cz}, p, best);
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

unsigned TrelVertexWeldMap::findOrInsert(const QVector3D &p, unsigned newIndex, bool *inserted)
{
    const qint64 found = find(p);
    if (inserted)
        *inserted = found < 0;
    if (found >= 0)
        return unsigned(found);

    if ((m_usedSlots + 1) * 2 > m_slots.size())
        rehash(std::max<size_t>(64, m_slots.size() * 2));
    const CellKey cell{cellOf(p.x()), cellOf(p.y()), cellOf(p.z())};
    Slot &slot = m_slots[slotOf(cell)];
    if (slot.head == none) {
        slot.cell = cell;
        ++m_usedSlots;
    }
    const quint32 entry = quint32(m_points.size());
    m_points.push_back(p);
    m_indices.push_back(newIndex);
    m_next.push_back(slot.head);
    slot.head = entry;
    return newIndex;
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
    const qsizetype before = faceSet.size();
    faceSet.insert(FaceIndexVec3(qint32(ia), qint32(ib), qint32(ic)));
    if (faceSet.size() == before)
        return; // repeats a kept triangle, in some order
    faceCount = int(faceSet.size());
    indices->append(ia);
    indices->append(ib);
    indices->append(ic);
}

void TrelUnifyVertFunctor::reset()
{
    vertexMap.clear();
    faceSet = QSet<FaceIndexVec3>();
    faceCount = 0;
    vertices = nullptr;
    indices = nullptr;
}
