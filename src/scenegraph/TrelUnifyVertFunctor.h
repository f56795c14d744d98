#pragma once

#include "scenegraph/TrelBigBuffer.h"
#include "scenegraph/TrelParallel.h"

#include <QHashFunctions>
#include <QList>
#include <QVector3D>
#include <QtGlobal>

#include <utility>
#include <vector>

// The three vertex indices of one triangle; equal to any ordering of the same three.
struct FaceIndexVec3
{
    qint32 x = 0;
    qint32 y = 0;
    qint32 z = 0;

    FaceIndexVec3() = default;
    FaceIndexVec3(qint32 a, qint32 b, qint32 c)
        : x(a)
        , y(b)
        , z(c)
    {}

    // The indices in ascending order: the same for all six orders. Inline: the weld sorts
    // every face of a soup twice.
    FaceIndexVec3 sorted() const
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
// depend on insertion order. Here points are hashed by grid cells far larger
// than the tolerance, and a query also searches the neighbouring cell on every
// axis where it lies within the tolerance of the cell's border. A query that
// matches several kept points gets the earliest.
class TrelVertexWeldMap
{
public:
    static constexpr float tolerance = 1e-5f;

    // Index of the earliest kept point within tolerance of p, or -1.
    qint64 find(const QVector3D &p) const;
    // The index of a kept point within tolerance of p; otherwise p is kept with
    // newIndex, which is returned, and *inserted is set.
    unsigned findOrInsert(const QVector3D &p, unsigned newIndex, bool *inserted = nullptr);
    // Keeps p with index without a search: for points known to match no kept one.
    void insertKept(const QVector3D &p, unsigned index);
    // A hint that p will be looked up soon.
    void prefetch(const QVector3D &p) const;

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    void reserve(qsizetype points);
    // Empties the map and gives its memory back.
    void clear();

private:
    struct Slot
    {
        float x, y, z;
        quint32 index; // none when the slot is empty
    };
    struct Recent
    {
        quint32 bits[3];
        quint32 index;
    };
    static constexpr quint32 none = 0xFFFFFFFFu;

    qint64 search(const QVector3D &p) const;
    qint64 searchCell(qint32 cx, qint32 cy, qint32 cz, const QVector3D &p, qint64 best) const;
    void rehash(size_t capacity);
    void place(const Slot &slot);

    std::vector<Slot> m_slots;
    qsizetype m_size = 0;
    // Shared corners of a soup come again soon and bit-equal: the answers of
    // recent look-ups are kept, which is exact because an answer, the earliest
    // match, never changes once given.
    mutable std::vector<Recent> m_recent;
};

// Triangles kept so far, by their three vertex indices in any order.
//
// Faces are filed under their highest vertex index. The weld numbers vertices
// in the order of first appearance, so the faces of a soup, met one after
// another, are filed close together and their look-ups stay in the cache. A
// vertex that is the highest of many faces spills the rest into a hash table.
class TrelFaceIndexSet
{
public:
    // False when the face (in some order) is in the set already.
    bool insert(const FaceIndexVec3 &face);
    bool contains(const FaceIndexVec3 &face) const;
    // Room for about this many faces without growing.
    void reserve(qsizetype faces);
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    // Empties the set and gives its memory back.
    void clear();

private:
    static constexpr int inlineFaces = 3;
    struct Bucket
    {
        quint32 lowMid[inlineFaces][2]; // the two lower indices of each face
        quint32 count;                  // faces with this highest index, inline or spilt
    };
    // Open addressing of sorted faces; all -1 marks an empty slot.
    class Spill
    {
    public:
        bool insert(const FaceIndexVec3 &sorted);
        bool contains(const FaceIndexVec3 &sorted) const;
        void clear();

    private:
        size_t slotOf(const FaceIndexVec3 &sorted) const;
        void rehash(size_t capacity);

        std::vector<FaceIndexVec3> m_slots;
        size_t m_size = 0;
    };

    const Bucket *bucketOf(quint32 highest) const;

    std::vector<Bucket> m_buckets;
    Spill m_spill;
    qsizetype m_size = 0;
};

// Welds equal vertices of a triangle soup, dropping triangles with an edge
// shorter than 3 * 2^-23 (or a non-finite corner) and triangles that repeat an
// earlier kept triangle in any order. Accumulates over walks until reset().
// An owner that knows the mesh's size may reserve vertexMap and faceSet.
struct TrelUnifyVertFunctor
{
    // The cancel flag ends a weld by throwing PrimitiveFunctor::Canceled.
    using SoupOptions = TrelParallel::PassOptions;

    void operator()(const QVector3D &a, const QVector3D &b, const QVector3D &c);
    // The same as a walk of GL_TRIANGLES over corners[0, cornerCount) of points, in less
    // time: bit-equal corners are grouped on every core first, and only the first of each
    // group is searched; the others take its answer, which a walk would give them too.
    // On one thread it is the walk. Null corners stand for 0, 1, 2, ...: corner c is point
    // c, as in a soup read from a file.
    void weldSoup(const QVector3D *points, qsizetype pointCount, const unsigned *corners,
                  qsizetype cornerCount, const SoupOptions &options);
    void prefetchTriangle(const QVector3D &a, const QVector3D &b, const QVector3D &c) const;
    // To be called after every walk, cancelled or not, before the next mesh.
    void reset();

    TrelVertexWeldMap vertexMap;
    QList<QVector3D> *vertices = nullptr;
    QList<unsigned> *indices = nullptr;
    TrelFaceIndexSet faceSet;
    int faceCount = 0;

private:
    unsigned weld(const QVector3D &p);
    void keepTriangle(unsigned a, unsigned b, unsigned c);
    // weldSoup on one thread: the triangles one after the other, as a walk hands them.
    void walkSoup(const QVector3D *points, quint64 count, const unsigned *corners,
                  qsizetype triangles, const SoupOptions &options);
    // Adds to the map the points that weldSoup kept without it.
    void catchUpMap();
    // The weld's answers for points searched in this order, as the map would give them.
    std::vector<unsigned> resolveSearches(const TrelBigBuffer<QVector3D> &searched,
                                          const SoupOptions &options,
                                          const TrelParallel::Pass &run);

    // Appends the kept triangles that are the first of their face, as keepTriangle would.
    template<typename Answer>
    void keepFirstOfEachFace(const std::vector<unsigned char> &kept, const Answer &answer,
                             qsizetype triangles, const TrelParallel::Pass &run);

    // Kept points from this index on are not in vertexMap yet (-1: none).
    qsizetype m_mapFrom = -1;
    // Kept triangles from this index of the index list on are not in faceSet yet.
    qsizetype m_facesFrom = -1;
};
