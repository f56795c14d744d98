#pragma once

#include <QHashFunctions>
#include <QList>
#include <QSet>
#include <QVector3D>

#include <vector>

// The three vertex indices of one triangle; equal to any ordering of the same three.
struct FaceIndexVec3
{
    qint32 x = 0;
    qint32 y = 0;
    qint32 z = 0;

    FaceIndexVec3() = default;
    FaceIndexVec3(qint32 a, qint32 b, qint32 c)
        : x(a), y(b), z(c)
    {
    }

    // The indices in ascending order: the same for all six orders.
    FaceIndexVec3 sorted() const;
};

bool operator==(const FaceIndexVec3 &a, const FaceIndexVec3 &b);
inline bool operator!=(const FaceIndexVec3 &a, const FaceIndexVec3 &b)
{
    return !(a == b);
}
size_t qHash(const FaceIndexVec3 &face, size_t seed = 0) noexcept;

// Finds kept points that lie within 1e-5 of a query in every coordinate.
//
// An ordered map with a tolerant comparison is no strict weak ordering (being
// "equal within 1e-5" is not transitive), so its look-ups could miss points or
// depend on insertion order. Here points are kept in a hashed grid of cells far
// larger than the tolerance, and a query also searches the neighbouring cell on
// every axis where it lies within the tolerance of the cell's border. A query
// that matches several kept points gets the earliest.
class TrelVertexWeldMap
{
public:
    static constexpr float tolerance = 1e-5f;

    // Index of the earliest kept point within tolerance of p, or -1.
    qint64 find(const QVector3D &p) const;
    // The index of a kept point within tolerance of p; otherwise p is kept with
    // newIndex, which is returned, and *inserted is set.
    unsigned findOrInsert(const QVector3D &p, unsigned newIndex, bool *inserted = nullptr);

    qsizetype size() const { return qsizetype(m_points.size()); }
    bool isEmpty() const { return m_points.empty(); }
    void reserve(qsizetype points);
    // Empties the map and gives its memory back.
    void clear();

private:
    struct CellKey
    {
        qint32 x, y, z;
    };
    struct Slot
    {
        CellKey cell;
        quint32 head; // first entry of the cell's chain, or empty
    };
    static constexpr quint32 none = 0xFFFFFFFFu;

    static qint32 cellOf(double coordinate);
    static size_t hashOf(const CellKey &cell);
    size_t slotOf(const CellKey &cell) const;
    void rehash(size_t capacity);
    qint64 searchCell(const CellKey &cell, const QVector3D &p, qint64 best) const;

    std::vector<Slot> m_slots;
    size_t m_usedSlots = 0;
    std::vector<QVector3D> m_points;
    std::vector<quint32> m_indices;
    std::vector<quint32> m_next;
};

// Welds equal vertices of a triangle soup, dropping triangles with an edge
// shorter than 3 * 2^-23 (or a non-finite corner) and triangles that repeat an
// earlier kept triangle in any order. Accumulates over walks until reset().
struct TrelUnifyVertFunctor
{
    void operator()(const QVector3D &a, const QVector3D &b, const QVector3D &c);
    // To be called after every walk, cancelled or not, before the next mesh.
    void reset();

    TrelVertexWeldMap vertexMap;
    QList<QVector3D> *vertices = nullptr;
    QList<unsigned> *indices = nullptr;
    QSet<FaceIndexVec3> faceSet;
    int faceCount = 0;

private:
    unsigned weld(const QVector3D &p);
};
